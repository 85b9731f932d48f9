// Fuzz target: arbitrary bytes as the UCI front end's standard input, after `uci`. Depth,
// time and table size are capped so that each go stays fast.
#include <cstdio>
#include <cstring>
#include <string>

#include "config/settings.h"
#include "engine/board.h"
#include "engine/keys.h"
#include "eval/evaltables.h"
#include "search/search.h"
#include "search/ttable.h"
#include "strong/table.h"
#include "uci/options.h"
#include "uci/uci.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const EngineSettings defaults = settings;
  static const bool ready = [] {
    FixHashSeed(1);
    uciCaps.maxDepth = 2;
    uciCaps.maxMoveMilliseconds = 5;
    uciCaps.maxHashBits = 12;
    return freopen("/dev/null", "w", stdout) != nullptr;
  }();
  (void)ready;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  FILE* stream = fmemopen(bytes.data(), bytes.size() + (bytes.empty() ? 1 : 0), "r");
  if (stream == nullptr) return 0;
  // Every process starts afresh; the fuzzer runs many inputs in one process.
  settings = defaults;
  settings.hashBits = 12;
  evalState.endgameReached = evalState.raisedPawnValue = 0;
  limits.searchDeadline = 0;
  limits.depthLimit = 96;
  ResetSearchRun();
  RunUci(stream);
  fclose(stream);
  // What an input allocated goes with it (see fuzz_commands.cpp).
  ReleaseTranspositionTable();
  ReleaseStrongTable();
  ReleaseWaitingBlocks();
  return 0;
}
