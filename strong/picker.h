// The strong search's move picker: a node's moves one at a time, best ranked first, each
// kind generated only when the moves before it have not ended the node.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "engine/movegen.h"
#include "strong/table.h"

// The picker of one node of Search. Out of check it hands out, in stages: the table
// move, the captures and promotions that do not lose material (by victim, then attacker),
// the killers and the counter-move, the other quiet moves by history, and the captures
// that lose material; in check, the table move and then every evasion by rank. A
// remembered move (the table's, a killer, the counter-move) comes only when it is legal
// here, and no move comes twice. It owns the lists it generates until it goes out of
// scope, so that every return of the node gives them back. A node searched without one
// of its moves (a singular test) never gets that move, wherever it would have come.
struct MovePicker {
  // Starts on the current position at `ply`; `entry` is the node's table entry (or
  // nullptr), `excluded` the move left out (from-square 0 for none). Nothing is generated
  // before the first call of Next.
  MovePicker(const StrongEntry* entry, int ply, const Move& excluded = Move{});
  ~MovePicker();
  MovePicker(const MovePicker&) = delete;
  MovePicker& operator=(const MovePicker&) = delete;

  // The next move and its rank (see strong/ordering.h); false when none is left. The
  // position must be the one the picker started on.
  bool Next(Move* move, int* rank);
  // Out of check, no killer, counter-move or other quiet move comes any more (the search
  // prunes them all): their generation is saved.
  void SkipQuiets() { skipQuiets = true; }

  // How many moves Next has handed out: none at a mate or a stalemate.
  int handedOut = 0;

 private:
  void AnalyseIfMoved();
  void GenerateCaptureStage();
  void FindRemembered();
  void GenerateQuietStage();
  bool PickCapture(Move* move, int* rank, bool winningOnly);

  bool LeftOut(const Move& move) const;

  int stage;
  int ply;
  const StrongEntry* entry;
  Move excluded;
  bool skipQuiets = false;
  // The number of moves handed out when the check and pin state was last worked out.
  int analysedAt = -1;
  // The table move when it is legal here (from-square 0 otherwise), then the killers and
  // the counter-move found legal; the generated lists leave them out.
  Move tableMove{};
  Move remembered[3];
  int rememberedRanks[3];
  int rememberedCount = 0;
  int rememberedNext = 0;
  // The captures and promotions, or every evasion in check, and the quiet moves: the
  // generators' blocks (null until generated), the moves kept in them and the next place.
  Move* captures = nullptr;
  int captureCount = 0;
  int captureNext = 0;
  int captureRanks[kMaxMoves];
  Move* quiets = nullptr;
  int quietCount = 0;
  int quietNext = 0;
  int quietRanks[kMaxMoves];
  // The captures still ranked as winning or even because their exchange has not been
  // worked out: one bit a place of the capture list.
  uint64_t unresolved[kMaxMoves / 64] = {};
};
