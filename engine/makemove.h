// Making and taking back moves, with the two table selectors they use.
#pragma once

#include <cstdint>

#include "engine/board.h"

// Plays a legal move of the current position and returns the new side to move.
int MakeMove(const Move& move);
// Takes back historyMove[ply - 1]; requires ply > 0.
void UnmakeMove();

// Zobrist table of the piece's kind for `colour`; reports a code without a kind bit.
const HashKey* GetHashTable(Piece piece, int colour);
// Piece-square table of the piece's kind for `colour`; reports a code without a kind bit.
const int16_t* GetEvalTable(Piece piece, int colour);
