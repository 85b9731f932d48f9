// Set-up of a position on the board and its consistency check.
#include "engine/position.h"

#include <cstdio>
#include <cstring>

#include "engine/attacks.h"
#include "engine/keys.h"
#include "engine/movegen.h"

// The bitboards, list, index and material are all kept in step by AddPiece; what is added here is
// the limit on the list, the correction of the piece-square sum and the one-time castling folds.
// SetupInitialPosition ignores the result, so a refused piece is simply not placed there.
bool PutPiece(Piece piece, Square square) {
  const int colour = piece & 1;
  // This test comes before AddPiece, which writes to the slot numbered by the count without
  // checking it. A refusal leaves the board, the lists and the key as they were.
  if (position.pieceCount[colour] >= kMaxPieces) return false;
  HashKey& key = CurrentKey();
  AddPiece(piece, square, &key);
  // A set-up's sums wait for the recount before the first search, whose tables depend on
  // the phase: the square's value comes out again, and the drift records what they lack.
  const int16_t value = GetEvalTable(piece, colour)[square];
  // With a table value of 20 on an empty board, the sum goes to 20 and back to 0 while the drift
  // goes to -20. The list then adds up to 20, and 20 + -20 gives the running 0 that
  // PositionIsConsistent expects.
  position.pieceSquareSum[colour] = static_cast<int16_t>(position.pieceSquareSum[colour] - value);
  position.pieceSquareDrift[colour] =
      static_cast<int16_t>(position.pieceSquareDrift[colour] - value);
  if (!position.hashKeysIncludeCastling) {
    // The first placement of the process grants all four rights with their keys.
    history.castlingRights[history.ply] = kAllCastling;
    // The flag must stay set afterwards: folding the same four keys in a second time would cancel
    // them out of the key.
    position.hashKeysIncludeCastling = true;
    XorKey(key, keyTables.castlingHashTable[kWhite][0]);
    XorKey(key, keyTables.castlingHashTable[kWhite][1]);
    XorKey(key, keyTables.castlingHashTable[kBlack][0]);
    XorKey(key, keyTables.castlingHashTable[kBlack][1]);
  }
  return true;
}

// Expects an empty board, as nothing is cleared here. The pieces are placed before the pawns,
// which fixes the order of each list and with it the order in which moves are generated.
void SetupInitialPosition() {
  static const Piece backRank[8] = {kKnight, kKnight, kBishop, kBishop,
                                    kRook,   kRook,   kQueen,  kKing};
  // Read in parallel with backRank: entry 0 puts a knight on file 2, entry 1 a knight on file 7,
  // and the last two put the queen on file 4 and the king on file 5.
  static const int backFile[8] = {2, 7, 3, 6, 1, 8, 4, 5};
  for (int colour = kWhite; colour >= kBlack; colour--) {
    const int back = colour == kWhite ? 1 : 8;
    const int pawns = colour == kWhite ? 2 : 7;
    for (int i = 0; i < 8; i++)
      PutPiece(static_cast<Piece>(backRank[i] | colour), MakeSquare(backFile[i], back));
    for (int file = 1; file <= 8; file++)
      PutPiece(static_cast<Piece>(kPawn | colour), MakeSquare(file, pawns));
  }
}

void RecountMaterial() {
  for (int colour = kBlack; colour <= kWhite; colour++) {
    position.material[colour] = 0;
    for (int i = 0; i < position.pieceCount[colour]; i++)
      position.material[colour] += pieceWeights.pieceValue[position.pieceList[colour][i].piece];
  }
}

// Sum of the colour's table values over its list; wraps at 16 bits on purpose.
static int16_t ListSum(int colour) {
  // The sum is cut to 16 bits after each addition, as AddPiece and MovePiece do, so both agree
  // even past the limit: 32760 + 20 becomes -32756 in either.
  int16_t sum = 0;
  for (int i = 0; i < position.pieceCount[colour]; i++) {
    const PieceEntry& entry = position.pieceList[colour][i];
    sum = static_cast<int16_t>(sum + GetEvalTable(entry.piece, colour)[entry.square]);
  }
  return sum;
}

// The tables must be filled before this runs, as FillEvalTables does. The drift can start from 0
// because the sums now equal the list totals exactly.
void RecountPieceSquareSums() {
  position.pieceSquareDrift[kBlack] = position.pieceSquareDrift[kWhite] = 0;
  position.pieceSquareSum[kWhite] = ListSum(kWhite);
  position.pieceSquareSum[kBlack] = ListSum(kBlack);
}

