// MakeMove and UnmakeMove: straight-line incremental updates of the global position.
#include "engine/makemove.h"

#include <cstdio>
#include <cstring>

#include "engine/keys.h"
#include "engine/position.h"

#ifdef TORVANE_CHECKS
#include <cstdlib>
// Test builds recompute the position from scratch after every change and stop at the
// first difference, so that a corruption is caught where it happens.
static void VerifyPosition(const char* where) {
  char why[200];
  if (!PositionIsConsistent(why, sizeof why)) {
    fprintf(stderr, "position corrupted after %s: %s\n", where, why);
    abort();
  }
}
#define VERIFY_POSITION(where) VerifyPosition(where)
#define DRIFT(colour, amount)          \
  (position.pieceSquareDrift[colour] = \
       static_cast<int16_t>(position.pieceSquareDrift[colour] + (amount)))
#else
#define DRIFT(colour, amount) ((void)0)
#define VERIFY_POSITION(where) ((void)0)
#endif

// Takes the piece on `square` out of its colour's list: the last entry fills its slot.
static inline void RemoveFromList(int colour, Square square) {
  const uint8_t slot = position.pieceIndex[square];
  const uint8_t last = static_cast<uint8_t>(position.pieceCount[colour] - 1);
  const PieceEntry moved = position.pieceList[colour][last];
  position.pieceList[colour][slot] = moved;
  position.pieceIndex[moved.square] = slot;
  position.pieceCount[colour] = last;
}

static inline void AppendToList(int colour, Square square, Piece piece) {
  const uint8_t slot = position.pieceCount[colour];
  position.pieceList[colour][slot] = PieceEntry{square, piece};
  position.pieceIndex[square] = slot;
  position.pieceCount[colour] = static_cast<uint8_t>(slot + 1);
}

static inline void MoveInList(Square from, Square to) {
  const uint8_t slot = position.pieceIndex[from];
  const int colour = position.board[to] & 1;
  position.pieceList[colour][slot].square = to;
  position.pieceIndex[to] = slot;
  position.pieceIndex[from] = 0;
}

// Rook corner and key of each castling right, tested in the order h1, a1, h8, a8.
struct CornerRight {
  Square corner;
  uint8_t right;
};
static const CornerRight cornerRights[4] = {
    {kH1, kWhiteShort}, {kA1, kWhiteLong}, {kH8, kBlackShort}, {kA8, kBlackLong}};

// The piece-square bonus a castling earns its side on top of the rook's move: short
// castling gets more, its king ends safer.
static constexpr int16_t CastlingBonus(bool isShort) {
  return isShort ? 40 : 20;
}

static inline void DropRight(uint8_t& rights, HashKey& key, uint8_t right) {
  if (rights & right) {
    rights = static_cast<uint8_t>(rights & ~right);
    XorKey(key, CastlingKey(right));
  }
}

