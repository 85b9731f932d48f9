// One line of tuning data: a quiet position, the strong search's score of it and the
// result of the game it came from, both from white's point of view:
//   FEN | score | result      (result 1.0, 0.5 or 0.0)
#pragma once

#include <string>

struct Sample {
  std::string fen;
  int score;      // centipawns, white's view, below the mate scores
  double result;  // 1 white won, 0.5 drawn, 0 black won
};

// The line of a sample, without a line end.
std::string FormatSample(const Sample& sample);
// Reads a line (a line end may follow); false, with `sample` undefined, when it is not
// three fields, the FEN is not a sound position, the score is not a whole number below
// the mate scores or the result is not 1, 0.5 or 0.
bool ParseSample(const char* line, Sample* sample);

// The current position (the global `position` record) as FEN, with no en-passant square.
std::string CurrentFen();
