// Placeholder until the search lands.
#include "search/ordering.h"
int CompareMoves(const Move&, const Move&) { return 0; }
void SiftMoveHeap(Move*, int, int) {}
void SortMoves(Move*, int) {}
