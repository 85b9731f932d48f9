// The data generator's games.
#include "tools/tuning/selfplay.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/attacks.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "eval/leaf.h"
#include "search/game.h"
#include "search/search.h"
#include "strong/root.h"
#include "strong/table.h"

namespace {

bool SideToMoveInCheck() {
  return IsSquareAttacked(position.kingSquare[position.sideToMove], 1 - position.sideToMove);
}

// No pawns and at most a minor piece each: no side can win.
bool BareMaterial() {
  if (position.pieceBits[kPawn] | position.pieceBits[kPawn | 1]) return false;
  for (int colour = 0; colour < 2; colour++) {
    if (position.pieceBits[kRook | colour] | position.pieceBits[kQueen | colour]) return false;
    const uint64_t minors =
        position.pieceBits[kKnight | colour] | position.pieceBits[kBishop | colour];
    if (minors & (minors - 1)) return false;
  }
  return true;
}

}  // namespace

uint64_t SelfPlayRandom::Next() {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

bool PlaySelfPlayGame(const std::string& openingFen, const SelfPlayOptions& options,
                      SelfPlayRandom& random, std::vector<Sample>& samples) {
  char error[128];
  if (!SetupFromFen(openingFen.c_str(), error, sizeof error)) return false;
  // Each game from a fresh table: a game's moves do not hang on the games before it.
  ReleaseStrongTable();
  for (int ply = 0; ply < options.randomPlies; ply++) {
    const std::vector<Move> moves = LegalMoves();
    if (moves.empty()) return false;
    MakeMove(moves[random.Below(static_cast<int>(moves.size()))],
             MoveTextForm{position.sideToMove, false});
  }
  if (LegalMoves().empty()) return false;

  std::vector<Sample> game;
  double result = 0.5;
  int winning = 0, drawish = 0;
  for (int ply = 0;; ply++) {
    // Step 1. The game's end by the rules, by its length, or with too little to mate.
    if (IsDrawByRule() || BareMaterial() || ply >= options.maxPlies) break;
    if (LegalMoves().empty()) {
      if (SideToMoveInCheck()) result = position.sideToMove == kWhite ? 0.0 : 1.0;
      break;
    }
    // Step 2. The search's move and score.
    limits = SearchLimits{INT_MAX, INT_MAX,
                          static_cast<int8_t>(options.depth > 0 ? options.depth : kMaxDepthLimit),
                          nullptr, options.nodes};
    searchOptions = SearchOptions{false, false, false, false, false, true};
    Move best{};
    int16_t score = 0;
    StrongSearchRoot(&best, &score);
    if (best.from == 0) break;
    const int white = position.sideToMove == kWhite ? score : -score;
    // Step 3. A quiet position goes into the data.
    if (!SideToMoveInCheck() && !(best.flags & (kCapture | kPromotion)) && white > -kMateBound &&
        white < kMateBound)
      game.push_back(Sample{CurrentFen(), white, 0.5});
    // Step 4. Adjudication: a score that stays far ahead, or close to 0 late in the game.
    winning = white >= options.winScore    ? (winning > 0 ? winning + 1 : 1)
              : white <= -options.winScore ? (winning < 0 ? winning - 1 : -1)
                                           : 0;
    if (winning >= options.winPlies || winning <= -options.winPlies) {
      result = winning > 0 ? 1.0 : 0.0;
      break;
    }
    drawish = ply >= options.drawAfterPly && abs(white) <= options.drawScore ? drawish + 1 : 0;
    if (drawish >= options.drawPlies) break;
    MakeMove(best, MoveTextForm{position.sideToMove, false});
  }
  for (Sample& sample : game) {
    sample.result = result;
    samples.push_back(sample);
  }
  return true;
}

std::vector<std::string> ReadOpenings(const char* path) {
  std::vector<std::string> openings;
  FILE* file = fopen(path, "r");
  if (file == nullptr) return openings;
  char line[1024];
  while (fgets(line, sizeof line, file)) {
    std::string text(line);
    const size_t comment = text.find('#');
    if (comment != std::string::npos) text.resize(comment);
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) continue;
    const size_t last = text.find_last_not_of(" \t\r\n");
    openings.push_back(text.substr(first, last - first + 1));
  }
  fclose(file);
  return openings;
}