// Every part is folded in by XOR, so the order of the piece lists, which changes as pieces are
// taken off, has no influence on the result.
HashKey KeyFromScratch() {
  HashKey key{0, 0};
  for (int colour = kBlack; colour <= kWhite; colour++)
    for (int i = 0; i < position.pieceCount[colour]; i++) {
      const PieceEntry& entry = position.pieceList[colour][i];
      XorKey(key, GetHashTable(entry.piece, colour)[entry.square]);
    }
  const uint8_t rights = history.castlingRights[history.ply];
  for (uint8_t right = 1; right <= 8; right = static_cast<uint8_t>(right << 1))
    if (rights & right) XorKey(key, CastlingKey(right));
  // Only the file of the en-passant square enters the key.
  const Square ep = history.enPassantSquare[history.ply];
  if (ep != kNoEnPassant) XorKey(key, keyTables.enPassantHashTable[FileOf(ep)]);
  // The side to move enters through the parity of the ply and not through position.sideToMove, so
  // SetSideToMove alone does not change the key.
  if (history.ply & 1) XorKey(key, keyTables.movedHash);
  return key;
}

// XOR undoes itself, so the offset stays valid while both keys receive the same changes. With 12
// from scratch and 10 running the offset is 6; after a change of 3 they are 15 and 9, and 15 XOR 6
// is again 9. Any later change made to only one of them shows up as a mismatch.
void MarkSetupComplete() {
  history.setupKeyOffset = KeyFromScratch();
  XorKey(history.setupKeyOffset, CurrentKey());
}

// The rights and the en-passant square must be stored first, because KeyFromScratch reads them
// from the history. The running key then equals the recomputed one, so the offset recorded at the
// end is zero. Setting the flag keeps a later PutPiece from granting all four rights again.
void SettlePosition(uint8_t rights, Square enPassant) {
  history.castlingRights[history.ply] = rights;
  history.enPassantSquare[history.ply] = enPassant;
  position.hashKeysIncludeCastling = true;
  CurrentKey() = KeyFromScratch();
  MarkSetupComplete();
}

// Reads the board, so the pieces must already stand on it. With all four rights wanted and h1
// empty, only kWhiteShort is dropped.
uint8_t CastlingRightsFromBoard(uint8_t wanted) {
  static const struct {
    uint8_t right;
    Square king, rook;
    int colour;
  } corners[4] = {{kWhiteShort, kE1, kH1, kWhite},
                  {kWhiteLong, kE1, kA1, kWhite},
                  {kBlackShort, kE8, kH8, kBlack},
                  {kBlackLong, kE8, kA8, kBlack}};
  uint8_t rights = 0;
  for (const auto& c : corners)
    if ((wanted & c.right) && position.board[c.king] == (kKing | c.colour) &&
        position.board[c.rook] == (kRook | c.colour))
      rights |= c.right;
  return rights;
}

