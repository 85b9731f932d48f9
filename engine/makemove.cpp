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

// The rook's squares of a castling of `side`: its corner and where it lands.
struct RookPath {
  Square home;
  Square landing;
};
static inline RookPath CastlingRook(int side, bool isShort) {
  const Square base = side == kWhite ? kA1 : kA8;
  return RookPath{static_cast<Square>(base + (isShort ? 7 : 0)),
                  static_cast<Square>(base + (isShort ? 5 : 3))};
}

// Rights lost through the rook corners, and both of the side's rights when its king moves.
static inline void DropLostRights(uint8_t& rights, HashKey& key, Square from, Square to,
                                  Piece piece, int side) {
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

  // Step 3. Castling rights lost by this move.
  if (rights) DropLostRights(rights, key, from, to, piece, side);

  // Step 4. The captured piece leaves; a capture also costs the loser a point of its sum,
  // an en-passant capture does not.
  if (move.flags & kEnPassant) {
    RemovePiece(geometry.pawnPushTargets[other][to].single, &key);
  } else if (move.flags & kCapture) {
    RemovePiece(to, &key);
    position.pieceSquareSum[other] = static_cast<int16_t>(position.pieceSquareSum[other] - 1);
    DRIFT(other, -1);
  }

  // Step 5. The castling rook, with the castling's bonus on top of its own move.
  if (move.flags & (kShortCastling | kLongCastling)) {
    const bool isShort = move.flags & kShortCastling;
    const RookPath rook = CastlingRook(side, isShort);
    MovePiece(rook.home, rook.landing, &key);
    position.pieceSquareSum[side] =
        static_cast<int16_t>(position.pieceSquareSum[side] + CastlingBonus(isShort));
    DRIFT(side, CastlingBonus(isShort));
  }

  // Step 6. The mover goes to `to`; a pawn promotes there.
  MovePiece(from, to, &key);
  if (move.flags & kPromotion) ChangePiece(to, move.promotion, &key);

  // Step 7. En-passant state: the new square's key in, the old one's out.
  Square ep = kNoEnPassant;
  if (move.flags & kDoublePush) {
    ep = geometry.pawnPushTargets[side][from].single;
    XorKey(key, keyTables.enPassantHashTable[FileOf(from)]);
  }
  history.enPassantSquare[n] = ep;
  const Square oldEp = history.enPassantSquare[ply];
  if (oldEp != kNoEnPassant) XorKey(key, keyTables.enPassantHashTable[FileOf(oldEp)]);

  // Step 8. The side-to-move key, the new ply's rights and key, the other side moves.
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

  // Step 2. A promoted piece becomes a pawn again, and the mover goes back.
  if (m.flags & kPromotion) ChangePiece(m.to, static_cast<Piece>(kPawn | mover), nullptr);
  MovePiece(m.to, m.from, nullptr);

  // Step 3. The castling rook goes back, and the bonus with it.
  if (m.flags & (kShortCastling | kLongCastling)) {
    const bool isShort = m.flags & kShortCastling;
    const RookPath rook = CastlingRook(mover, isShort);
    MovePiece(rook.landing, rook.home, nullptr);
    position.pieceSquareSum[mover] =
        static_cast<int16_t>(position.pieceSquareSum[mover] - CastlingBonus(isShort));
    DRIFT(mover, -CastlingBonus(isShort));
  }

  // Step 4. The captured piece is appended to its list again, with its point.
  if (m.flags & kEnPassant) {
    AddPiece(m.captured, geometry.pawnPushTargets[other][m.to].single, nullptr);
  } else if (m.flags & kCapture) {
    AddPiece(m.captured, m.to, nullptr);
    position.pieceSquareSum[other] = static_cast<int16_t>(position.pieceSquareSum[other] + 1);
    DRIFT(other, 1);
  }
  VERIFY_POSITION("UnmakeMove");
}

void MakeNullMove() {
  const uint16_t ply = history.ply;
  const uint16_t n = static_cast<uint16_t>(ply + 1);
  // An empty move in the history: a real move made at this ply later writes its own text.
  history.historyMove[ply] = Move{};
  history.historyLength = n;
  history.ply = n;
  // No repetition reaches back across a pass.
  history.lastIrreversiblePly[n] = n;
  history.castlingRights[n] = history.castlingRights[ply];
  history.enPassantSquare[n] = kNoEnPassant;
  HashKey key = history.hashKey[ply];
  const Square oldEp = history.enPassantSquare[ply];
  if (oldEp != kNoEnPassant) XorKey(key, keyTables.enPassantHashTable[FileOf(oldEp)]);
  XorKey(key, keyTables.movedHash);
  history.hashKey[n] = key;
  position.sideToMove = static_cast<uint8_t>(1 - position.sideToMove);
}

void UnmakeNullMove() {
  const uint16_t n = static_cast<uint16_t>(history.ply - 1);
  history.ply = n;
  position.lastMoveTo = n > 0 ? history.historyMove[n - 1].to : 0;
  position.sideToMove = static_cast<uint8_t>(1 - position.sideToMove);
}
