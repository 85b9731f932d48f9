// The engine's turn: a game move or an analysis search.
#pragma once

#include <cstdint>

#include "engine/board.h"

// Whether the loop's next step is the engine's (a game move or an analysis) rather than
// reading a command.
bool EnginesTurn();
// Thinks and plays; returns 1 when the game has ended.
int EngineTurn();
// One search for the side to move (the engine plays it) with the front end's options;
// afterwards the front end follows the search's report: the stalemate line, and
// leaving play when there was no move or a stored move was not legal.
void RunSearch(Move* move, int16_t* score);
