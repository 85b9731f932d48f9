// Static evaluation at the leaves: mate and stalemate, the in-check refusal, the
// incremental material and piece-square balance, and the table refinement.
#include "eval/leaf.h"

#include "config/settings.h"
#include "engine/attacks.h"
#include "engine/movegen.h"
#include "eval/evaltables.h"

LeafState leafState;

int16_t EvaluateLeaf(bool noLegalMove, int8_t probeDepth, int16_t storedValue, uint8_t storedBound,
                     int rootPly, bool* storedUsed) {
  *storedUsed = false;
  // Step 1. Mate, stalemate and check leave lastLeafScore alone.
  if (noLegalMove) {
    if (checks.checkCount) return static_cast<int16_t>(history.ply - rootPly - kMate);
    return 0;
  }
  if (checks.checkCount) return static_cast<int16_t>(-kInfinity);

  // Step 2. Balance from the mover's view on the low 32 bits, read as a 16-bit score.
  const int side = position.sideToMove, other = 1 - side;
  const uint32_t balance = static_cast<uint32_t>(position.pieceSquareSum[side]) +
                           static_cast<uint32_t>(position.material[side]) -
                           static_cast<uint32_t>(position.pieceSquareSum[other]) -
                           static_cast<uint32_t>(position.material[other]);
  int16_t score = static_cast<int16_t>(balance);

  // Step 3. A stored result of any depth corrects the static score.
  if (settings.ttValue && probeDepth != kNoStoredResult) {
    *storedUsed = true;
    if (storedBound == kExact)
      score = storedValue;
    else if (storedBound == kUpperBound && storedValue < score)
      score = storedValue;
    else if (storedBound == kLowerBound && storedValue > score)
      score = storedValue;
  }

  // Step 4. Add the structure score; the result is kept as lastLeafScore.
  leafState.lastLeafScore = static_cast<int16_t>(score + evalState.structureScore);
  return leafState.lastLeafScore;
}
