// Setting games up: new, edit and setboard.
#pragma once

// The start of a new game and of an edit: the game set-up's empty board with its
// messages; a table that cannot be used ends the process with the error line.
void PrepareEmptyGame();
// Every record of the front end back to the state of a process that has read no
// command (a harness that runs many sessions in one process).
void ResetFrontEnd();
// What new does: settings, table, keys and the initial position with all four castling
// rights, the records a game starts afresh (the engine plays black), and the thanks on a
// chess server.
void NewGame();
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
// The memory command of the strong mode: the strong table of the largest power of two
// entries whose bytes fit in `megabytes` (1 MB for less), allocated and cleared now when
// its size changes.
void SizeStrongTable(int megabytes);
