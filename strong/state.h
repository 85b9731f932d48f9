// What the strong search keeps between its nodes and its turns (one search thread's
// record): killers, history, the principal variation, the root's best move, the
// reduction table; and what the search threads of a turn share.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/board.h"
#include "search/search.h"

// The deepest ply of a line; the per-ply arrays hold one more.
constexpr int kMaxSearchPly = 100;
// A move's piece (two colours of six kinds) and target square, from 1; 0 for none.
constexpr int kContinuationKeys = 1 + 12 * 64;

struct StrongSearch {
  Move killers[kMaxSearchPly + 1][2];
  // Quiet moves that caused a cut-off, by colour, from and to; halved each turn.
  int32_t historyScore[2][kSquareLimit][kSquareLimit];
  // The same for a quiet move after an earlier move of the line, by that move's key and
  // the quiet move's key (see ContinuationKey); row 0, no move before, is never used.
  int16_t continuationHistory[kContinuationKeys][kContinuationKeys];
  // The key of the move made at each ply of the line (0 for a pass).
  int continuationKey[kMaxSearchPly + 1];
  // The quiet move that refuted each move, by the refuted move's from and to.
  Move counterMoves[kSquareLimit][kSquareLimit];
  // The static evaluation at each ply of the line (-kInfinity in check), to tell whether
  // the side to move is doing better than two plies before.
  int staticEval[kMaxSearchPly + 1];
  Move pv[kMaxSearchPly + 1][kMaxSearchPly + 1];
  int pvLength[kMaxSearchPly + 1];
  // The move a node's singular test searches without, by ply (from-square 0 for none):
  // set only while that test's search of the same position runs.
  Move excludedMove[kMaxSearchPly + 1];
  // The depth of the root search under way, which bounds how far extensions reach.
  int rootDepth = 0;
  // The best root move of the iteration under way, and its score.
  Move rootBest;
  int rootScore;
  bool rootBestFound;
  // The root moves already given a line in this iteration (several lines); not searched
  // again for the next line.
  Move rootExcluded[kMaxRootMoves];
  int rootExcludedCount = 0;
  uint8_t reductions[64][64];
  bool reductionsReady = false;
  // A helper thread (1, 2 ...) searches beside the main thread (0), which alone reads
  // the clock and the input, prints and gives the move.
  int helperIndex = 0;
};
extern TORVANE_PER_THREAD StrongSearch strong;

// The deepest iteration a helper has finished in the turn: its depth (0 for none), the
// deepest ply its lines reached, its score and line.
struct HelperResult {
  int depth = 0;
  int selectiveDepth = 0;
  int score = 0;
  Move pv[kMaxSearchPly + 1];
  int pvLength = 0;
};

// What the search threads of one turn share besides the table, safe to read while
// another thread writes it: the stop that the main thread raises when its search ends,
// the nodes the helpers have counted, and the deepest result a helper has finished.
struct SharedSearch {
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> helperNodes{0};
  std::mutex resultLock;
  HelperResult deepest;
  // Raised when a helper has finished the depth limit of a game's search: the turn's
  // search is then done.
  std::atomic<bool> depthReached{false};
};
extern SharedSearch sharedSearch;
