// Legal move generation, capture generation and the legal-move existence test.
#pragma once

#include <cstdint>

#include "engine/attacks.h"
#include "engine/board.h"

// Room for every legal chess position (the most known is 218 moves).
constexpr int kMaxMoves = 256;

// What the last generator call produced beside its list.
struct Generation {
  // 1 when the last plain pawn move a generator produced was a promotion.
  int promotionGenerated;
};
extern TORVANE_PER_THREAD Generation generation;

// All legal moves of the side to move. With no moves, *count is 0 and *list is
// untouched; otherwise *list is a new block the caller releases with FreeMoveList.
void GenerateMoves(Move** list, int* count);
// Captures, en-passant captures and promotions; every evasion when in check.
// Relies on the check and pin state of the last analysis of this position.
void GenerateCaptures(Move** list, int* count);
// The legal moves that neither capture nor promote, out of check (none in check, where
// GenerateCaptures gives every evasion): with GenerateCaptures, every legal move once.
// Relies on the check and pin state of the last analysis of this position.
void GenerateQuiets(Move** list, int* count);
// Whether the side to move has a legal move from `from` to `to` promoting to `promotion`
// (0 for none), and if so that move in *move as the generators give it. For a move
// remembered from another position, which may name any squares. Relies on the check and
// pin state of the last analysis of this position.
bool FindLegalMove(Square from, Square to, Piece promotion, Move* move);
// 1 when the side to move has no legal move; leaves the check and pin state.
int NoLegalMove();
// Releases a list handed out by a generator.
void FreeMoveList(Move* list);
// Whether the side may castle (`wing` is kShortCastling or kLongCastling) as far as the
// right, the empty squares between king and rook and the attacks on the two squares the
// king crosses and lands on go. That the king is not in check is the caller's to know.
// Inline: the generators ask it at every node out of check.
inline bool CastlingAllowed(int side, uint8_t wing) {
  const bool isShort = wing == kShortCastling;
  const uint8_t right =
      side == kWhite ? (isShort ? kWhiteShort : kWhiteLong) : (isShort ? kBlackShort : kBlackLong);
  if (!(history.castlingRights[history.ply] & right)) return false;
  // The king goes two files towards the rook; long castling also needs the knight's file.
  const Square home = side == kWhite ? kE1 : kE8;
  const int step = isShort ? 1 : -1;
  const Square crossed = static_cast<Square>(home + step);
  const Square landing = static_cast<Square>(home + 2 * step);
  if (position.board[crossed] != kEmpty || position.board[landing] != kEmpty) return false;
  if (!isShort && position.board[home - 3] != kEmpty) return false;
  const int enemy = 1 - side;
  return !IsSquareAttacked(crossed, enemy) && !IsSquareAttacked(landing, enemy);
}
