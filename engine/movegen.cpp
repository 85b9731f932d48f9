// Legal move generation, capture generation and the legal-move existence test. Legality
// comes from the check and pin state of AnalyseChecks: pinned pieces keep to their pin
// line, the king steps only onto unattacked squares, and in check only evasions are made.
// The order of the moves follows the piece list and the direction tables; the search
// and the move parser depend on it.
#include "engine/movegen.h"

#include <cstdlib>
#include <cstring>

#include "engine/attacks.h"

TORVANE_PER_THREAD Generation generation{};

namespace {

// Where a generator puts its moves. Add hands over one move and returns true when the
// generator is to stop at once. The generators take the sink as a template parameter, so
// each answer is known where they are compiled: the list's generators carry no test.

// The moves of one generator call, assembled on the stack and copied out at the end. Kept
// local so that the compiler knows the stores into it touch no global state. It takes
// every move and never stops.
struct MoveBuffer {
  int count;
  Move moves[kMaxMoves];
  bool Add(Square from, Square to, Piece captured, Piece promotion, uint8_t flags) {
    moves[count++] = Move{from, to, captured, promotion, flags};
    return false;
  }
};

// The sink of the existence test: the first move answers the question, nothing is kept.
struct AnyMove {
  bool Add(Square, Square, Piece, Piece, uint8_t) { return true; }
};

// The sink of the quiet generator: a buffer that lets captures and promotions pass by.
struct QuietBuffer {
  MoveBuffer buffer;
  bool Add(Square from, Square to, Piece captured, Piece promotion, uint8_t flags) {
    if (flags & (kCapture | kPromotion)) return false;
    return buffer.Add(from, to, captured, promotion, flags);
  }
};

// The sink of the search for one move by its squares and promotion: stops when it comes.
struct OneMove {
  Square from;
  Square to;
  Piece promotion;
  Move found;
  bool Add(Square f, Square t, Piece captured, Piece p, uint8_t flags) {
    if (f != from || t != to || p != promotion) return false;
    found = Move{f, t, captured, p, flags};
    return true;
  }
};

// Most moves one piece can have (a queen in the centre); the piece loop stops short of
// the buffer's end, which only a set-up with more queens than chess allows can reach.
constexpr int kMostMovesOfOnePiece = 27;

// The piece a pawn of the mover promotes to, in the order the generators emit them.
constexpr Piece kPromotionKinds[4] = {kQueen, kKnight, kRook, kBishop};

inline bool IsEnemy(Piece p, int enemy) {
  return p != kEmpty && p < kBorder && (p & 1) == enemy;
}

// A direction is open to a piece when it is unpinned or moves along its pin line.
inline bool PinAllows(int16_t pin, int offset) {
  return pin == 0 || pin == offset || pin == -offset;
}

// A pawn stands on its promotion rank: rank 7 for white, rank 2 for black.
inline bool OnPromotionRank(Square square, int side) {
  return RankOf(square) == (side == kWhite ? 7 : 2);
}

// One pawn move onto `to`: the four promotions on the promotion rank, otherwise the plain
// push or capture. Then it tells promotionGenerated what was produced; the existence test
// stops at the sink's first move, before that, and so leaves the flag alone.
template <class Sink>
inline bool AddPawnMove(Sink& sink, Square from, Square to, Piece captured, int side) {
  if (OnPromotionRank(from, side)) {
    const uint8_t flags = captured ? (kPromotion | kCapture) : kPromotion;
    for (Piece kind : kPromotionKinds)
      if (sink.Add(from, to, captured, static_cast<Piece>(kind | side), flags)) return true;
    generation.promotionGenerated = 1;
    return false;
  }
  if (sink.Add(from, to, captured, 0, captured ? kCapture : 0)) return true;
  generation.promotionGenerated = 0;
  return false;
}

// An en-passant capture lifts two pawns off the king's rank at once, which the pin
// analysis cannot see: true when an enemy rook or queen would then face the king.
inline bool EnPassantExposesKing(Square from, Square captureSquare, int side) {
  const Square king = position.kingSquare[side];
  if (RankOf(king) != RankOf(from)) return false;
  const uint64_t occupied = position.occupied & ~(SquareBit(from) | SquareBit(captureSquare));
  const uint64_t sliders = OrthogonalSliders(1 - side);
  for (int i = 2; i < 4; i++)  // orthogonal directions +1 and -1
    if ((sliders >> FirstStop(king, kOrthogonalRays + i, occupied)) & 1) return true;
  return false;
}

// The en-passant capture of the pawn on `from` onto the current en-passant square, if the
// capture keeps the king covered. The pin test is the caller's.
template <class Sink>
inline bool AddEnPassant(Sink& sink, Square from, Square ep, int side) {
  const int enemy = 1 - side;
  if (EnPassantExposesKing(from, geometry.pawnPushTargets[enemy][ep].single, side)) return false;
  return sink.Add(from, ep, static_cast<Piece>(kPawn | enemy), 0, kEnPassant | kCapture);
}

// The pawn's captures allowed by its pin: en passant onto the en-passant square `ep`,
// otherwise of an enemy piece. A border cell is neither.
template <class Sink>
inline bool AddPawnCaptures(Sink& sink, Square from, int side, int16_t pin, Square ep) {
  const int enemy = 1 - side;
  for (int k = 0; k < 2; k++) {
    const int offset = pawnCaptureOffsets[side][k];
    if (!PinAllows(pin, offset)) continue;
    const Square to = static_cast<Square>(from + offset);
    if (to == ep) {
      if (AddEnPassant(sink, from, to, side)) return true;
    } else if (IsEnemy(position.board[to], enemy)) {
      if (AddPawnMove(sink, from, to, position.board[to], side)) return true;
    }
  }
  return false;
}

template <class Sink>
bool GeneratePawnMoves(Sink& sink, Square from, int side) {
  const int16_t pin = checks.pinDirection[from];
  // Step 1. Pushes, along the file only.
  if (PinAllows(pin, 16)) {
    const PawnPush& push = geometry.pawnPushTargets[side][from];
    if (position.board[push.single] == kEmpty) {
      if (AddPawnMove(sink, from, push.single, 0, side)) return true;
      if (push.twoStep != 0 && position.board[push.twoStep] == kEmpty &&
          sink.Add(from, push.twoStep, 0, 0, kDoublePush))
        return true;
    }
  }
  // Step 2. Captures.
  return AddPawnCaptures(sink, from, side, pin, history.enPassantSquare[history.ply]);
}

// The pawns of `side` with an enemy piece or the en-passant square `ep` to take, or on their
// promotion rank: all the others have nothing for the capture generator.
inline uint64_t BusyPawns(int side, uint64_t enemies, Square ep) {
  constexpr uint64_t kFileA = 0x0101010101010101;
  constexpr uint64_t kFileH = kFileA << 7;
  const uint64_t targets = enemies | (ep != kNoEnPassant ? SquareBit(ep) : 0);
  const uint64_t pawns = position.pieceBits[kPawn | side];
  // A capture towards the a-file never starts there, one towards the h-file never there.
  if (side == kWhite)
    return pawns & (((targets >> 7) & ~kFileA) | ((targets >> 9) & ~kFileH) | 0x00FF000000000000);
  return pawns & (((targets << 9) & ~kFileA) | ((targets << 7) & ~kFileH) | 0xFF00);
}

void GeneratePawnCaptures(MoveBuffer& b, Square from, int side, Square ep, uint64_t busyPawns) {
  const int16_t pin = checks.pinDirection[from];
  // Most pawns have nothing to take and stand short of promotion: settled at once, leaving
  // the flag as the push below would.
  if (!(busyPawns & SquareBit(from))) {
    if (PinAllows(pin, 16)) generation.promotionGenerated = 0;
    return;
  }
  // Step 1. Promotions by a push; every other push is no business of this generator.
  if (PinAllows(pin, 16)) {
    if (OnPromotionRank(from, side) &&
        position.board[geometry.pawnPushTargets[side][from].single] == kEmpty) {
      AddPawnMove(b, from, geometry.pawnPushTargets[side][from].single, 0, side);
    } else {
      generation.promotionGenerated = 0;
    }
  }
  // Step 2. Captures, as in GeneratePawnMoves.
  AddPawnCaptures(b, from, side, pin, ep);
}

template <class Sink>
bool GenerateKnightMoves(Sink& sink, Square from, int side) {
  if (checks.pinDirection[from] != 0) return false;
  const int enemy = 1 - side;
  for (int16_t offset : knightOffsets) {
    const Square to = static_cast<Square>(from + offset);
    const Piece p = position.board[to];
    if (p == kEmpty) {
      if (sink.Add(from, to, 0, 0, 0)) return true;
    } else if (IsEnemy(p, enemy)) {
      if (sink.Add(from, to, p, 0, kCapture)) return true;
    }
  }
  return false;
}

// Every step along the rays of one kind (diagonal or orthogonal) that the pin allows.
template <class Sink>
inline bool GenerateRayMoves(Sink& sink, Square from, int enemy, const int16_t* offsets) {
  const int16_t pin = checks.pinDirection[from];
  for (int i = 0; i < 4; i++) {
    const int offset = offsets[i];
    if (!PinAllows(pin, offset)) continue;
    for (Square to = static_cast<Square>(from + offset);; to = static_cast<Square>(to + offset)) {
      const Piece p = position.board[to];
      if (p == kEmpty) {
        if (sink.Add(from, to, 0, 0, 0)) return true;
      } else {
        if (IsEnemy(p, enemy) && sink.Add(from, to, p, 0, kCapture)) return true;
        break;
      }
    }
  }
  return false;
}

template <class Sink>
bool GenerateSliderMoves(Sink& sink, Square from, Piece piece, int side) {
  if ((piece & kDiagonalSlider) && GenerateRayMoves(sink, from, 1 - side, diagonalOffsets))
    return true;
  return (piece & kOrthogonalSlider) && GenerateRayMoves(sink, from, 1 - side, orthogonalOffsets);
}

// Captures only: the first piece along each allowed ray, when it is an enemy.
inline void GenerateRayCaptures(MoveBuffer& b, Square from, uint64_t enemies, int rays,
                                const int16_t* offsets) {
  const int16_t pin = checks.pinDirection[from];
  for (int i = 0; i < 4; i++) {
    // The unpinned test first, outside PinAllows: the compiler then keeps a loop for the
    // common unpinned slider without any pin test (1.4% fewer instructions in bench).
    if (pin != 0 && !PinAllows(pin, offsets[i])) continue;
    const int stop = FirstStop(from, rays + i);
    if ((enemies >> stop) & 1) {
      const Square s = SquareOfBit(stop);
      b.Add(from, s, position.board[s], 0, kCapture);
    }
  }
}

// Whether the king may step in `direction` onto `to`. The attack test sees the board
// without the king (`withoutKing`), so that a square behind it on a checking ray counts
// as attacked. Steps along a checking ray are
// ruled out at once: towards a slider onto an empty square, or away from it.
inline bool KingStepAllowed(Square to, int direction, bool capture, int enemy,
                            uint64_t withoutKing) {
  const int d0 = checks.checkers[0].direction;
  const int d1 = checks.checkers[1].direction;
  if (capture) {
    if (-direction == d0 || -direction == d1) return false;
  } else if (direction == d0 || direction == -d0 || direction == d1 || direction == -d1) {
    return false;
  }
  return !SquareAttackedAfter(to, enemy, withoutKing, 0);
}

// The king's directions: orthogonal ones first, then diagonal ones.
constexpr int16_t kKingOffsets[8] = {16, -16, 1, -1, 17, 15, -15, -17};

// The king's steps.
template <class Sink>
inline bool AddKingSteps(Sink& sink, Square king, int enemy) {
  const uint64_t withoutKing = position.occupied ^ SquareBit(king);
  for (int16_t offset : kKingOffsets) {
    const Square to = static_cast<Square>(king + offset);
    const Piece p = position.board[to];
    if (p == kEmpty) {
      if (KingStepAllowed(to, offset, false, enemy, withoutKing) && sink.Add(king, to, 0, 0, 0))
        return true;
    } else if (IsEnemy(p, enemy)) {
      if (KingStepAllowed(to, offset, true, enemy, withoutKing) &&
          sink.Add(king, to, p, 0, kCapture))
        return true;
    }
  }
  return false;
}

// Castling short, then long, out of check only; the rights guarantee king and rook on
// their squares. Out of check, the king's own square hides no attack on the squares it
// crosses and lands on, so these are tested with the king where it stands.
template <class Sink>
inline bool AddCastlings(Sink& sink, int side) {
  if (checks.checkCount != 0) return false;
  const Square home = side == kWhite ? kE1 : kE8;
  if (CastlingAllowed(side, kShortCastling) &&
      sink.Add(home, static_cast<Square>(home + 2), 0, 0, kShortCastling))
    return true;
  return CastlingAllowed(side, kLongCastling) &&
         sink.Add(home, static_cast<Square>(home - 2), 0, 0, kLongCastling);
}

// Steps, then castling.
template <class Sink>
bool GenerateKingMoves(Sink& sink, Square king, int side) {
  return AddKingSteps(sink, king, 1 - side) || AddCastlings(sink, side);
}

// One kind of ray: the offsets of its four directions and the sliders that move along it.
struct RayKind {
  const int16_t* offsets;
  int rays;
  Piece sliders;
};
constexpr RayKind kRayKinds[2] = {{diagonalOffsets, kDiagonalRays, kDiagonalSlider},
                                  {orthogonalOffsets, kOrthogonalRays, kOrthogonalSlider}};

// Moves onto `to` (capturing `captured`, or quiet when 0) by the own sliders that see it:
// the first piece along each ray from `to`, bishop or queen on a diagonal, then rook or
// queen on a line, when its pin lets it move along that ray. The ray leaving `to` in
// direction `skip` is left out (0 leaves none out).
template <class Sink>
inline bool AddSlidersOnto(Sink& sink, Square to, Piece captured, int skip, int side) {
  const uint8_t flags = captured ? kCapture : 0;
  for (const RayKind& kind : kRayKinds) {
    for (int i = 0; i < 4; i++) {
      if (kind.offsets[i] == skip) continue;
      const Square s = FirstOccupied(to, kind.rays + i);
      if ((position.board[s] & kind.sliders) && (position.board[s] & 1) == side &&
          PinAllows(checks.pinDirection[s], kind.offsets[i]) && sink.Add(s, to, captured, 0, flags))
        return true;
    }
  }
  return false;
}

// Captures of the single checker on `x` (ray offset `d` from the king, 0 for a knight or
// pawn) by pieces other than the king.
template <class Sink>
bool GenerateCheckerCaptures(Sink& sink, Square x, int d, int side) {
  const int enemy = 1 - side;
  const Piece victim = position.board[x];
  // Step 1. Pawns: the squares an enemy pawn on x would capture on are those ours attack x from.
  const Piece pawn = static_cast<Piece>(kPawn | side);
  for (int k = 0; k < 2; k++) {
    const Square from = geometry.pawnCaptureTargets[enemy][x][k];
    if (from == 0 || (d != 0 && from == x - d)) continue;
    if (position.board[from] == pawn && PinAllows(checks.pinDirection[from], x - from) &&
        AddPawnMove(sink, from, x, victim, side))
      return true;
  }
  // Step 2. En passant of a checking pawn that has just made its double step.
  const Square ep = history.enPassantSquare[history.ply];
  if (ep == (side == kWhite ? x + 16 : x - 16)) {
    const Square besides[2] = {static_cast<Square>(x + 1), static_cast<Square>(x - 1)};
    for (Square from : besides)
      if (position.board[from] == pawn && PinAllows(checks.pinDirection[from], ep - from) &&
          sink.Add(from, ep, victim, 0, kEnPassant | kCapture))
        return true;
  }
  // Step 3. Knights.
  const Piece knight = static_cast<Piece>(kKnight | side);
  for (int16_t offset : knightOffsets) {
    const Square from = static_cast<Square>(x + offset);
    if (position.board[from] == knight && checks.pinDirection[from] == 0 &&
        sink.Add(from, x, victim, 0, kCapture))
      return true;
  }
  // Step 4. Sliders, looking outwards from x; the ray back to the king holds none.
  return AddSlidersOnto(sink, x, victim, -d, side);
}

// The pawn that could step onto the empty square `to`, if any: one square behind it, or
// two when the square behind is empty and on the third rank (sixth for black).
inline Square BlockingPawn(Square to, int side, bool& doublePush) {
  const int back = side == kWhite ? -16 : 16;
  const Square b1 = static_cast<Square>(to + back);
  const Piece pawn = static_cast<Piece>(kPawn | side);
  doublePush = false;
  Square from = b1;
  if (position.board[b1] == kEmpty) {
    if (RankOf(b1) != (side == kWhite ? 3 : 6)) return 0;
    from = static_cast<Square>(b1 + back);
    doublePush = true;
  }
  if (position.board[from] != pawn) return 0;
  return PinAllows(checks.pinDirection[from], 16) ? from : 0;
}

// Moves of pieces other than the king onto the empty square `to` between king and checker.
template <class Sink>
bool GenerateBlocks(Sink& sink, Square to, int side) {
  // Step 1. A pawn push.
  bool doublePush;
  const Square pawnFrom = BlockingPawn(to, side, doublePush);
  if (pawnFrom != 0) {
    if (doublePush ? sink.Add(pawnFrom, to, 0, 0, kDoublePush)
                   : AddPawnMove(sink, pawnFrom, to, 0, side))
      return true;
  }
  // Step 2. Knights.
  const Piece knight = static_cast<Piece>(kKnight | side);
  for (int16_t offset : knightOffsets) {
    const Square from = static_cast<Square>(to + offset);
    if (position.board[from] == knight && checks.pinDirection[from] == 0 &&
        sink.Add(from, to, 0, 0, 0))
      return true;
  }
  // Step 3. Sliders.
  return AddSlidersOnto(sink, to, 0, 0, side);
}

// The answers to a single check other than king moves: captures of the checker, then
// blocks on the squares between king and a sliding checker, nearest first.
template <class Sink>
bool GenerateCheckerEvasions(Sink& sink, Square king, int side) {
  const Square x = checks.checkers[0].square;
  const int d = checks.checkers[0].direction;
  if (GenerateCheckerCaptures(sink, x, d, side)) return true;
  if (d != 0)
    for (Square s = static_cast<Square>(king + d); s != x; s = static_cast<Square>(s + d))
      if (GenerateBlocks(sink, s, side)) return true;
  return false;
}

// The evasions of a check: king moves, then (single check only) the other answers.
void GenerateEvasions(MoveBuffer& b, int side) {
  const Square king = position.kingSquare[side];
  GenerateKingMoves(b, king, side);
  if (checks.checkCount == 1) GenerateCheckerEvasions(b, king, side);
}

// The moves of one piece of the side to move, out of check.
template <class Sink>
inline bool GeneratePieceMoves(Sink& sink, const PieceEntry& entry, int side) {
  const Piece piece = entry.piece;
  if (piece & kPawn) return GeneratePawnMoves(sink, entry.square, side);
  if (piece & kKnight) return GenerateKnightMoves(sink, entry.square, side);
  if (piece & kKing) return GenerateKingMoves(sink, entry.square, side);
  return GenerateSliderMoves(sink, entry.square, piece, side);
}

// Hands the buffer out: nothing is allocated for an empty list.
void HandOut(const MoveBuffer& b, Move** list, int* count) {
  if (b.count > 0) {
    // One move more in front holds the length, which tells FreeMoveList the block's size.
    Move* block = static_cast<Move*>(TakeBlock(static_cast<size_t>(b.count) + 1));
    block[0].from = static_cast<Square>(b.count);
    Move* moves = block + 1;
    memcpy(moves, b.moves, static_cast<size_t>(b.count) * sizeof(Move));
    *list = moves;
    counters.allocatedMoveLists++;
  }
  *count = b.count;
  counters.generatorCalls++;
  counters.generatedMoves += static_cast<uint64_t>(b.count);
}

}  // namespace

