// Check and pin analysis of the side to move, and the square attack test.
#pragma once

#include <cstdint>

#include "engine/board.h"

struct Checker {
  Square square;
  int16_t direction;  // ray offset from the king to a sliding checker, 0 for knight or pawn
};

extern uint8_t checkCount;
extern Checker checkers[2];
extern int16_t pinDirection[kBoardCells];

// Finds the pieces checking the side to move and its pinned pieces.
void AnalyseChecks();
// True when a piece of `colour` attacks `square` on the current board.
bool IsSquareAttacked(Square square, int colour);

// First occupied square along a 0-terminated ray, or 0 when the ray runs out.
inline Square FirstOccupied(const Square* ray) {
  Square s = *ray;
  while (s != 0 && board[s] == kEmpty) s = *++ray;
  return s;
}
