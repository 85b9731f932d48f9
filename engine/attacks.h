// Check and pin analysis of the side to move, and the square attack test.
#pragma once

#include <cstdint>

#include "engine/board.h"

struct Checker {
  Square square;
  int16_t direction;  // ray offset from the king to a sliding checker, 0 for knight or pawn
};

// The check and pin analysis of the side to move, as AnalyseChecks last left it.
struct CheckAnalysis {
  uint8_t checkCount;
  Checker checkers[2];
  int16_t pinDirection[kBoardCells];
  // The squares of the pinned pieces: where pinDirection is not 0.
  uint64_t pinnedBits;
};
extern TORVANE_PER_THREAD CheckAnalysis checks;

// Finds the pieces checking the side to move and its pinned pieces.
void AnalyseChecks();
// True when a piece of `colour` attacks `square` with the pieces standing on `occupied`,
// the pieces on `taken` left out: the board as a move being tried would leave it, asked
// without changing the board. `occupied` differs from the board's only by squares a move
// empties or fills, and `taken` holds the square a captured piece stands on.
bool SquareAttackedAfter(Square square, int colour, uint64_t occupied, uint64_t taken);
// True when a piece of `colour` attacks `square` on the current board.
bool IsSquareAttacked(Square square, int colour);

// Which rays run towards higher squares (positive offsets): their first piece has the
// lowest bit, the first piece of the others the highest.
inline constexpr bool kRayUp[8] = {true, true, false, false, true, false, true, false};

// The first square from `from` along ray `ray` that holds a piece; when none does, the
// ray's end: its last square, empty, or `from` itself for a ray of no squares. Found in
// one step, without a walk whose end the processor would have to guess.
inline int FirstStop(Square from, int ray, uint64_t occupied) {
  const RayMask& mask = masks.rayMasks[from][ray];
  const uint64_t stops = (mask.squares & occupied) | mask.end;
  return kRayUp[ray] ? __builtin_ctzll(stops) : 63 - __builtin_clzll(stops);
}
inline int FirstStop(Square from, int ray) {
  return FirstStop(from, ray, position.occupied);
}
inline Square FirstOccupied(Square from, int ray) {
  return SquareOfBit(FirstStop(from, ray));
}

// The squares a slider on `from` attacks along the four rays from `firstRay`
// (kDiagonalRays or kOrthogonalRays) with the pieces on `occupied`: each ray up to and
// including its first piece. A ray's squares less those of the same ray from its stop
// leave exactly that; a ray that ends at the edge stops on its last square, whose ray
// onwards is empty, and an empty ray stops on `from` with no squares at all.
inline uint64_t SliderAttacks(Square from, int firstRay, uint64_t occupied) {
  uint64_t attacks = 0;
  for (int ray = firstRay; ray < firstRay + 4; ray++) {
    const int stop = FirstStop(from, ray, occupied);
    attacks |= masks.rayMasks[from][ray].squares & ~masks.rayMasks[SquareOfBit(stop)][ray].squares;
  }
  return attacks;
}