void GenerateMoves(Move** list, int* count) {
  MoveBuffer b;
  b.count = 0;
  const int side = position.sideToMove;
  // The flag describes this list only: left over from another position, it would let
  // the search extend nodes that have no promotion, without end under a fixed depth.
  generation.promotionGenerated = 0;
  AnalyseChecks();
  if (checks.checkCount == 0) {
    const int n = position.pieceCount[side];
    for (int i = 0; i < n && b.count <= kMaxMoves - kMostMovesOfOnePiece; i++)
      GeneratePieceMoves(b, position.pieceList[side][i], side);
  } else if (checks.checkCount <= 2) {
    GenerateEvasions(b, side);
  }
  // More than two checkers only arise from an impossible set-up: no moves.
  HandOut(b, list, count);
}

void GenerateCaptures(Move** list, int* count) {
  MoveBuffer b;
  b.count = 0;
  const int side = position.sideToMove;
  const int enemy = 1 - side;
  if (checks.checkCount == 0) {
    const Square ep = history.enPassantSquare[history.ply];
    const uint64_t enemies = PiecesOf(enemy);
    const uint64_t busyPawns = BusyPawns(side, enemies, ep);
    const int n = position.pieceCount[side];
    for (int i = 0; i < n; i++) {
      const PieceEntry entry = position.pieceList[side][i];
      const Square from = entry.square;
      const Piece piece = entry.piece;
      if (piece & kPawn) {
        GeneratePawnCaptures(b, from, side, ep, busyPawns);
      } else if (piece & kKnight) {
        if (checks.pinDirection[from] != 0 || !(masks.knightMasks[from] & enemies)) continue;
        for (int16_t offset : knightOffsets) {
          const Square to = static_cast<Square>(from + offset);
          if (IsEnemy(position.board[to], enemy)) b.Add(from, to, position.board[to], 0, kCapture);
        }
      } else if (piece & kKing) {
        if (!(masks.kingMasks[from] & enemies)) continue;
        const uint64_t withoutKing = position.occupied ^ SquareBit(from);
        for (int16_t offset : kKingOffsets) {
          const Square to = static_cast<Square>(from + offset);
          if (IsEnemy(position.board[to], enemy) &&
              KingStepAllowed(to, offset, true, enemy, withoutKing))
            b.Add(from, to, position.board[to], 0, kCapture);
        }
      } else {
        if (piece & kDiagonalSlider)
          GenerateRayCaptures(b, from, enemies, kDiagonalRays, diagonalOffsets);
        if (piece & kOrthogonalSlider)
          GenerateRayCaptures(b, from, enemies, kOrthogonalRays, orthogonalOffsets);
      }
    }
  } else if (checks.checkCount <= 2) {
    GenerateEvasions(b, side);
  }
  HandOut(b, list, count);
}

