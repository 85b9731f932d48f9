// Move ordering: the one comparison of the search and the two heaps built on it.
#include "search/ordering.h"

#include "search/search.h"

// Rules in order: the recapture square, then (for other moves) the promotion piece and
// the captured piece, then the cheaper mover, then the history counter, packed into one
// number that is larger for the move that ranks first and equal exactly for equal moves.
// Within one list all movers, all captured pieces and all promotion pieces share a colour
// bit, so the piece bytes compare directly.
static inline uint64_t RankKey(const Move& m) {
  const uint64_t recaptures = m.to == position.lastMoveTo;
  const uint64_t gain = (uint64_t{m.promotion} << 8 | m.captured) & (recaptures - 1);
  return (recaptures << 16 | gain) << 24 | uint64_t{255u - position.board[m.from]} << 16 |
         moveHistory.historyTable[position.sideToMove][m.from][m.to];
}

static inline int RankMoves(const Move& a, const Move& b) {
  const uint64_t aRank = RankKey(a), bRank = RankKey(b);
  return (aRank > bRank) - (aRank < bRank);
}

int CompareMoves(const Move& a, const Move& b) {
  return RankMoves(a, b);
}

// Best move on top. On a tie between the children the left one is taken, and a child
// only rises when it ranks strictly before the element sinking down; the order of
// equal moves depends on both choices. Each move's rank is worked out once per step.
void SiftMoveHeap(Move* list, int start, int last) {
  const Move sinking = list[start];
  const uint64_t sinkingRank = RankKey(sinking);
  int at = start;
  for (;;) {
    int child = 2 * at + 1;
    if (child > last) break;
    uint64_t childRank = RankKey(list[child]);
    if (child < last) {
      // The larger child without a branch: which one it is cannot be foreseen.
      const uint64_t rightRank = RankKey(list[child + 1]);
      const bool right = rightRank > childRank;
      child += right;
      childRank = right ? rightRank : childRank;
    }
    if (childRank <= sinkingRank) break;
    list[at] = list[child];
    at = child;
  }
  list[at] = sinking;
}

// The mirror image: the worst move on top, so that extraction fills the list from
// its end and leaves the best move at index 0.
static void SiftWorstHeap(Move* list, int start, int last) {
  const Move sinking = list[start];
  int at = start;
  for (;;) {
    int child = 2 * at + 1;
    if (child > last) break;
    if (child < last && RankMoves(list[child], list[child + 1]) > 0) child++;
    if (RankMoves(sinking, list[child]) <= 0) break;
    list[at] = list[child];
    at = child;
  }
  list[at] = sinking;
}

void SortMoves(Move* list, int count) {
  // Index 0 is left out of the build; the first extraction sifts it.
  for (int i = count / 2 - 1; i >= 1; i--) SiftWorstHeap(list, i, count - 1);
  for (int last = count - 1; last >= 1; last--) {
    SiftWorstHeap(list, 0, last);
    const Move worst = list[0];
    list[0] = list[last];
    list[last] = worst;
  }
}