// Stops at the first mismatch and describes only that one; `why` is left untouched when everything
// agrees. The walk over the cells gathers the totals, which are compared with the running values
// afterwards.
bool PositionIsConsistent(char* why, size_t size) {
  int counted[2] = {0, 0};
  uint64_t sums[2] = {0, 0};
  int16_t squareSums[2] = {0, 0};
  uint64_t bits = 0;
  uint64_t pieces[128] = {};
  for (int cell = 0; cell < kBoardCells; cell++) {
    // Cells 32 to 159 are eight rows of 16, and the file test narrows each row to its eight
    // squares. All other cells must hold kBorder, on which ray and pawn scans rely to stop.
    const bool playing = FileOf(static_cast<Square>(cell)) >= 1 &&
                         FileOf(static_cast<Square>(cell)) <= 8 && cell >= 32 && cell < 160;
    const Piece piece = position.board[cell];
    if (!playing) {
      if (piece != kBorder)
        return snprintf(why, size, "border cell %d holds %d", cell, piece), false;
      continue;
    }
    if (piece == kEmpty) continue;
    bits |= SquareBit(static_cast<Square>(cell));
    pieces[piece] |= SquareBit(static_cast<Square>(cell));
    if (piece >= kBorder || (piece & kKindBits) == 0)
      return snprintf(why, size, "square %d holds code %d", cell, piece), false;
    const int colour = piece & 1;
    // The index must lead to a live slot that names this same square and piece. The bound is
    // tested first, so that a leftover entry beyond the count is not taken for a match.
    const int i = position.pieceIndex[cell];
    if (i >= position.pieceCount[colour] || position.pieceList[colour][i].square != cell ||
        position.pieceList[colour][i].piece != piece)
      return snprintf(why, size, "list entry of square %d is wrong", cell), false;
    counted[colour]++;
    sums[colour] += pieceWeights.pieceValue[piece];
    squareSums[colour] =
        static_cast<int16_t>(squareSums[colour] + GetEvalTable(piece, colour)[cell]);
    if ((piece & kKing) && position.kingSquare[colour] != cell)
      return snprintf(why, size, "king square of colour %d is wrong", colour), false;
  }
  if (bits != position.occupied)
    return snprintf(why, size, "the occupied squares are wrong"), false;
  if (memcmp(pieces, position.pieceBits, sizeof pieces) != 0)
    return snprintf(why, size, "the squares of a piece code are wrong"), false;
  for (int colour = kBlack; colour <= kWhite; colour++) {
    // Each piece on the board has been matched to a slot of its own, so equal counts also prove
    // that the list holds no entry without a piece on the board.
    if (counted[colour] != position.pieceCount[colour])
      return snprintf(why, size, "colour %d: %d pieces on the board, list says %d", colour,
                      counted[colour], position.pieceCount[colour]),
             false;
    if (sums[colour] != position.material[colour])
      return snprintf(why, size, "colour %d: material %llu, running %llu", colour,
                      static_cast<unsigned long long>(sums[colour]),
                      static_cast<unsigned long long>(position.material[colour])),
             false;
  }
#ifdef TORVANE_CHECKS
  // The running sums also carry the castling bonuses and capture points of the moves
  // made since they were last recomputed; test builds keep those apart in pieceSquareDrift.
  for (int colour = kBlack; colour <= kWhite; colour++)
    if (static_cast<int16_t>(squareSums[colour] + position.pieceSquareDrift[colour]) !=
        position.pieceSquareSum[colour])
      return snprintf(why, size, "colour %d: piece-square sum %d + %d, running %d", colour,
                      squareSums[colour], position.pieceSquareDrift[colour],
                      position.pieceSquareSum[colour]),
             false;
#endif
  HashKey expected = KeyFromScratch();
  XorKey(expected, history.setupKeyOffset);
  if (!SameKey(expected, CurrentKey()))
    return snprintf(why, size, "key differs at ply %d", history.ply), false;
  return true;
}

// True when `to` lies on one of the four rays before or at the first occupied square.
static bool SlidesTo(const Square (&rays)[4][8], Square to) {
  // The target is compared before the blocker test, so the first occupied square can be reached
  // but nothing behind it: from a1 with a piece on a4, a4 passes and a5 fails. The blocker's
  // colour is left to the caller. A 0 ends each ray.
  for (int i = 0; i < 4; i++) {
    for (const Square* s = rays[i]; *s != 0; s++) {
      if (*s == to) return true;
      if (position.board[*s] != kEmpty) break;
    }
  }
  return false;
}

// The first square of each of the eight rays is a neighbour. A ray that is empty at the edge
// starts with 0, which cannot match because the caller has already refused border targets.
static bool IsNeighbour(Square from, Square to) {
  for (int i = 0; i < 4; i++)
    if (geometry.diagonalRays[from][i][0] == to || geometry.orthogonalRays[from][i][0] == to)
      return true;
  return false;
}

static bool IsKnightStep(Square from, Square to) {
  for (const Square* t = geometry.knightTargets[from]; *t != 0; t++)
    if (*t == to) return true;
  return false;
}

// Castling by the generator's rules, from the king's home square to its castling square.
// The generator knows from its check analysis that the king is not in check; here the
// attack test on the king's square says so.
static bool CanCastle(const Move& move, int side) {
  const Square home = side == kWhite ? kE1 : kE8;
  const int jump = move.flags == kShortCastling ? 2 : -2;
  if (move.from != home || move.to != home + jump) return false;
  // The rook itself is not looked for: a right still held is taken to mean that it stands on its
  // corner.
  return CastlingAllowed(side, move.flags) && !IsSquareAttacked(home, 1 - side);
}

