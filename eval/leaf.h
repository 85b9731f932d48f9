// Static evaluation at the leaves of the search.
#pragma once

#include <cstdint>

extern int16_t lastLeafScore;

// Probe depth -2 probes the table here, -1 means no table information, 0..31 passes
// the caller's probe result. Returns the score for the side to move.
int16_t EvaluateLeaf(int8_t probeDepth, int16_t storedValue, uint8_t storedBound,
                     uint64_t storedNodes);
