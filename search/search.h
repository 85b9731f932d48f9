// Root search, alpha-beta and quiescence, with the state they share with the front end.
#pragma once

#include <cstdint>

#include "engine/board.h"

constexpr int16_t kInfinity = 16000;
constexpr int16_t kMate = 10000;
constexpr int16_t kMateBound = 9900;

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

void ClearHistoryTable();
void SearchRoot(int8_t depthLimit, Move* bestMove, int16_t* lastScore);
int16_t AlphaBeta(int8_t depth, int16_t alpha, int16_t beta, PathMove** line);
int16_t Quiesce(int16_t alpha, int16_t beta, PathMove** line, int8_t probeDepth,
                int16_t storedValue, uint8_t storedBound, uint64_t storedNodes);
