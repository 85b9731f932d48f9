// Placeholder until the evaluation lands.
#include "eval/leaf.h"
int16_t lastLeafScore;
int16_t EvaluateLeaf(int8_t, int16_t, uint8_t, uint64_t) { return 0; }
