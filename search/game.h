// Setting up a game: the table, the keys, the board and the evaluation values, the one
// sequence behind new, edit, FEN positions and the tools. The front end adds its own
// state (settings file, colours, counters) around it.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/board.h"

// Starts a game on an empty board, white to move at ply 0: a fresh table, fresh keys,
// the move tables, the piece letters and values, and cleared allocation and history
// counters. With `report` it prints what a new game shows: the table's settings and
// size, any key that is not unique, and the blank line of the empty sums. Returns false
// when the table cannot be used (too few index bits): the game cannot be played.
bool BeginGameSetUp(bool report);
// Completes a set-up whose pieces stand on the board: the scaled piece-square tables
// and the move packing of the table.
void FinishGameSetUp();
// A whole game set up quietly from FEN. Returns false with a one-line reason in `error`
// when the text is not a sound position (the board is then undefined).
bool SetupFromFen(const char* fen, char* error, size_t errorSize);
// The same on the table and keys the last set-up made (which must have been a whole
// one): what the table holds stays usable for the new position.
bool SetupFromFenOnTable(const char* fen, char* error, size_t errorSize);
// The legal moves of the current position, in the generator's order, for the tools and the
// tests (it allocates: not for the search).
std::vector<Move> LegalMoves();
