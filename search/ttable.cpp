// Placeholder until the transposition table lands.
#include "search/ttable.h"
#include <cstdlib>
TableEntry* transpositionTable;
uint8_t squareIndex[kSquareLimit];
Square indexSquare[64];
void InitTranspositionTable() {}
void ReleaseTranspositionTable() {}
void InitMovePacking() {}
bool ProbeTable(TableProbe*) { return false; }
void StoreTable(int, uint8_t, int16_t, const Move&, uint64_t) {}
void AgeTable() {}
void FreePath(PathMove* line) {
  while (line) { PathMove* next = line->next; free(line); allocatedPathMoves--; line = next; }
}
PathMove* NewPathMove(const Move&) { return nullptr; }
uint32_t PackMove(const Move&) { return 0; }
