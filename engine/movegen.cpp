// Legal move generation, capture generation and the legal-move existence test. Legality
// comes from the check and pin state of AnalyseChecks: pinned pieces keep to their pin
// line, the king steps only onto unattacked squares, and in check only evasions are made.
// The order of the moves follows the piece list and the direction tables; the search
// and the move parser depend on it.
#include "engine/movegen.h"

#include <cstdlib>
#include <cstring>

#include "engine/attacks.h"

int promotionGenerated;

namespace {

// The moves of one generator call, assembled on the stack and copied out at the end.
// Kept local so that the compiler knows the stores into it touch no global state.
struct MoveBuffer {
  int count;
  Move moves[kMaxMoves];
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

inline void Add(MoveBuffer& b, Square from, Square to, Piece captured, Piece promotion,
                uint8_t flags) {
  b.moves[b.count++] = Move{from, to, captured, promotion, flags};
}

// One pawn move onto `to`: the four promotions on the promotion rank, otherwise the plain
// push or capture. Either way it tells promotionGenerated what was produced.
inline void AddPawnMove(MoveBuffer& b, Square from, Square to, Piece captured, int side) {
  if (OnPromotionRank(from, side)) {
    const uint8_t flags = captured ? (kPromotion | kCapture) : kPromotion;
    for (Piece kind : kPromotionKinds)
      Add(b, from, to, captured, static_cast<Piece>(kind | side), flags);
    promotionGenerated = 1;
  } else {
    Add(b, from, to, captured, 0, captured ? kCapture : 0);
    promotionGenerated = 0;
  }
}

// An en-passant capture lifts two pawns off the king's rank at once, which the pin
// analysis cannot see: true when an enemy rook or queen would then face the king.
inline bool EnPassantExposesKing(Square from, Square captureSquare, int side) {
  const Square king = kingSquare[side];
  if (RankOf(king) != RankOf(from)) return false;
  const Piece mover = board[from];
  const Piece victim = board[captureSquare];
  board[from] = kEmpty;
  board[captureSquare] = kEmpty;
  bool exposed = false;
  for (int i = 2; i < 4; i++) {  // orthogonal directions +1 and -1
    const Square s = FirstOccupied(orthogonalRays[king][i]);
    if (s != 0 && (board[s] & kOrthogonalSlider) && (board[s] & 1) != side) exposed = true;
  }
  board[from] = mover;
  board[captureSquare] = victim;
  return exposed;
}

// The en-passant capture of the pawn on `from` onto the current en-passant square, if the
// capture keeps the king covered. The pin test is the caller's.
inline void AddEnPassant(MoveBuffer& b, Square from, Square ep, int side) {
  const int enemy = 1 - side;
  if (EnPassantExposesKing(from, pawnPushTargets[enemy][ep].single, side)) return;
  Add(b, from, ep, static_cast<Piece>(kPawn | enemy), 0, kEnPassant | kCapture);
}

// The pawn's captures allowed by its pin, +17 then +15 for white, -15 then -17 for
// black: en passant onto the current en-passant square, otherwise of an enemy piece.
inline void AddPawnCaptures(MoveBuffer& b, Square from, int side, int16_t pin) {
  const int enemy = 1 - side;
  const Square ep = history.enPassantSquare[history.ply];
  for (int k = 0; k < 2; k++) {
    const Square to = pawnCaptureTargets[side][from][k];
    if (to == 0 || !PinAllows(pin, to - from)) continue;
    if (to == ep)
      AddEnPassant(b, from, to, side);
    else if (IsEnemy(board[to], enemy))
      AddPawnMove(b, from, to, board[to], side);
  }
}

void GeneratePawnMoves(MoveBuffer& b, Square from, int side) {
  const int16_t pin = pinDirection[from];
  // 1. Pushes, along the file only.
  if (pin == 0 || pin == 16 || pin == -16) {
    const PawnPush& push = pawnPushTargets[side][from];
    if (board[push.single] == kEmpty) {
      AddPawnMove(b, from, push.single, 0, side);
      if (push.twoStep != 0 && board[push.twoStep] == kEmpty)
        Add(b, from, push.twoStep, 0, 0, kDoublePush);
    }
  }
  // 2. Captures.
  AddPawnCaptures(b, from, side, pin);
}

void GeneratePawnCaptures(MoveBuffer& b, Square from, int side) {
  const int16_t pin = pinDirection[from];
  // 1. Promotions by a push; every other push is no business of this generator.
  if (pin == 0 || pin == 16 || pin == -16) {
    const Square to = pawnPushTargets[side][from].single;
    if (board[to] == kEmpty && OnPromotionRank(from, side)) {
      AddPawnMove(b, from, to, 0, side);
    } else {
      promotionGenerated = 0;
    }
  }
  // 2. Captures, as in GeneratePawnMoves.
  AddPawnCaptures(b, from, side, pin);
}

void GenerateKnightMoves(MoveBuffer& b, Square from, int side) {
  if (pinDirection[from] != 0) return;
  const int enemy = 1 - side;
  for (const Square* t = knightTargets[from]; *t != 0; t++) {
    const Piece p = board[*t];
    if (p == kEmpty)
      Add(b, from, *t, 0, 0, 0);
    else if (IsEnemy(p, enemy))
      Add(b, from, *t, p, 0, kCapture);
  }
}

// Every step along the rays of one kind (diagonal or orthogonal) that the pin allows.
inline void GenerateRayMoves(MoveBuffer& b, Square from, int enemy, const Square (*rays)[8],
                             const int16_t* offsets) {
  const int16_t pin = pinDirection[from];
  for (int i = 0; i < 4; i++) {
    if (!PinAllows(pin, offsets[i])) continue;
    for (const Square* r = rays[i]; *r != 0; r++) {
      const Piece p = board[*r];
      if (p == kEmpty) {
        Add(b, from, *r, 0, 0, 0);
      } else {
        if (IsEnemy(p, enemy)) Add(b, from, *r, p, 0, kCapture);
        break;
      }
    }
  }
}

void GenerateSliderMoves(MoveBuffer& b, Square from, Piece piece, int side) {
  if (piece & kDiagonalSlider)
    GenerateRayMoves(b, from, 1 - side, diagonalRays[from], diagonalOffsets);
  if (piece & kOrthogonalSlider)
    GenerateRayMoves(b, from, 1 - side, orthogonalRays[from], orthogonalOffsets);
}

// Captures only: the first piece along each allowed ray, when it is an enemy.
inline void GenerateRayCaptures(MoveBuffer& b, Square from, int enemy, const Square (*rays)[8],
                                const int16_t* offsets) {
  const int16_t pin = pinDirection[from];
  for (int i = 0; i < 4; i++) {
    if (!PinAllows(pin, offsets[i])) continue;
    const Square s = FirstOccupied(rays[i]);
    if (s != 0 && IsEnemy(board[s], enemy)) Add(b, from, s, board[s], 0, kCapture);
  }
}

// Whether the king may step in `direction` onto `to`; the king is off the board, so a
// square behind it on a checking ray counts as attacked. Steps along a checking ray are
// ruled out at once: towards a slider onto an empty square, or away from it.
inline bool KingStepAllowed(Square to, int direction, bool capture, int enemy) {
  const int d0 = checkers[0].direction;
  const int d1 = checkers[1].direction;
  if (capture) {
    if (-direction == d0 || -direction == d1) return false;
  } else if (direction == d0 || direction == -d0 || direction == d1 || direction == -d1) {
    return false;
  }
  return !IsSquareAttacked(to, enemy);
}

// The neighbour of the king in direction index i of one ray table; 0 at the edge.
struct KingStep {
  const Square (*rays)[8];
  const int16_t* offsets;
};

void GenerateKingMoves(MoveBuffer& b, Square king, int side) {
  const int enemy = 1 - side;
  // 1. The king leaves the board while its destinations are tested.
  board[king] = kEmpty;
  // 2. Orthogonal steps, then diagonal ones.
  const KingStep steps[2] = {{orthogonalRays[king], orthogonalOffsets},
                             {diagonalRays[king], diagonalOffsets}};
  for (const KingStep& step : steps) {
    for (int i = 0; i < 4; i++) {
      const Square to = step.rays[i][0];
      if (to == 0) continue;
      const Piece p = board[to];
      if (p == kEmpty) {
        if (KingStepAllowed(to, step.offsets[i], false, enemy)) Add(b, king, to, 0, 0, 0);
      } else if (IsEnemy(p, enemy)) {
        if (KingStepAllowed(to, step.offsets[i], true, enemy)) Add(b, king, to, p, 0, kCapture);
      }
    }
  }
  // 3. Castling; the rights guarantee king and rook on their squares.
  if (checkCount == 0) {
    const Square home = side == kWhite ? kE1 : kE8;
    if (CastlingAllowed(side, kShortCastling))
      Add(b, home, static_cast<Square>(home + 2), 0, 0, kShortCastling);
    if (CastlingAllowed(side, kLongCastling))
      Add(b, home, static_cast<Square>(home - 2), 0, 0, kLongCastling);
  }
  // 4.
  board[king] = static_cast<Piece>(kKing | side);
}

// Captures of the single checker on `x` (ray offset `d` from the king, 0 for a knight or
// pawn) by pieces other than the king.
void GenerateCheckerCaptures(MoveBuffer& b, Square x, int d, int side) {
  const int enemy = 1 - side;
  const Piece victim = board[x];
  // 1. Pawns: the squares an enemy pawn on x would capture on are those ours attack x from.
  const Piece pawn = static_cast<Piece>(kPawn | side);
  for (int k = 0; k < 2; k++) {
    const Square from = pawnCaptureTargets[enemy][x][k];
    if (from == 0 || (d != 0 && from == x - d)) continue;
    if (board[from] == pawn && PinAllows(pinDirection[from], x - from))
      AddPawnMove(b, from, x, victim, side);
  }
  // 2. En passant of a checking pawn that has just made its double step.
  const Square ep = history.enPassantSquare[history.ply];
  if (ep == (side == kWhite ? x + 16 : x - 16)) {
    const Square besides[2] = {static_cast<Square>(x + 1), static_cast<Square>(x - 1)};
    for (Square from : besides)
      if (board[from] == pawn && PinAllows(pinDirection[from], ep - from))
        Add(b, from, ep, victim, 0, kEnPassant | kCapture);
  }
  // 3. Knights.
  const Piece knight = static_cast<Piece>(kKnight | side);
  for (const Square* t = knightTargets[x]; *t != 0; t++)
    if (board[*t] == knight && pinDirection[*t] == 0) Add(b, *t, x, victim, 0, kCapture);
  // 4.-5. Sliders, looking outwards from x; the ray back to the king holds none.
  for (int i = 0; i < 4; i++) {
    if (diagonalOffsets[i] == -d) continue;
    const Square s = FirstOccupied(diagonalRays[x][i]);
    if (s != 0 && (board[s] & kDiagonalSlider) && (board[s] & 1) == side &&
        PinAllows(pinDirection[s], diagonalOffsets[i]))
      Add(b, s, x, victim, 0, kCapture);
  }
  for (int i = 0; i < 4; i++) {
    if (orthogonalOffsets[i] == -d) continue;
    const Square s = FirstOccupied(orthogonalRays[x][i]);
    if (s != 0 && (board[s] & kOrthogonalSlider) && (board[s] & 1) == side &&
        PinAllows(pinDirection[s], orthogonalOffsets[i]))
      Add(b, s, x, victim, 0, kCapture);
  }
}

// The pawn that could step onto the empty square `to`, if any: one square behind it, or
// two when the square behind is empty and on the third rank (sixth for black).
inline Square BlockingPawn(Square to, int side, bool& doublePush) {
  const int back = side == kWhite ? -16 : 16;
  const Square b1 = static_cast<Square>(to + back);
  const Piece pawn = static_cast<Piece>(kPawn | side);
  doublePush = false;
  Square from = b1;
  if (board[b1] == kEmpty) {
    if (RankOf(b1) != (side == kWhite ? 3 : 6)) return 0;
    from = static_cast<Square>(b1 + back);
    doublePush = true;
  }
  if (board[from] != pawn) return 0;
  const int16_t pin = pinDirection[from];
  return (pin == 0 || pin == 16 || pin == -16) ? from : 0;
}

// Moves of pieces other than the king onto the empty square `to` between king and checker.
void GenerateBlocks(MoveBuffer& b, Square to, int side) {
  // 1. A pawn push.
  bool doublePush;
  const Square pawnFrom = BlockingPawn(to, side, doublePush);
  if (pawnFrom != 0) {
    if (doublePush)
      Add(b, pawnFrom, to, 0, 0, kDoublePush);
    else
      AddPawnMove(b, pawnFrom, to, 0, side);
  }
  // 2. Knights.
  const Piece knight = static_cast<Piece>(kKnight | side);
  for (const Square* t = knightTargets[to]; *t != 0; t++)
    if (board[*t] == knight && pinDirection[*t] == 0) Add(b, *t, to, 0, 0, 0);
  // 3.-4. Sliders.
  for (int i = 0; i < 4; i++) {
    const Square s = FirstOccupied(diagonalRays[to][i]);
    if (s != 0 && (board[s] & kDiagonalSlider) && (board[s] & 1) == side &&
        PinAllows(pinDirection[s], diagonalOffsets[i]))
      Add(b, s, to, 0, 0, 0);
  }
  for (int i = 0; i < 4; i++) {
    const Square s = FirstOccupied(orthogonalRays[to][i]);
    if (s != 0 && (board[s] & kOrthogonalSlider) && (board[s] & 1) == side &&
        PinAllows(pinDirection[s], orthogonalOffsets[i]))
      Add(b, s, to, 0, 0, 0);
  }
}

// The evasions of a check: king moves, then (single check only) captures of the checker,
// then blocks on the squares between king and a sliding checker, nearest first.
void GenerateEvasions(MoveBuffer& b, int side) {
  const Square king = kingSquare[side];
  GenerateKingMoves(b, king, side);
  if (checkCount != 1) return;
  const Square x = checkers[0].square;
  const int d = checkers[0].direction;
  GenerateCheckerCaptures(b, x, d, side);
  if (d != 0)
    for (Square s = static_cast<Square>(king + d); s != x; s = static_cast<Square>(s + d))
      GenerateBlocks(b, s, side);
}

// Hands the buffer out: nothing is allocated for an empty list.
void HandOut(const MoveBuffer& b, Move** list, int* count) {
  if (b.count > 0) {
    Move* moves = static_cast<Move*>(AllocateOrDie(static_cast<size_t>(b.count) * sizeof(Move)));
    memcpy(moves, b.moves, static_cast<size_t>(b.count) * sizeof(Move));
    *list = moves;
    allocatedMoveLists++;
  }
  *count = b.count;
  generatorCalls++;
  generatedMoves += static_cast<uint64_t>(b.count);
}

}  // namespace

void GenerateMoves(Move** list, int* count) {
  MoveBuffer b;
  b.count = 0;
  const int side = sideToMove;
  // The flag describes this list only: left over from another position, it would let
  // the search extend nodes that have no promotion, without end under a fixed depth.
  promotionGenerated = 0;
  AnalyseChecks();
  if (checkCount == 0) {
    const int n = pieceCount[side];
    for (int i = 0; i < n && b.count <= kMaxMoves - kMostMovesOfOnePiece; i++) {
      const PieceEntry entry = pieceList[side][i];
      const Piece piece = entry.piece;
      if (piece & kPawn)
        GeneratePawnMoves(b, entry.square, side);
      else if (piece & kKnight)
        GenerateKnightMoves(b, entry.square, side);
      else if (piece & kKing)
        GenerateKingMoves(b, entry.square, side);
      else
        GenerateSliderMoves(b, entry.square, piece, side);
    }
  } else if (checkCount <= 2) {
    GenerateEvasions(b, side);
  }
  // More than two checkers only arise from an impossible set-up: no moves.
  HandOut(b, list, count);
}

void GenerateCaptures(Move** list, int* count) {
  MoveBuffer b;
  b.count = 0;
  const int side = sideToMove;
  const int enemy = 1 - side;
  if (checkCount == 0) {
    const int n = pieceCount[side];
    for (int i = 0; i < n; i++) {
      const PieceEntry entry = pieceList[side][i];
      const Square from = entry.square;
      const Piece piece = entry.piece;
      if (piece & kPawn) {
        GeneratePawnCaptures(b, from, side);
      } else if (piece & kKnight) {
        if (pinDirection[from] != 0) continue;
        for (const Square* t = knightTargets[from]; *t != 0; t++)
          if (IsEnemy(board[*t], enemy)) Add(b, from, *t, board[*t], 0, kCapture);
      } else if (piece & kKing) {
        board[from] = kEmpty;
        const KingStep steps[2] = {{orthogonalRays[from], orthogonalOffsets},
                                   {diagonalRays[from], diagonalOffsets}};
        for (const KingStep& step : steps)
          for (int k = 0; k < 4; k++) {
            const Square to = step.rays[k][0];
            if (to != 0 && IsEnemy(board[to], enemy) &&
                KingStepAllowed(to, step.offsets[k], true, enemy))
              Add(b, from, to, board[to], 0, kCapture);
          }
        board[from] = piece;
      } else {
        if (piece & kDiagonalSlider)
          GenerateRayCaptures(b, from, enemy, diagonalRays[from], diagonalOffsets);
        if (piece & kOrthogonalSlider)
          GenerateRayCaptures(b, from, enemy, orthogonalRays[from], orthogonalOffsets);
      }
    }
  } else if (checkCount <= 2) {
    GenerateEvasions(b, side);
  }
  HandOut(b, list, count);
}

bool CastlingAllowed(int side, uint8_t wing) {
  const bool isShort = wing == kShortCastling;
  const uint8_t right =
      side == kWhite ? (isShort ? kWhiteShort : kWhiteLong) : (isShort ? kBlackShort : kBlackLong);
  if (!(history.castlingRights[history.ply] & right)) return false;
  // The king goes two files towards the rook; long castling also needs the knight's file.
  const Square home = side == kWhite ? kE1 : kE8;
  const int step = isShort ? 1 : -1;
  const Square crossed = static_cast<Square>(home + step);
  const Square landing = static_cast<Square>(home + 2 * step);
  if (board[crossed] != kEmpty || board[landing] != kEmpty) return false;
  if (!isShort && board[home - 3] != kEmpty) return false;
  const int enemy = 1 - side;
  return !IsSquareAttacked(crossed, enemy) && !IsSquareAttacked(landing, enemy);
}

void FreeMoveList(Move* list) {
  free(list);
  allocatedMoveLists--;
}

namespace {

// True when the king has a legal step or castling move; the rules of GenerateKingMoves.
int KingCanMove(Square king) {
  const int side = sideToMove;
  const int enemy = 1 - side;
  // 1.
  board[king] = kEmpty;
  int found = 0;
  // 2.-3. Orthogonal neighbours, then diagonal ones.
  const KingStep steps[2] = {{orthogonalRays[king], orthogonalOffsets},
                             {diagonalRays[king], diagonalOffsets}};
  for (int s = 0; s < 2 && !found; s++) {
    for (int i = 0; i < 4; i++) {
      const Square to = steps[s].rays[i][0];
      if (to == 0) continue;
      const Piece p = board[to];
      if ((p == kEmpty && KingStepAllowed(to, steps[s].offsets[i], false, enemy)) ||
          (IsEnemy(p, enemy) && KingStepAllowed(to, steps[s].offsets[i], true, enemy))) {
        found = 1;
        break;
      }
    }
  }
  // 4. Castling.
  if (!found && checkCount == 0 &&
      (CastlingAllowed(side, kShortCastling) || CastlingAllowed(side, kLongCastling)))
    found = 1;
  // 5.
  board[king] = static_cast<Piece>(kKing | side);
  return found;
}

// Whether the pawn on `from` has any move: a push, an en-passant capture that keeps the
// king covered, or a capture.
bool PawnCanMove(Square from, int side) {
  const int16_t pin = pinDirection[from];
  if ((pin == 0 || pin == 16 || pin == -16) && board[pawnPushTargets[side][from].single] == kEmpty)
    return true;
  const int enemy = 1 - side;
  const Square ep = history.enPassantSquare[history.ply];
  for (int k = 0; k < 2; k++) {
    const Square to = pawnCaptureTargets[side][from][k];
    if (to == 0 || !PinAllows(pin, to - from)) continue;
    if (to == ep) {
      if (!EnPassantExposesKing(from, pawnPushTargets[enemy][ep].single, side)) return true;
    } else if (IsEnemy(board[to], enemy)) {
      return true;
    }
  }
  return false;
}

// Whether the first square of some ray the pin allows is empty or an enemy's.
bool RaysOpen(const Square (*rays)[8], const int16_t* offsets, int16_t pin, int enemy) {
  for (int i = 0; i < 4; i++) {
    if (!PinAllows(pin, offsets[i])) continue;
    const Square to = rays[i][0];
    if (to != 0 && (board[to] == kEmpty || IsEnemy(board[to], enemy))) return true;
  }
  return false;
}

// Whether some own piece other than the king can capture the checker on `x` (offset `d`).
bool CheckerCanBeTaken(Square x, int d, int side) {
  const int enemy = 1 - side;
  const Piece pawn = static_cast<Piece>(kPawn | side);
  for (int k = 0; k < 2; k++) {
    const Square from = pawnCaptureTargets[enemy][x][k];
    if (from == 0 || (d != 0 && from == x - d)) continue;
    if (board[from] == pawn && PinAllows(pinDirection[from], x - from)) return true;
  }
  const Square ep = history.enPassantSquare[history.ply];
  if (ep == (side == kWhite ? x + 16 : x - 16)) {
    const Square besides[2] = {static_cast<Square>(x + 1), static_cast<Square>(x - 1)};
    for (Square from : besides)
      if (board[from] == pawn && PinAllows(pinDirection[from], ep - from)) return true;
  }
  const Piece knight = static_cast<Piece>(kKnight | side);
  for (const Square* t = knightTargets[x]; *t != 0; t++)
    if (board[*t] == knight && pinDirection[*t] == 0) return true;
  for (int i = 0; i < 4; i++) {
    if (diagonalOffsets[i] == -d) continue;
    const Square s = FirstOccupied(diagonalRays[x][i]);
    if (s != 0 && (board[s] & kDiagonalSlider) && (board[s] & 1) == side &&
        PinAllows(pinDirection[s], diagonalOffsets[i]))
      return true;
  }
  for (int i = 0; i < 4; i++) {
    if (orthogonalOffsets[i] == -d) continue;
    const Square s = FirstOccupied(orthogonalRays[x][i]);
    if (s != 0 && (board[s] & kOrthogonalSlider) && (board[s] & 1) == side &&
        PinAllows(pinDirection[s], orthogonalOffsets[i]))
      return true;
  }
  return false;
}

// Whether some own piece other than the king can move onto the empty square `to`.
bool SquareCanBeBlocked(Square to, int side) {
  bool doublePush;
  if (BlockingPawn(to, side, doublePush) != 0) return true;
  const Piece knight = static_cast<Piece>(kKnight | side);
  for (const Square* t = knightTargets[to]; *t != 0; t++)
    if (board[*t] == knight && pinDirection[*t] == 0) return true;
  for (int i = 0; i < 4; i++) {
    const Square s = FirstOccupied(diagonalRays[to][i]);
    if (s != 0 && (board[s] & kDiagonalSlider) && (board[s] & 1) == side &&
        PinAllows(pinDirection[s], diagonalOffsets[i]))
      return true;
  }
  for (int i = 0; i < 4; i++) {
    const Square s = FirstOccupied(orthogonalRays[to][i]);
    if (s != 0 && (board[s] & kOrthogonalSlider) && (board[s] & 1) == side &&
        PinAllows(pinDirection[s], orthogonalOffsets[i]))
      return true;
  }
  return false;
}

}  // namespace

int NoLegalMove() {
  const int side = sideToMove;
  const int enemy = 1 - side;
  const Square king = kingSquare[side];
  // 1.
  AnalyseChecks();
  // 2. Not in check: the first piece with any move answers.
  if (checkCount == 0) {
    const int n = pieceCount[side];
    for (int i = 0; i < n; i++) {
      const Square from = pieceList[side][i].square;
      const Piece piece = pieceList[side][i].piece;
      const int16_t pin = pinDirection[from];
      if (piece & kPawn) {
        if (PawnCanMove(from, side)) return 0;
      } else if (piece & kKnight) {
        if (pin != 0) continue;
        for (const Square* t = knightTargets[from]; *t != 0; t++)
          if (board[*t] == kEmpty || IsEnemy(board[*t], enemy)) return 0;
      } else if (piece & kKing) {
        if (KingCanMove(from)) return 0;
      } else {
        if ((piece & kDiagonalSlider) && RaysOpen(diagonalRays[from], diagonalOffsets, pin, enemy))
          return 0;
        if ((piece & kOrthogonalSlider) &&
            RaysOpen(orthogonalRays[from], orthogonalOffsets, pin, enemy))
          return 0;
      }
    }
    return 1;
  }
  // 3. Single check: capture the checker, block, or step aside.
  if (checkCount == 1) {
    const Square x = checkers[0].square;
    const int d = checkers[0].direction;
    if (CheckerCanBeTaken(x, d, side)) return 0;
    if (d != 0 && king + d != x)
      for (Square s = static_cast<Square>(king + d); s != x; s = static_cast<Square>(s + d))
        if (SquareCanBeBlocked(s, side)) return 0;
    return KingCanMove(king) ? 0 : 1;
  }
  // 4. Double check: only the king; more checkers only in an impossible set-up.
  if (checkCount == 2) return KingCanMove(king) ? 0 : 1;
  return 1;
}
