// Making and taking back moves, with the two table selectors they use.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "engine/movetext.h"

// Plays a legal move of the current position and returns the new side to move. The
// move's history text is written in `form`.
int MakeMove(const Move& move, const MoveTextForm& form);
// The first half of the key MakeMove(move) would give, for a plain move or capture (a
// castling, promotion or en-passant capture gets a near value): where the table will be
// read after the move, known before it is made.
uint64_t PlainKeyAfter(const Move& move);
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