void GenerateQuiets(Move** list, int* count) {
  QuietBuffer q;
  q.buffer.count = 0;
  const int side = position.sideToMove;
  if (checks.checkCount == 0) {
    const int n = position.pieceCount[side];
    for (int i = 0; i < n && q.buffer.count <= kMaxMoves - kMostMovesOfOnePiece; i++)
      GeneratePieceMoves(q, position.pieceList[side][i], side);
  }
  HandOut(q.buffer, list, count);
}

bool FindLegalMove(Square from, Square to, Piece promotion, Move* move) {
  const int side = position.sideToMove;
  if (from >= kBoardCells || !IsPieceOf(position.board[from], side)) return false;
  // Only the moves of the piece on `from` are generated, by the generators' own rules.
  OneMove sink{from, to, promotion, Move{}};
  const Square king = position.kingSquare[side];
  bool found = false;
  if (checks.checkCount == 0)
    found = GeneratePieceMoves(sink, PieceEntry{from, position.board[from]}, side);
  else if (from == king && checks.checkCount <= 2)
    found = GenerateKingMoves(sink, king, side);
  else if (checks.checkCount == 1)
    found = GenerateCheckerEvasions(sink, king, side);
  if (found) *move = sink.found;
  return found;
}

static_assert(sizeof(Move) == 8, "a move list is counted in 8-byte words");
static_assert(kMaxMoves + 1 <= kRecycledWords, "the longest list with its length is recycled");

