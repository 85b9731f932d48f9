// Placeholder until the search lands.
#include "search/search.h"
#include <cstring>
SearchStats stats;
uint8_t stopSearch;
uint16_t startPly;
double searchStartTime;
int analysisMateFound;
int reducedSearch;
uint16_t historyTable[2][kSquareLimit][kSquareLimit];
void ClearHistoryTable() { memset(historyTable, 0, sizeof historyTable); }
void SearchRoot(int8_t, Move* best, int16_t*) { best->from = 0; }
int16_t AlphaBeta(int8_t, int16_t, int16_t, PathMove**) { return 0; }
int16_t Quiesce(int16_t, int16_t, PathMove**, int8_t, int16_t, uint8_t, uint64_t) { return 0; }