int MakeMove(const Move& move, const MoveTextForm& form) {
  const int side = position.sideToMove;
  const int other = 1 - side;
  const uint16_t ply = history.ply;
  const uint16_t n = static_cast<uint16_t>(ply + 1);
  const Square from = move.from;
  const Square to = move.to;

  // Step 1. Record the move; replaying the stored move at this ply keeps its text.
  position.lastMoveTo = to;
  if (!(history.historyLength > ply && SameMove(history.historyMove[ply], move))) {
    FormatMoveText(move, history.historyText[ply], form);
    history.historyMove[ply] = move;
    history.historyLength = n;
  }
  history.ply = n;

  // Step 2. Copy the per-ply state forward; a pawn move or capture is irreversible.
  uint8_t rights = history.castlingRights[ply];
  HashKey key = history.hashKey[ply];
  const Piece piece = position.board[from];
  history.lastIrreversiblePly[n] =
      ((piece & kPawn) || move.captured) ? n : history.lastIrreversiblePly[ply];

  // Step 3. The mover leaves `from` for `to`.
  const int16_t* moverTable = GetEvalTable(piece, side);
  position.pieceSquareSum[side] =
      static_cast<int16_t>(position.pieceSquareSum[side] + moverTable[to] - moverTable[from]);
  const HashKey* moverKeys = GetHashTable(piece, side);
  XorKey(key, moverKeys[from]);
  XorKey(key, moverKeys[to]);

  // Step 4. Rights lost through the rook corners and by a king move.
  if (rights) {
    for (const CornerRight& cr : cornerRights)
      if (from == cr.corner || to == cr.corner) DropRight(rights, key, cr.right);
    if (piece & kKing) {
      if (side == kWhite) {
        DropRight(rights, key, kWhiteShort);
        DropRight(rights, key, kWhiteLong);
      } else {
        DropRight(rights, key, kBlackShort);
        DropRight(rights, key, kBlackLong);
      }
    }
  }
  if (piece & kKing) position.kingSquare[side] = to;

  // Step 5. Captures.
  if (move.flags & kEnPassant) {
    const Square capSquare = geometry.pawnPushTargets[other][to].single;
    const Piece victim = position.board[capSquare];
    position.material[other] -= pieceWeights.pieceValue[victim];
    RemoveFromList(other, capSquare);
    position.pieceSquareSum[other] = static_cast<int16_t>(
        position.pieceSquareSum[other] - pieceWeights.evalTable[other][0][capSquare]);
    position.board[capSquare] = kEmpty;
    position.occupied ^= SquareBit(capSquare);
    position.pieceBits[victim] ^= SquareBit(capSquare);
    position.pieceIndex[capSquare] = 0;
    XorKey(key, keyTables.pawnHashTable[other][capSquare]);
  } else if (move.flags & kCapture) {
    const Piece taken = position.board[to];
    position.material[other] -= pieceWeights.pieceValue[taken];
    RemoveFromList(other, to);
    position.pieceSquareSum[other] =
        static_cast<int16_t>(position.pieceSquareSum[other] - (GetEvalTable(taken, other)[to] + 1));
    DRIFT(other, -1);
    XorKey(key, GetHashTable(taken, other)[to]);
    position.pieceBits[taken] ^= SquareBit(to);
  }

  // Step 6. The castling rook, on the mover's back rank.
  if (move.flags & (kShortCastling | kLongCastling)) {
    const bool isShort = move.flags & kShortCastling;
    const Square base = side == kWhite ? kA1 : kA8;
    const Square rookFrom = static_cast<Square>(base + (isShort ? 7 : 0));
    const Square rookTo = static_cast<Square>(base + (isShort ? 5 : 3));
    position.board[rookTo] = position.board[rookFrom];
    position.board[rookFrom] = kEmpty;
    position.occupied ^= SquareBit(rookFrom) | SquareBit(rookTo);
    position.pieceBits[position.board[rookTo]] ^= SquareBit(rookFrom) | SquareBit(rookTo);
    MoveInList(rookFrom, rookTo);
    const int16_t* rookTable = pieceWeights.evalTable[side][3];
    position.pieceSquareSum[side] =
        static_cast<int16_t>(position.pieceSquareSum[side] + rookTable[rookTo] -
                             rookTable[rookFrom] + CastlingBonus(isShort));
    DRIFT(side, CastlingBonus(isShort));
    XorKey(key, keyTables.rookHashTable[side][rookFrom]);
    XorKey(key, keyTables.rookHashTable[side][rookTo]);
  }

  // Step 7. Promotion, while the pawn still stands on `from`.
  if (move.flags & kPromotion) {
    const Piece promoted = move.promotion;
    position.material[side] += pieceWeights.pieceValue[promoted] - pieceWeights.pieceValue[piece];
    position.board[from] = promoted;
    position.pieceBits[piece] ^= SquareBit(from);
    position.pieceBits[promoted] ^= SquareBit(from);
    position.pieceList[side][position.pieceIndex[from]].piece = promoted;
    position.pieceSquareSum[side] =
        static_cast<int16_t>(position.pieceSquareSum[side] + GetEvalTable(promoted, side)[to] -
                             pieceWeights.evalTable[side][0][to]);
    XorKey(key, GetHashTable(promoted, side)[to]);
    XorKey(key, keyTables.pawnHashTable[side][to]);
  }

  // Step 8. Move the piece on board and list.
  position.board[to] = position.board[from];
  position.board[from] = kEmpty;
  position.occupied = (position.occupied & ~SquareBit(from)) | SquareBit(to);
  position.pieceBits[position.board[to]] ^= SquareBit(from) | SquareBit(to);
  MoveInList(from, to);

  // Step 9. En-passant state: the new square's key in, the old one's out.
  Square ep = kNoEnPassant;
  if (move.flags & kDoublePush) {
    ep = geometry.pawnPushTargets[side][from].single;
    XorKey(key, keyTables.enPassantHashTable[FileOf(from)]);
  }
  history.enPassantSquare[n] = ep;
  const Square oldEp = history.enPassantSquare[ply];
  if (oldEp != kNoEnPassant) XorKey(key, keyTables.enPassantHashTable[FileOf(oldEp)]);

  // Step 10. The side-to-move key, the new ply's rights and key, the other side moves.
  XorKey(key, keyTables.movedHash);
  history.castlingRights[n] = rights;
  history.hashKey[n] = key;
  position.sideToMove = static_cast<uint8_t>(other);
  VERIFY_POSITION("MakeMove");
  return other;
}

