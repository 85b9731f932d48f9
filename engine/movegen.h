// Legal move generation, capture generation and the legal-move existence test.
#pragma once

#include <cstdint>

#include "engine/board.h"

// Room for every legal chess position (the most known is 218 moves).
constexpr int kMaxMoves = 256;

// 1 when the last plain pawn move a generator produced was a promotion.
extern int promotionGenerated;

// All legal moves of the side to move. With no moves, *count is 0 and *list is
// untouched; otherwise *list is a new block the caller releases with FreeMoveList.
void GenerateMoves(Move** list, int* count);
// Captures, en-passant captures and promotions; every evasion when in check.
// Relies on the check and pin state of the last analysis of this position.
void GenerateCaptures(Move** list, int* count);
// 1 when the side to move has no legal move; leaves the check and pin state.
int NoLegalMove();
// Releases a list handed out by a generator.
void FreeMoveList(Move* list);
// Whether the side may castle (`wing` is kShortCastling or kLongCastling) as far as the
// right, the empty squares between king and rook and the attacks on the two squares the
// king crosses and lands on go. That the king is not in check is the caller's to know.
bool CastlingAllowed(int side, uint8_t wing);
