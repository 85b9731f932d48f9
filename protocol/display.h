// Board diagram, taking moves back and setting up positions.
#pragma once

extern int positionEdited;

void PrintBoard();
// Takes back the number of plies the text names (one when it is empty or null).
void UndoMoves(const char* text);
// Reads edit lines up to "." and sets the position up from them with `mover` to move.
// A position that cannot be played (see PositionIsPlayable) is reported and left with
// gameReady false and the engine in force mode, so no search starts on it before a
// sound edit or `new`.
void EditPosition(int mover);
// Sets up the position of a FEN (setboard): a fresh table and keys, as edit makes them,
// with the side to move, rights and en-passant square of the FEN. A FEN that is malformed
// or not a legal position is refused with a line that quotes it, and the game stays as
// it was; returns whether the position was set up.
bool SetUpFenPosition(const char* fen);
// Places one piece given as colour letter, piece letter, file and rank (a pawn may
// leave out its letter). Refuses, with an error line and force mode, a bad colour,
// piece or square, a second king and a seventeenth piece of a colour.
void PlacePieceText(const char* text);
// True when each side has exactly one king and the opponent of `mover` is not in
// check; otherwise prints the error line.
bool PositionIsPlayable(int mover);