void UnmakeMove() {
  // Step 1. One ply back; the side that moved is to move again.
  const uint16_t n = static_cast<uint16_t>(history.ply - 1);
  history.ply = n;
  position.lastMoveTo = n > 0 ? history.historyMove[n - 1].to : 0;
  const Move& m = history.historyMove[n];
  const int other = position.sideToMove;
  const int mover = 1 - other;
  position.sideToMove = static_cast<uint8_t>(mover);

  // Step 2. The piece goes back.
  position.board[m.from] = position.board[m.to];
  position.board[m.to] = kEmpty;
  position.occupied = (position.occupied & ~SquareBit(m.to)) | SquareBit(m.from);
  MoveInList(m.to, m.from);
  Piece piece = position.board[m.from];
  position.pieceBits[piece] ^= SquareBit(m.from) | SquareBit(m.to);
  if (piece & kKing) position.kingSquare[mover] = m.from;

  // Step 3. Promotion: the pawn comes back.
  if (m.flags & kPromotion) {
    const Piece pawn = static_cast<Piece>(kPawn | mover);
    position.material[mover] += pieceWeights.pieceValue[pawn] - pieceWeights.pieceValue[piece];
    position.board[m.from] = pawn;
    position.pieceBits[piece] ^= SquareBit(m.from);
    position.pieceBits[pawn] ^= SquareBit(m.from);
    position.pieceList[mover][position.pieceIndex[m.from]].piece = pawn;
    position.pieceSquareSum[mover] = static_cast<int16_t>(position.pieceSquareSum[mover] +
                                                          pieceWeights.evalTable[mover][0][m.to] -
                                                          GetEvalTable(piece, mover)[m.to]);
    piece = pawn;
  }

  // Step 4. The castling rook goes back.
  if (m.flags & (kShortCastling | kLongCastling)) {
    const bool isShort = m.flags & kShortCastling;
    const Square base = mover == kWhite ? kA1 : kA8;
    const Square rookHome = static_cast<Square>(base + (isShort ? 7 : 0));
    const Square rookNow = static_cast<Square>(base + (isShort ? 5 : 3));
    position.board[rookHome] = position.board[rookNow];
    position.board[rookNow] = kEmpty;
    position.occupied ^= SquareBit(rookHome) | SquareBit(rookNow);
    position.pieceBits[position.board[rookHome]] ^= SquareBit(rookHome) | SquareBit(rookNow);
    MoveInList(rookNow, rookHome);
    const int16_t* rookTable = pieceWeights.evalTable[mover][3];
    position.pieceSquareSum[mover] =
        static_cast<int16_t>(position.pieceSquareSum[mover] -
                             (rookTable[rookNow] - rookTable[rookHome] + CastlingBonus(isShort)));
    DRIFT(mover, -CastlingBonus(isShort));
  }

  // Step 5. The captured piece is appended to its list again.
  if (m.flags & kEnPassant) {
    const Square capSquare = geometry.pawnPushTargets[other][m.to].single;
    position.material[other] += pieceWeights.pieceValue[m.captured];
    AppendToList(other, capSquare, m.captured);
    position.board[capSquare] = m.captured;
    position.occupied |= SquareBit(capSquare);
    position.pieceBits[m.captured] ^= SquareBit(capSquare);
    position.pieceSquareSum[other] = static_cast<int16_t>(
        position.pieceSquareSum[other] + pieceWeights.evalTable[other][0][capSquare]);
  } else if (m.flags & kCapture) {
    position.material[other] += pieceWeights.pieceValue[m.captured];
    AppendToList(other, m.to, m.captured);
    position.board[m.to] = m.captured;
    position.occupied |= SquareBit(m.to);
    position.pieceBits[m.captured] ^= SquareBit(m.to);
    position.pieceSquareSum[other] = static_cast<int16_t>(
        position.pieceSquareSum[other] + GetEvalTable(m.captured, other)[m.to] + 1);
    DRIFT(other, 1);
  }

  // Step 6. The mover's piece-square sum goes back from `to` to `from`.
  const int16_t* moverTable = GetEvalTable(piece, mover);
  position.pieceSquareSum[mover] =
      static_cast<int16_t>(position.pieceSquareSum[mover] + moverTable[m.from] - moverTable[m.to]);
  VERIFY_POSITION("UnmakeMove");
}
