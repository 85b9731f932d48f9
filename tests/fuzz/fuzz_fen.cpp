// Fuzz target: the FEN reader, then a short legal-move walk of every position it accepts,
// checking the position from scratch after each make/unmake.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/settings.h"
#include "engine/board.h"
#include "engine/keys.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/position.h"
#include "search/game.h"
#include "search/ttable.h"

static void Walk(int depth) {
  Move* list = nullptr;
  int count = 0;
  GenerateMoves(&list, &count);
  if ((count == 0) != (NoLegalMove() == 1)) abort();
  for (int i = 0; i < count; i++) {
    MakeMove(list[i], MoveTextForm{kBlack, false});  // texts are not looked at
    char why[160];
    if (!PositionIsConsistent(why, sizeof why)) {
      fprintf(stderr, "inconsistent: %s\n", why);
      abort();
    }
    if (depth > 1) Walk(depth - 1);
    UnmakeMove();
  }
  if (count) FreeMoveList(list);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    FixHashSeed(1);
    settings.hashBits = kMinTableBits + 1;  // the walk never looks positions up
    return true;
  }();
  (void)ready;
  const std::string fen(reinterpret_cast<const char*>(data), size);
  char error[160];
  if (SetupFromFen(fen.c_str(), error, sizeof error)) Walk(2);
  return 0;
}
