// Quiescence search: captures and promotions (every evasion in check) until the
// position is quiet, with the stand-pat score as the floor.
#include "config/settings.h"
#include "engine/keys.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/position.h"
#include "eval/leaf.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/ttable.h"

static inline void DropLine(PathMove** line) {
  FreePath(*line);
  *line = nullptr;
}

// Plays `move`, searches the reply position and takes the move back.
static inline int16_t SearchCapture(const Move& move, int16_t alpha, int16_t beta,
                                    PathMove** line) {
  MakeMove(move, searchRun.textForm);
  const int16_t score = static_cast<int16_t>(-Quiesce(
      static_cast<int16_t>(-beta), static_cast<int16_t>(-alpha), line, kProbeAtLeaf, 0, 0, 0));
  UnmakeMove();
  return score;
}

int16_t ScoreLeaf(int8_t probeDepth, int16_t storedValue, uint8_t storedBound,
                  uint64_t storedNodes) {
  // Step 1. Probe here when the caller has not. The legal-move test comes first: the entry,
  // asked for by the parent, is then more likely to have arrived.
  const bool noLegalMove = NoLegalMove();
  if (probeDepth == kProbeAtLeaf) {
    probeDepth = kNoStoredResult;
    TableProbe probe;
    if (settings.transpo && ProbeTable(&probe)) {
      probeDepth = probe.depth;
      storedValue = probe.value;
      storedBound = probe.bound;
      storedNodes = probe.nodeCount;
    }
  }
  // Step 2. The evaluation; a stored result it used stands for the nodes searched below it.
  bool storedUsed;
  const int16_t score = EvaluateLeaf(noLegalMove, probeDepth, storedValue, storedBound,
                                     searchRun.startPly, &storedUsed);
  if (storedUsed && settings.keepMethod == kKeepBigAll) {
    stats.nodes += storedNodes;
    stats.creditedNodes += storedNodes;
  }
  return score;
}

int16_t Quiesce(int16_t alpha, int16_t beta, PathMove** line, int8_t probeDepth,
                int16_t storedValue, uint8_t storedBound, uint64_t storedNodes) {
  // Step 1. Stand pat; the evaluation also leaves the check analysis the captures need.
  const int16_t standPat = ScoreLeaf(probeDepth, storedValue, storedBound, storedNodes);
  if (standPat >= beta) {
    stats.leafNodes++;
    stats.nodes++;
    DropLine(line);
    return beta;
  }
  // Step 2. The stand-pat score is the floor and may raise alpha.
  int16_t best = standPat;
  if (standPat > alpha) alpha = standPat;

  // Step 3. Captures; none, or no room left in the per-ply arrays, makes this a leaf.
  Move* list = nullptr;
  int count = 0;
  if (history.ply < kQuiescePlyLimit) GenerateCaptures(&list, &count);
  if (count == 0) {
    stats.leafNodes++;
    stats.nodes++;
    DropLine(line);
    return best;
  }
  // The children's table entries are read into the cache while the moves are ordered.
  if (tableStore.transpositionTable != nullptr) {
    const uint64_t base = KeyBeforeAnyMove();
    for (int i = 0; i < count; i++) PrefetchTable(PlainKeyAfter(base, list[i]));
  }
  // Step 4. Interior node: count it.
  stats.interiorNodes++;
  stats.quiesceNodes++;
  stats.nodes++;

  // Step 5. The refutation move, capture or not, provided it can be played here.
  bool refuted = false;
  Move refutation{};
  if (settings.ref && *line != nullptr && IsPlayableMove((*line)->move)) {
    refutation = (*line)->move;
    refuted = true;
    const int16_t score = SearchCapture(refutation, alpha, beta, &(*line)->next);
    if (score > best) {
      best = score;
      if (score >= beta) {
        FreeMoveList(list);
        return best;
      }
      if (score > alpha) alpha = score;
    } else {
      DropLine(line);
    }
  } else {
    DropLine(line);
  }

  // Step 6. Moves taken one at a time from a heap with the best on top.
  BuildMoveHeap(list, count);
  for (int remaining = count - 1; remaining >= 0; remaining--) {
    const Move move = TopOfMoveHeap(list, remaining);
    if (!(refuted && SameMove(move, refutation))) {
      PathMove* child = nullptr;
      const int16_t score = SearchCapture(move, alpha, beta, &child);
      if (score > best) {
        best = score;
        FreePath(*line);
        *line = NewPathMove(move);
        (*line)->next = child;
        if (score >= beta) break;
        if (score > alpha) alpha = score;
      } else {
        FreePath(child);
      }
    }
    list[0] = list[remaining];
  }
  // Step 7. Free the capture list.
  FreeMoveList(list);
  return best;
}
