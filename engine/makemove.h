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
