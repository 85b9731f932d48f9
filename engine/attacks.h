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

// The first square from `from` along `offset` that is not empty: a piece, or a border
// cell, which has no colour or kind bit that a test for a piece can match. The border
// ends every walk, so a step costs one board read.
inline Square FirstOccupied(Square from, int offset) {
  Square s = static_cast<Square>(from + offset);
  while (board[s] == kEmpty) s = static_cast<Square>(s + offset);
  return s;
}
