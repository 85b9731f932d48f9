// Making and taking back moves, with the two table selectors they use.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "engine/movetext.h"

// Plays a legal move of the current position and returns the new side to move. The
// move's history text is written in `form`.
int MakeMove(const Move& move, const MoveTextForm& form);
// The keys of each piece code by square: its kind's table for its colour, zeros for a
// code without a kind bit (and for the empty square).
struct KeysByCode {
  const HashKey* of[256];
};
extern const KeysByCode keysByCode;
// The first half of the key that every move of the current position changes in the same
// way: the side to move and the en-passant square taken away.
uint64_t KeyBeforeAnyMove();
// The first half of the key MakeMove(move) would give, for a quiet move or a capture (one
// that castles, promotes, takes en passant or gives up a castling right gets a near
// value), from `base` as KeyBeforeAnyMove gives it: where the table will be read after the
// move, known before the move is made.
inline uint64_t PlainKeyAfter(uint64_t base, const Move& move) {
  const HashKey* mover = keysByCode.of[board[move.from]];
  return base ^ mover[move.from].key1 ^ mover[move.to].key1 ^
         keysByCode.of[move.captured][move.to].key1;
}
// Takes back historyMove[ply - 1]; requires ply > 0.
void UnmakeMove();

// Zobrist table of the piece's kind for `colour`. A code without a kind bit gets a table
// of zeros and is recorded in pieceCodeFault.
const HashKey* GetHashTable(Piece piece, int colour);
// Piece-square table of the piece's kind for `colour`; a code without a kind bit as above.
const int16_t* GetEvalTable(Piece piece, int colour);

// The last piece code without a kind bit that a table selector met, and which selector
// met it (null while none has): a corrupt position, which the front end reports and
// stops playing on.
struct PieceCodeFault {
  const char* selector;
  int piece;
};
extern PieceCodeFault pieceCodeFault;
