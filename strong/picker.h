// The strong search's move picker: a node's moves one at a time, best ranked first, the
// static exchange of a capture worked out only when the capture comes up.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "engine/movegen.h"
#include "strong/table.h"

// The picker of one node of Search. It owns the node's move list until it goes out of
// scope, so that every return of the node gives the list back.
struct MovePicker {
  // Generates the legal moves of the current position and ranks them for `ply`; `entry`
  // is the node's table entry (or nullptr).
  MovePicker(const StrongEntry* entry, int ply);
  ~MovePicker();
  MovePicker(const MovePicker&) = delete;
  MovePicker& operator=(const MovePicker&) = delete;

  // The next move and its rank (see strong/ordering.h); false when none is left. Equal
  // ranks come in the order a selection sort over the generated list would give them.
  bool Next(Move* move, int* rank);

  Move* list = nullptr;
  int count = 0;
  int next = 0;
  int ranks[kMaxMoves];
  // The captures still ranked as winning or even because their exchange has not been
  // worked out: one bit a place of the list.
  uint64_t unresolved[kMaxMoves / 64] = {};
};