void FreeMoveList(Move* list) {
  GiveBackBlock(list - 1, static_cast<size_t>(list[-1].from) + 1);
  counters.allocatedMoveLists--;
}

int NoLegalMove() {
  const int side = position.sideToMove;
  const Square king = position.kingSquare[side];
  AnyMove any;
  // Step 1. Check and pin analysis.
  AnalyseChecks();
  // Step 2. Not in check: the first piece with any move answers. The king's steps each need an
  // attack test, so it is asked last.
  if (checks.checkCount == 0) {
    // Most often an unpinned pawn with the square ahead free answers at once.
    const uint64_t pawns = position.pieceBits[kPawn | side] & ~checks.pinnedBits;
    if ((side == kWhite ? pawns << 8 : pawns >> 8) & ~position.occupied) return 0;
    const int n = position.pieceCount[side];
    for (int i = 0; i < n; i++) {
      const PieceEntry& entry = position.pieceList[side][i];
      if (!(entry.piece & kKing) && GeneratePieceMoves(any, entry, side)) return 0;
    }
    return GenerateKingMoves(any, king, side) ? 0 : 1;
  }
  // Step 3. Single check: capturing the checker or blocking needs no attack test, a king step
  // one each, so the king comes last.
  if (checks.checkCount == 1 && GenerateCheckerEvasions(any, king, side)) return 0;
  // Step 4. King moves; more than two checkers only in an impossible set-up.
  if (checks.checkCount <= 2 && GenerateKingMoves(any, king, side)) return 0;
  return 1;
}