bool IsPlayableMove(const Move& move) {
  const int side = position.sideToMove;
  const int enemy = 1 - side;
  // The range test must come first, since both squares index the board right below.
  if (move.from >= kSquareLimit || move.to >= kSquareLimit || move.from == move.to) return false;
  const Piece piece = position.board[move.from];
  const Piece target = position.board[move.to];
  if (!IsPieceOf(piece, side) || target == kBorder) return false;

  // The fields must describe what stands on the board.
  const bool promotes = move.flags & kPromotion;
  if (promotes) {
    const Piece kind = move.promotion & kKindBits;
    if ((move.promotion & 1) != side ||
        (kind != kQueen && kind != kKnight && kind != kRook && kind != kBishop))
      return false;
  } else if (move.promotion != 0) {
    return false;
  }
  const Piece enemyPawn = static_cast<Piece>(kPawn | enemy);
  Square takenSquare = move.to;
  // The flags are compared as a whole, so a combination not listed, such as a capturing double
  // push, is refused. An own piece on the target fails here too, as the square must be either
  // empty or held by the enemy.
  switch (move.flags) {
    case 0:
    case kDoublePush:
    case kShortCastling:
    case kLongCastling:
    case kPromotion:
      if (target != kEmpty || move.captured != 0) return false;
      break;
    case kCapture:
    case kCapture | kPromotion:
      if (!IsPieceOf(target, enemy) || (target & kKing) || move.captured != target) return false;
      break;
    case kCapture | kEnPassant:
      if (target != kEmpty || move.to != history.enPassantSquare[history.ply] ||
          move.captured != enemyPawn)
        return false;
      // The pawn taken stands one enemy push beyond the en-passant square: for White's e5 to d6,
      // Black's push from d6 leads to d5.
      takenSquare = geometry.pawnPushTargets[enemy][move.to].single;
      if (position.board[takenSquare] != enemyPawn) return false;
      break;
    default:
      return false;
  }

  // The piece must be able to make the move.
  const bool plainOrCapture = (move.flags & ~kCapture) == 0;
  if (piece & kPawn) {
    const int forward = side == kWhite ? 16 : -16;
    const int step = move.to - move.from;
    if (move.flags & (kShortCastling | kLongCastling)) return false;
    if ((RankOf(move.to) == (side == kWhite ? 8 : 1)) != promotes) return false;
    // A rank is 16 cells, so White captures with steps of 15 or 17 and Black with -15 or -17.
    // En-passant captures carry kCapture and are tested here as well.
    if (move.flags & kCapture) {
      if (step != forward + 1 && step != forward - 1) return false;
    } else if (move.flags & kDoublePush) {
      // Only the square passed over needs a test here; the landing square was already found empty
      // in the switch.
      if (RankOf(move.from) != (side == kWhite ? 2 : 7) || step != 2 * forward ||
          position.board[move.from + forward] != kEmpty)
        return false;
    } else if (step != forward) {
      return false;
    }
  } else if (piece & kKnight) {
    if (!plainOrCapture || !IsKnightStep(move.from, move.to)) return false;
  } else if (piece & kKing) {
    // Castling returns at once because CanCastle tests the attacks on the king's path itself.
    if (move.flags == kShortCastling || move.flags == kLongCastling) return CanCastle(move, side);
    if (!plainOrCapture || !IsNeighbour(move.from, move.to)) return false;
  } else {
    if (!plainOrCapture) return false;
    const bool diagonal =
        (piece & kDiagonalSlider) && SlidesTo(geometry.diagonalRays[move.from], move.to);
    const bool orthogonal =
        (piece & kOrthogonalSlider) && SlidesTo(geometry.orthogonalRays[move.from], move.to);
    if (!diagonal && !orthogonal) return false;
  }

  // The own king must not stand attacked afterwards: asked of the board as the move would
  // leave it, with the taken piece left out.
  uint64_t occupied = (position.occupied & ~SquareBit(move.from)) | SquareBit(move.to);
  // Only en passant gets here. With the white king on a5, pawns on b5 and c5 and a black rook on
  // h5, b5 takes c6 empties both squares and opens the rank to the king, which a test of b5 alone
  // would miss.
  if (takenSquare != move.to) occupied &= ~SquareBit(takenSquare);
  // A moving king is tested on its new square with the old one emptied, so it cannot hide behind
  // itself: stepping from e2 to e1 does not escape a rook on e8.
  const Square king = (piece & kKing) ? move.to : position.kingSquare[side];
  return !SquareAttackedAfter(king, enemy, occupied, SquareBit(takenSquare));
}
