// How the strong mode shares a clock out over the moves to come: one rule for every front end.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/board.h"

// The soft limit (no iteration starts past it) and the hard limit (the search stops where
// it is) of one move, in milliseconds.
struct StrongTurnTime {
  int64_t soft;
  int64_t hard;
};

// The time of one move from `left` ms on the clock (the caller's reserve already taken
// off), the increment and the moves to the next control: a share of what is left plus
// three quarters of the increment; the soft limit is 0.6 of it, the hard limit three
// shares but never past a quarter of what is left.
constexpr StrongTurnTime StrongClockShare(int64_t left, int64_t increment, int64_t movesToGo) {
  const int64_t share = left / (movesToGo + 2) + increment * 3 / 4;
  const int64_t hard = std::min(share * 3, left / 4);
  return {std::min(share * 6 / 10, hard), hard};
}

// How a turn's soft limit bends with what the iterations find: a best move that has just
// changed or a score that fell asks for more of the share, a move that has stood for
// several iterations for less.
struct StrongPace {
  Move lastBest{};
  int lastScore = 0;
  // Iterations in a row that ended on the same best move.
  int stableIterations = 0;
};

// Percent of the soft limit the turn takes after an iteration of `depth` ended on `best`
// with `score`; `pace` keeps what the earlier iterations found.
inline int StrongPacePercent(StrongPace* pace, int depth, const Move& best, int score) {
  constexpr int kChangedMovePercent = 150;
  constexpr int kRecentChangePercent = 120;
  constexpr int kStableMovePercent = 85;
  constexpr int kStableIterations = 5;
  constexpr int kScoreDropPercent = 30;
  constexpr int kScoreDropMargin = 30;
  const bool first = depth <= 1 || pace->lastBest.from == 0;
  const bool same = SameMove(best, pace->lastBest);
  pace->stableIterations = same ? pace->stableIterations + 1 : 0;
  int percent = 100;
  if (!first && !same)
    percent = kChangedMovePercent;
  else if (!first && pace->stableIterations < 2)
    percent = kRecentChangePercent;
  else if (pace->stableIterations >= kStableIterations)
    percent = kStableMovePercent;
  if (!first && score < pace->lastScore - kScoreDropMargin) percent += kScoreDropPercent;
  pace->lastBest = best;
  pace->lastScore = score;
  return percent;
}
