// Making and taking back moves.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "engine/movetext.h"

// Plays a legal move of the current position and returns the new side to move. The
// move's history text is written in `form`.
int MakeMove(const Move& move, const MoveTextForm& form);
// Takes back historyMove[ply - 1]; requires ply > 0.
void UnmakeMove();
// Passes the move to the other side (the strong search's null-move test): a new ply with
// the same pieces and rights and no en-passant square. Not in check only.
void MakeNullMove();
// Takes back MakeNullMove.
void UnmakeNullMove();
