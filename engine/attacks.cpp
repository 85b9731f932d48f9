// Check and pin analysis of the side to move, and the square attack test. Both find the
// first piece along a ray from the occupied squares, and skip the rays that hold no
// enemy slider of their kind.
#include "engine/attacks.h"

TORVANE_PER_THREAD CheckAnalysis checks{};

// Records a checker. Only two fit; a third (possible only in an illegal set-up) is
// counted so that the generators see the position as hopeless, but not stored.
static inline void RecordChecker(int& count, Square square, int16_t direction) {
  if (count < 2) checks.checkers[count] = Checker{square, direction};
  count++;
}

// Looks along one ray from the king: the first piece checks when it is an enemy slider of
// the ray's kind; an own first piece is pinned when the next piece is such a slider. The
// caller asks only along rays that hold such a slider, so the ray has squares.
static inline void ScanRay(Square king, int ray, int16_t offset, Piece sliders, int side,
                           int& count) {
  const Square s = FirstOccupied(king, ray);
  const Piece piece = position.board[s];
  // An empty end square: nothing on the ray.
  if (piece == kEmpty) return;
  if ((piece & 1) == side) {
    const Piece beyond = position.board[FirstOccupied(s, ray)];
    if ((beyond & sliders) && (beyond & 1) != side) {
      checks.pinDirection[s] = offset;
      checks.pinnedBits |= SquareBit(s);
    }
  } else if (piece & sliders) {
    RecordChecker(count, s, offset);
  }
}

void AnalyseChecks() {
  const int side = position.sideToMove;
  const int enemy = 1 - side;
  const Square king = position.kingSquare[side];
  // Step 1. No checker and no pin yet.
  checks.checkers[0].direction = 0;
  checks.checkers[1].direction = 0;
  int count = 0;
  // The last analysis's pins are the only directions set: clearing them clears all.
  for (uint64_t bits = checks.pinnedBits; bits != 0; bits &= bits - 1)
    checks.pinDirection[SquareOfBit(__builtin_ctzll(bits))] = 0;
  checks.pinnedBits = 0;
  const uint64_t diagonalSliders = DiagonalSliders(enemy);
  const uint64_t orthogonalSliders = OrthogonalSliders(enemy);
  // Step 2. Diagonal then orthogonal ray per direction index, so sliders are found in the
  // order +17, +16, +15, -16, -15, +1, -17, -1.
  for (int i = 0; i < 4; i++) {
    // A ray without an enemy slider of its kind holds neither a checker nor a pin.
    if (masks.rayMasks[king][kDiagonalRays + i].squares & diagonalSliders)
      ScanRay(king, kDiagonalRays + i, diagonalOffsets[i], kDiagonalSlider, side, count);
    if (masks.rayMasks[king][kOrthogonalRays + i].squares & orthogonalSliders)
      ScanRay(king, kOrthogonalRays + i, orthogonalOffsets[i], kOrthogonalSlider, side, count);
  }
  // Step 3. Knights.
  const Piece enemyKnight = static_cast<Piece>(kKnight | enemy);
  if (masks.knightMasks[king] & position.pieceBits[enemyKnight])
    for (int16_t offset : knightOffsets)
      if (position.board[king + offset] == enemyKnight)
        RecordChecker(count, static_cast<Square>(king + offset), 0);
  // Step 4. Pawns: the squares a pawn of ours would capture on are those an enemy pawn attacks
  // from.
  const Piece enemyPawn = static_cast<Piece>(kPawn | enemy);
  for (int k = 0; k < 2; k++) {
    const Square s = geometry.pawnCaptureTargets[side][king][k];
    if (s != 0 && position.board[s] == enemyPawn) RecordChecker(count, s, 0);
  }
  // Step 5. The count, a third checker included.
  checks.checkCount = static_cast<uint8_t>(count);
}

// Whether the first piece along ray `ray` from `square` among `occupied` is one of
// `attackers`, the sliders of the ray's kind that may attack. A ray with none of them
// (a ray of no squares among those) is not looked at.
static inline bool RayAttacks(Square square, int ray, uint64_t attackers, uint64_t occupied) {
  if (!(masks.rayMasks[square][ray].squares & attackers)) return false;
  return (attackers >> FirstStop(square, ray, occupied)) & 1;
}

bool SquareAttackedAfter(Square square, int colour, uint64_t occupied, uint64_t taken) {
  // The cheap single-square tests come first; the answer does not depend on the order.
  const Square* pawnFrom = geometry.pawnCaptureTargets[1 - colour][square];
  const Piece pawn = static_cast<Piece>(kPawn | colour);
  for (int k = 0; k < 2; k++)
    if (position.board[pawnFrom[k]] == pawn && !(taken & SquareBit(pawnFrom[k]))) return true;
  if (((masks.knightMasks[square] & position.pieceBits[kKnight | colour]) |
       (masks.kingMasks[square] & position.pieceBits[kKing | colour])) &
      ~taken)
    return true;
  const uint64_t diagonalSliders = DiagonalSliders(colour) & ~taken;
  const uint64_t orthogonalSliders = OrthogonalSliders(colour) & ~taken;
  for (int i = 0; i < 4; i++) {
    if (RayAttacks(square, kDiagonalRays + i, diagonalSliders, occupied)) return true;
    if (RayAttacks(square, kOrthogonalRays + i, orthogonalSliders, occupied)) return true;
  }
  return false;
}

bool IsSquareAttacked(Square square, int colour) {
  return SquareAttackedAfter(square, colour, position.occupied, 0);
}
