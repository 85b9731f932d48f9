// Positions given in FEN (the setboard command, tests and tools).
#pragma once

#include <cstddef>

#include "engine/board.h"

// A position read from FEN, every field checked before anything touches the board.
struct FenPosition {
  Piece squares[9][9];  // [rank][file], both 1..8
  int sideToMove;
  char castling[16];  // the rights asked for, as letters
  char enPassant[8];  // the square asked for, or "-" or empty
};

// Reads `fen` into `position`. Returns false with a one-line reason in `error` when a
// field is malformed or the placement is not a sound one (the side not to move in check
// included); the board is not touched.
bool ParseFen(const char* fen, FenPosition* parsed, char* error, size_t errorSize);
// Places a parsed position on the empty board of a set-up: the pieces, the side to move,
// the rights asked for whose king and rook stand at home, the en-passant square when a
// pawn can just have passed over it, and the key. Returns false with a reason when the
// side not to move is in check.
bool PlaceFenPosition(const FenPosition& parsed, char* error, size_t errorSize);
