// Setting a position up on the board (pieces, rights, en-passant square, key) and the
// check that recomputes it from scratch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/board.h"
#include "engine/keys.h"

// The four changes every change of the board is made of. Each keeps the cells, the piece
// list and its index, the bitboards, the king square, the material, the piece-square sum
// and, when `key` is given, the key in step. A piece taken off leaves its slot to the last
// entry of its list, and a piece put on is appended: the order of the lists is the order
// moves are generated in. Inline: make and unmake are built from them.

inline void AddPiece(Piece piece, Square square, HashKey* key) {
  const int colour = piece & 1;
  const uint8_t slot = position.pieceCount[colour];
  position.board[square] = piece;
  position.pieceList[colour][slot] = PieceEntry{square, piece};
  position.pieceIndex[square] = slot;
  position.pieceCount[colour] = static_cast<uint8_t>(slot + 1);
  position.occupied |= SquareBit(square);
  position.pieceBits[piece] |= SquareBit(square);
  if (piece & kKing) position.kingSquare[colour] = square;
  position.material[colour] += pieceWeights.pieceValue[piece];
  position.pieceSquareSum[colour] =
      static_cast<int16_t>(position.pieceSquareSum[colour] + GetEvalTable(piece, colour)[square]);
  if (key) XorKey(*key, GetHashTable(piece, colour)[square]);
}

inline void RemovePiece(Square square, HashKey* key) {
  const Piece piece = position.board[square];
  const int colour = piece & 1;
  const uint8_t slot = position.pieceIndex[square];
  const uint8_t last = static_cast<uint8_t>(position.pieceCount[colour] - 1);
  const PieceEntry moved = position.pieceList[colour][last];
  position.pieceList[colour][slot] = moved;
  position.pieceIndex[moved.square] = slot;
  position.pieceIndex[square] = 0;
  position.pieceCount[colour] = last;
  position.board[square] = kEmpty;
  position.occupied ^= SquareBit(square);
  position.pieceBits[piece] ^= SquareBit(square);
  position.material[colour] -= pieceWeights.pieceValue[piece];
  position.pieceSquareSum[colour] =
      static_cast<int16_t>(position.pieceSquareSum[colour] - GetEvalTable(piece, colour)[square]);
  if (key) XorKey(*key, GetHashTable(piece, colour)[square]);
}

// `to` must be empty.
inline void MovePiece(Square from, Square to, HashKey* key) {
  const Piece piece = position.board[from];
  const int colour = piece & 1;
  const uint8_t slot = position.pieceIndex[from];
  position.board[to] = piece;
  position.board[from] = kEmpty;
  position.pieceList[colour][slot].square = to;
  position.pieceIndex[to] = slot;
  position.pieceIndex[from] = 0;
  position.occupied ^= SquareBit(from) | SquareBit(to);
  position.pieceBits[piece] ^= SquareBit(from) | SquareBit(to);
  if (piece & kKing) position.kingSquare[colour] = to;
  const int16_t* table = GetEvalTable(piece, colour);
  position.pieceSquareSum[colour] =
      static_cast<int16_t>(position.pieceSquareSum[colour] + table[to] - table[from]);
  if (key) {
    const HashKey* keys = GetHashTable(piece, colour);
    XorKey(*key, keys[from]);
    XorKey(*key, keys[to]);
  }
}

// The piece on `square` becomes `into`, of the same colour: a promotion and its undoing.
inline void ChangePiece(Square square, Piece into, HashKey* key) {
  const Piece piece = position.board[square];
  const int colour = piece & 1;
  position.board[square] = into;
  position.pieceList[colour][position.pieceIndex[square]].piece = into;
  position.pieceBits[piece] ^= SquareBit(square);
  position.pieceBits[into] ^= SquareBit(square);
  position.material[colour] += pieceWeights.pieceValue[into] - pieceWeights.pieceValue[piece];
  position.pieceSquareSum[colour] =
      static_cast<int16_t>(position.pieceSquareSum[colour] + GetEvalTable(into, colour)[square] -
                           GetEvalTable(piece, colour)[square]);
  if (key) {
    XorKey(*key, GetHashTable(piece, colour)[square]);
    XorKey(*key, GetHashTable(into, colour)[square]);
  }
}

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

// The side to move, set apart from a move: a set-up that says who moves first.
inline void SetSideToMove(int side) {
  position.sideToMove = static_cast<uint8_t>(side);
}
// The running material sums recounted from the lists at the current piece values.
void RecountMaterial();
// The running piece-square sums recounted from the lists with the current tables; wraps at
// 16 bits as the running sums do. The drift starts again from 0.
void RecountPieceSquareSums();

// Recomputes board, lists, index, material, piece-square sums and key from scratch
// and compares them with the running values; returns false and fills `why` on a mismatch.
bool PositionIsConsistent(char* why, size_t size);

// True when `move` is a legal move of the current position. Reads the board only and
// leaves every other state (check analysis, counters, history texts) untouched.
bool IsPlayableMove(const Move& move);
