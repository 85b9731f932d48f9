// Move ordering: one comparison and the two heap procedures built on it.
#pragma once

#include "engine/board.h"

// > 0 when a ranks first, < 0 when b ranks first, 0 when they are equal.
int CompareMoves(const Move& a, const Move& b);
// One sift-down step of a heap with the best move on top, over start..last.
void SiftMoveHeap(Move* list, int start, int last);
// The search's move heap over list[0..count-1]. The top is left unsettled: the first
// TopOfMoveHeap settles it.
inline void BuildMoveHeap(Move* list, int count) {
  for (int i = count / 2 - 1; i >= 1; i--) SiftMoveHeap(list, i, count - 1);
}
// The best move of list[0..remaining], brought to list[0]. Once it is taken, list[remaining]
// goes into its place and the heap is one smaller.
inline Move TopOfMoveHeap(Move* list, int remaining) {
  if (remaining > 0) SiftMoveHeap(list, 0, remaining);
  return list[0];
}
// Sorts a whole list, best move first.
void SortMoves(Move* list, int count);
