// Zobrist keys: the 128-bit key tables, their drand48-style generator, the uniqueness
// check, and the key of each piece code by square.
#pragma once

#include <cstdint>

#include "engine/board.h"

// The random keys of each piece on each square and of the other parts of a position;
// drawn afresh for each game.
struct KeyTables {
  HashKey pawnHashTable[2][kSquareLimit];
  HashKey knightHashTable[2][kSquareLimit];
  HashKey bishopHashTable[2][kSquareLimit];
  HashKey rookHashTable[2][kSquareLimit];
  HashKey queenHashTable[2][kSquareLimit];
  HashKey kingHashTable[2][kSquareLimit];
  HashKey enPassantHashTable[9];  // by file 1..8
  HashKey movedHash;
  HashKey castlingHashTable[2][2];  // [colour][0 short, 1 long]
};
extern KeyTables keyTables;

// Seeds the 48-bit generator as srand48 does.
void SeedHashRandom(uint32_t seed);
// Next value of the 48-bit linear congruential generator, in [0, 1).
double HashRandom();
// Draws every key; seeded with the calendar time unless a fixed seed was set.
void InitHashKeys();
// Makes InitHashKeys use `seed` instead of the clock (tools and tests need repeatable keys).
void FixHashSeed(uint32_t seed);
void CheckHashKeys();
bool IsKeyUnique(const HashKey& key);
// The key of castling right bit `right` (1, 2, 4 or 8).
const HashKey& CastlingKey(uint8_t right);

// The piece tables by kind, pawn .. king.
inline constexpr HashKey (*kHashTablesByKind[6])[kSquareLimit] = {
    keyTables.pawnHashTable, keyTables.knightHashTable, keyTables.bishopHashTable,
    keyTables.rookHashTable, keyTables.queenHashTable,  keyTables.kingHashTable};
// Records a code without a kind bit met by GetHashTable; returns a table of zeros.
const HashKey* RejectHashTableCode(Piece piece);
// Zobrist table of the piece's kind for `colour`. A code without a kind bit gets a table
// of zeros and is recorded in pieceCodeFault. Inline: make and unmake call it for every
// piece they move.
inline const HashKey* GetHashTable(Piece piece, int colour) {
  const int kind = kindTable.kind[piece];
  if (kind == kNoKind) [[unlikely]]
    return RejectHashTableCode(piece);
  return kHashTablesByKind[kind][colour];
}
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
  const HashKey* mover = keysByCode.of[position.board[move.from]];
  return base ^ mover[move.from].key1 ^ mover[move.to].key1 ^
         keysByCode.of[move.captured][move.to].key1;
}
