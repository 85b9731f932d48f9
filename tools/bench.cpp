// torvane-bench: searches a fixed set of positions to a fixed depth with fixed keys and
// a fresh table for each; the total node count is the signature of the search.
// Usage: torvane-bench [depth]
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "config/settings.h"
#include "engine/keys.h"
#include "eval/evaltables.h"
#include "search/game.h"
#include "search/search.h"
#include "search/ttable.h"

constexpr int kDefaultDepth = 6;
constexpr uint32_t kKeySeed = 20260101;
constexpr int kTableBits = 18;

struct BenchPosition {
  const char* name;
  const char* fen;
};

static const BenchPosition kPositions[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {"italian", "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"},
    {"queens-gambit", "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4"},
    {"closed-centre", "r2q1rk1/ppp2ppp/2n1bn2/2b1p3/3pP3/3P1NPP/PPP1NPB1/R1BQ1RK1 b - - 0 9"},
    {"open-centre", "r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq - 0 12"},
    {"dragon", "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 0 11"},
    {"f7-threat", "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR b KQkq - 3 3"},
    {"rook-ending", "8/8/1k6/2p5/2P5/1K6/6R1/6r1 w - - 0 50"},
    {"pawn-ending", "8/5pk1/6p1/7p/5P1P/6PK/8/8 w - - 0 45"},
    {"minor-ending", "8/2k5/3p4/p2P1p2/P2P1P2/1B6/3K4/5b2 b - - 0 40"},
};

int main(int argc, char** argv) {
  const int depth = argc > 1 ? atoi(argv[1]) : kDefaultDepth;
  if (depth < 1 || depth > kMaxDepthLimit) {
    fprintf(stderr, "torvane-bench: depth must be 1..%d\n", kMaxDepthLimit);
    return 1;
  }
  FixHashSeed(kKeySeed);
  settings.hashBits = kTableBits;

  uint64_t totalNodes = 0;
  double totalSeconds = 0;
  for (const BenchPosition& bench : kPositions) {
    char error[128];
    // Each position is a game of its own: no phase carried over from the one before.
    evalState.endgameReached = 0;
    evalState.raisedPawnValue = 0;
    if (!SetupFromFen(bench.fen, error, sizeof error)) {
      printf("%s: %s\n", bench.name, error);
      return 1;
    }
    // The preparation of an engine turn for the side to move, game-phase check included,
    // and a search that prints nothing and has no clock.
    PrepareEvaluation(position.sideToMove, false);
    limits = SearchLimits{INT_MAX, INT_MAX, static_cast<int8_t>(depth), nullptr};
    searchOptions = SearchOptions{false, false, false, false, false, true};
    Move best{};
    int16_t score = 0;
    const double start = WallClock();
    SearchRoot(&best, &score);
    const double seconds = WallClock() - start;
    totalNodes += stats.nodes;
    totalSeconds += seconds;
    printf("%-14s depth %d  %-10s  nodes %12" PRIu64 "  ms %8d\n", bench.name, depth,
           evalState.endgameReached ? "endgame" : "middlegame", stats.nodes,
           static_cast<int>(seconds * 1000));
    fflush(stdout);
  }
  ReleaseTranspositionTable();
  printf("Nodes: %" PRIu64 "\n", totalNodes);
  printf(
      "NPS: %" PRIu64 "\n",
      totalSeconds > 0 ? static_cast<uint64_t>(static_cast<double>(totalNodes) / totalSeconds) : 0);
  return 0;
}
