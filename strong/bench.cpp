// The strong bench: each position set up as a game of its own and searched as the strong
// mode's turn would be with a depth and no clock, silently.
#include "strong/bench.h"

#include <climits>
#include <cstdio>

#include "config/settings.h"
#include "engine/keys.h"
#include "search/game.h"
#include "search/search.h"
#include "search/ttable.h"
#include "strong/root.h"
#include "strong/state.h"
#include "strong/table.h"

namespace {

// Node counts repeat from run to run because the keys do: they decide which table slot a position
// lands in and so what it displaces. Another seed can change the totals without any change to the
// search.
constexpr uint32_t kKeySeed = 20261217;
// 2^19 entries of the strong table (8 MB): the searches of the bench fill little of it.
constexpr int kTableBits = 18;

// Both strings are literals, so a pointer copied from here into a result line stays valid after
// the bench returns.
struct BenchPosition {
  const char* name;
  const char* fen;
};

// Openings, middlegames and endings; some in check, some with a mate to find, some with
// promotions to weigh.
constexpr BenchPosition kPositions[kStrongBenchPositions] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {"spanish", "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3"},
    {"najdorf", "rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 0 6"},
    {"winawer", "rnbqk1nr/ppp2ppp/4p3/3p4/1b1PP3/2N5/PPP2PPP/R1BQKBNR w KQkq - 2 4"},
    {"orthodox", "rnbqk2r/ppp1bppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR w KQkq - 4 5"},
    {"kings-indian", "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w KQ - 1 6"},
    {"caro-advance", "rn1qkbnr/pp2pppp/2p5/3pPb2/3P4/8/PPP2PPP/RNBQKBNR w KQkq - 1 4"},
    {"english", "rnbqkb1r/pppp1ppp/5n2/4p3/2P5/2N3P1/PP1PPP1P/R1BQKBNR b KQkq - 0 3"},
    {"bishop-check", "rnbqk1nr/pppp1ppp/8/4p3/1b1PP3/8/PPP2PPP/RNBQKBNR w KQkq - 1 3"},
    {"scholar-mate", "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4"},
    {"iqp", "r1bq1rk1/pp2bppp/2n1pn2/3p4/3P4/2NB1N2/PP3PPP/R1BQ1RK1 w - - 0 9"},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"promotion-tangle", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
    {"d7-pawn", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"},
    {"symmetric", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"},
    {"opposite-castling", "2kr3r/ppp2ppp/2n1bn2/2b1p3/4P3/2NPBN2/PPP1BPPP/R3K2R w KQ - 0 9"},
    {"four-knights", "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 6 5"},
    {"closed-centre", "r2q1rk1/ppp2ppp/2n1bn2/2b1p3/3pP3/3P1NPP/PPP1NPB1/R1BQ1RK1 b - - 0 9"},
    {"minority", "r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PPQ2PPP/R1B2RK1 b - - 3 9"},
    {"back-rank", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"},
    {"smothered", "6rk/6pp/8/6N1/8/8/8/6K1 w - - 0 1"},
    {"knight-fork", "r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 1 7"},
    {"rook-and-bishop", "r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1"},
    {"white-promotes", "8/P7/8/8/8/8/6k1/4K3 w - - 0 1"},
    {"capture-promotes", "3r4/4P1k1/8/8/8/8/8/4K2R w K - 0 1"},
    {"black-promotes", "8/8/8/8/8/1k6/p7/3K4 b - - 0 1"},
    {"lucena", "1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1"},
    {"rook-ending", "8/8/4k3/8/2pK4/8/1R6/4r3 b - - 0 60"},
    {"queen-vs-rook", "8/8/8/3k4/8/8/3r4/3QK3 w - - 0 1"},
    {"bishop-knight", "8/5k2/3p2p1/2pP1p1p/2P2P1P/3K2P1/4B3/6n1 w - - 0 40"},
    {"queen-ending", "8/6k1/6p1/8/4Q3/6PK/5q2/8 w - - 0 50"},
    {"zugzwang", "8/8/p1p5/1p5p/1P5p/8/PPP2K1p/4R1rk w - - 0 1"},
    {"pawn-race", "8/p7/8/1P6/8/8/6kp/K7 w - - 0 1"},
    {"rooks-queen", "6k1/5p2/6p1/8/8/8/1q3PP1/3RR1K1 w - - 0 40"},
    {"pawn-ending", "8/5pk1/6p1/7p/5P1P/6PK/8/8 w - - 0 45"},
    {"knight-ending", "8/3k4/1p1n4/1P1P4/3K4/5N2/8/8 b - - 0 50"},
};

}  // namespace

// The early return keeps a zero time out of the division, whose infinite result could not be
// converted to an integer. The fraction is cut off: 1000 nodes in 0.3 seconds give 3333.
uint64_t StrongBenchSpeed(const StrongBenchResult& result) {
  if (result.seconds <= 0) return 0;
  return static_cast<uint64_t>(static_cast<double>(result.nodes) / result.seconds);
}

// Works through the shared globals (position, limits, searchOptions, stats), so no other search
// may be running. Of the settings it changes, hashBits alone is put back; limits and searchOptions
// keep the values of the last position, and a caller that searches afterwards must set its own.
StrongBenchResult RunStrongBench(int depth, void (*progress)(const StrongBenchLine&), int threads) {
  StrongBenchResult result{};
  result.depth = depth;
  FixHashSeed(kKeySeed);
  const int savedHashBits = settings.hashBits;
  // Set before the loop because ResetStrongSearch sizes the new table from it.
  settings.hashBits = kTableBits;
  result.ok = true;
  for (const BenchPosition& bench : kPositions) {
    // Step 1. A game of its own: fresh keys and tables, nothing learnt from the last one.
    char error[128];
    // A position that fails takes no result line, since count goes up further down. The break,
    // unlike a return, still reaches the releases and the restored hash size below.
    if (!SetupFromFen(bench.fen, error, sizeof error)) {
      // The longest name has 17 characters, so with the separator and at most 127 characters of
      // reason the text needs 147 bytes and fits the 160 of result.error.
      snprintf(result.error, sizeof result.error, "%s: %s", bench.name, error);
      result.ok = false;
      break;
    }
    ResetStrongSearch();
    ResetSearchRun();
    // Step 2. The strong turn's search with a depth and no clock, printing nothing.
    limits = SearchLimits{INT_MAX, INT_MAX, static_cast<int8_t>(depth), nullptr};
    searchOptions = SearchOptions{false, false, false, false, false, true};
    // Must follow the assignment above, which replaces the whole struct and would overwrite the
    // thread count.
    searchOptions.threads = threads;
    // The index stays in range because kPositions and result.lines have the same length.
    StrongBenchLine& line = result.lines[result.count++];
    line.name = bench.name;
    // The clock starts after the setup and the new table, so neither counts towards the speed.
    const double start = WallClock();
    StrongSearchRoot(&line.best, &line.score);
    line.seconds = WallClock() - start;
    // stats.nodes holds the main thread's count; what the helpers searched is added from their
    // shared counter.
    line.nodes = stats.nodes + sharedSearch.helperNodes.load(std::memory_order_relaxed);
    result.nodes += line.nodes;
    result.mainNodes += stats.nodes;
    result.seconds += line.seconds;
    // Called once the line is complete and its time taken, so slow printing in the callback does
    // not lower the measured speed.
    if (progress != nullptr) progress(line);
  }
  ReleaseStrongTable();
  ReleaseTranspositionTable();
  settings.hashBits = savedHashBits;
  return result;
}
