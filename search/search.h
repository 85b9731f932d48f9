// Root search, alpha-beta and quiescence, with the state they share with the front end.
#pragma once

#include <cstdint>

#include "engine/board.h"

constexpr int16_t kInfinity = 16000;
constexpr int16_t kMate = 10000;
constexpr int16_t kMateBound = 9900;

// Depth limits above this return at once without a move.
constexpr int kMaxDepthLimit = 96;
// startPly never exceeds this; a later search start prints a warning.
constexpr uint16_t kMaxStartPly = 455;
// Room for every root move of a legal position.
constexpr int kMaxRootMoves = 256;
// Search lines stay inside the per-ply arrays: from this ply on the full-width search
// hands over to the quiescence search, and near the very end the quiescence search
// only stands pat.
constexpr int kFullWidthPlyLimit = kMaxPly - 256;
constexpr int kQuiescePlyLimit = kMaxPly - 8;

struct SearchStats {
  uint64_t nodes;
  uint64_t interiorNodes;
  uint64_t leafNodes;
  uint64_t quiesceNodes;
  uint64_t creditedNodes;
  uint64_t tableReads;
  uint64_t tableHits;
  uint64_t tableWrites;
  uint64_t illegalTableMoves;
};

extern SearchStats stats;
extern uint8_t stopSearch;
extern uint16_t startPly;
extern double searchStartTime;
extern int analysisMateFound;
extern int reducedSearch;
extern uint16_t historyTable[2][kSquareLimit][kSquareLimit];
// One line per root move, in the order of the root move list (the refutation lines).
extern PathMove* rootPaths[kMaxRootMoves];

void ClearHistoryTable();
// Adds 2^depth to the counter of `move` for `colour`, wrapping at 16 bits; depths
// whose power does not fit the counter add nothing.
void AddHistory(int colour, const Move& move, int depth);
// True when `move` is a legal move of the current position. Reads the board only and
// leaves every other state (check analysis, counters, history texts) untouched.
bool IsPlayableMove(const Move& move);

void SearchRoot(int8_t depthLimit, Move* bestMove, int16_t* lastScore);
int16_t AlphaBeta(int8_t depth, int16_t alpha, int16_t beta, PathMove** line);
int16_t Quiesce(int16_t alpha, int16_t beta, PathMove** line, int8_t probeDepth,
                int16_t storedValue, uint8_t storedBound, uint64_t storedNodes);
