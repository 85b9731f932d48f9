// Static evaluation at the leaves of the search.
#pragma once

#include <cstdint>

// How a stored search result bounds the true score (the kinds the table records).
constexpr uint8_t kBoundEmpty = 0;
constexpr uint8_t kExact = 1;
constexpr uint8_t kUpperBound = 2;
constexpr uint8_t kLowerBound = 3;

// Scores: signed 16-bit, from the side to move's view. Windows run from -kInfinity to
// kInfinity; being mated d plies below the root scores d - kMate; values of kMateBound
// or more in size are mate scores.
constexpr int16_t kInfinity = 16000;
// The probe depth that says no stored result comes with a leaf.
constexpr int8_t kNoStoredResult = -1;
constexpr int16_t kMate = 10000;
constexpr int16_t kMateBound = 9900;

// The score of the last leaf the evaluation scored.
struct LeafState {
  int16_t lastLeafScore;
};
extern LeafState leafState;

// The score for the side to move; a mate counts its plies from `rootPly`. `noLegalMove` is
// what NoLegalMove() answered in this position, whose check state the evaluation reads
// (the caller asks it, so that the test can run while the caller's table read is on its
// way from memory). Probe depth
// kNoStoredResult means none; 0..31 means `storedValue` with `storedBound` was stored for
// this position and corrects the static score. `*storedUsed` tells whether a stored
// result was applied (so that the caller can credit the nodes it stands for).
int16_t EvaluateLeaf(bool noLegalMove, int8_t probeDepth, int16_t storedValue, uint8_t storedBound,
                     int rootPly, bool* storedUsed);
