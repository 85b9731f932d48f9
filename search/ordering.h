// Move ordering: one comparison and the two heap procedures built on it.
#pragma once

#include "engine/board.h"

// > 0 when a ranks first, < 0 when b ranks first, 0 when they are equal.
int CompareMoves(const Move& a, const Move& b);
// One sift-down step of a heap with the best move on top, over start..last.
void SiftMoveHeap(Move* list, int start, int last);
// Sorts a whole list, best move first.
void SortMoves(Move* list, int count);
