// Setting a position up on the board (pieces, rights, en-passant square, key) and the
// check that recomputes it from scratch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/board.h"

// Appends a piece to its colour's list; refuses (returns false) when the list is full.
bool PutPiece(Piece piece, Square square);
void SetupInitialPosition();
// The key of the current position recomputed from the board, the rights held,
// the en-passant square and the parity of the ply. It differs from the running
// key by a constant for the whole of a game (the set-up's castling folds).
HashKey KeyFromScratch();
// Records that constant once a set-up is complete.
void MarkSetupComplete();
// Ends a set-up whose pieces stand on the board: the castling rights and en-passant
// square of the current ply, and a key recomputed to hold exactly them.
void SettlePosition(uint8_t rights, Square enPassant);
// The rights among `wanted` whose king and rook still stand on their original squares:
// a right without its rook would move a rook that is not there.
uint8_t CastlingRightsFromBoard(uint8_t wanted);

// Recomputes board, lists, index, material, piece-square sums and key from scratch
// and compares them with the running values; returns false and fills `why` on a mismatch.
bool PositionIsConsistent(char* why, size_t size);

// True when `move` is a legal move of the current position. Reads the board only and
// leaves every other state (check analysis, counters, history texts) untouched.
bool IsPlayableMove(const Move& move);
