// The UCI position: the last one the GUI set that could be played, set up on the board
// before each search.
#pragma once

#include <string>
#include <vector>

#include "engine/board.h"

constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The position as its command gave it: a FEN and the moves played from it.
struct UciPosition {
  std::string fen = kStartFen;
  std::vector<std::string> moves;
  // Whether the board holds it (a setting that made the tables afresh clears the board).
  bool onBoard = false;
};
extern UciPosition uciPosition;
void ResetUciPosition();

// Carries out "position startpos|fen FEN [moves M...]" given the text after `position`.
// A malformed command, a FEN that is no sound position or a move that is not legal where
// it stands is reported with info string, and the position stays the one before the
// command, whole.
void PositionCommand(const std::string& arguments);
// Puts the current position on the board when it is not there (before a search).
void EnsurePosition();
// The legal move of the position on the board whose coordinate text is `text` (e7e8q;
// a capital promotion letter is read too). False when there is none.
bool FindLegalMove(const std::string& text, Move* move);
