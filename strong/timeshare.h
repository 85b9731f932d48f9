// How the strong mode shares a clock out over the moves to come: one rule for every front end.
#pragma once

#include <algorithm>
#include <cstdint>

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
