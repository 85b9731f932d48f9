// Full-width principal-variation search below the root: draw rules, table cut-offs,
// the refutation and table moves first, extensions, one-ply reductions, history, store.
#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "engine/attacks.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "engine/position.h"
#include "eval/leaf.h"
#include "search/ordering.h"
#include "search/output.h"
#include "search/search.h"
#include "search/ttable.h"

// A reduction is decided afresh only while the node's best score stays below this.
constexpr int16_t kReductionScoreLimit = 4999;

// Fifty moves without a pawn move or capture, or the current key met at an earlier
// ply with the same side to move since the last irreversible move.
static inline bool IsDrawByRule() {
  const int ply = history.ply;
  if (ply - history.lastIrreversiblePly[ply] >= 100) return true;
  return EarlierOccurrences(1) != 0;
}

// A line's first move found by the quiescence search shows a leading '.'; the text
// keeps its first six characters behind it.
static void MarkQuiesceText(char (&text)[8]) {
  size_t kept = strlen(text);
  if (kept > 6) kept = 6;
  memmove(text + 1, text, kept);
  text[0] = '.';
  text[kept + 1] = '\0';
}

// Takes the mark off again when the full-width search follows the line.
static void UnmarkQuiesceText(char (&text)[8]) {
  memmove(text, text + 1, 7);
  text[6] = ' ';
  text[7] = '\0';
}

// Text and move of a node, written in the position before the move.
static void WritePathMove(PathMove* node, const Move& move) {
  FormatPathText(move, node->text, searchRun.textForm);
  node->move = move;
}

// A child's score against the window: true when it reaches beta (a cut-off); otherwise
// a score above alpha raises alpha.
static inline bool NarrowWindow(int16_t score, int16_t& alpha, int16_t beta) {
  if (score >= beta) return true;
  if (score > alpha) alpha = score;
  return false;
}

// Whether a later quiet move is searched one ply shallower first. The check state and
// the leaf score are those last left behind, normally by the previous move's subtree.
// Once the node's best score is high the last decision taken anywhere in the tree is
// reused.
static inline bool ReduceLaterMove(const Move& move, int8_t depth, int16_t alpha, int16_t best,
                                   int remaining) {
  if (best >= kReductionScoreLimit) return searchRun.reducedSearch != 0;
  const bool reduce = !(move.flags & kCapture) && checks.checkCount == 0 &&
                      leafState.lastLeafScore < alpha && remaining >= 4 && depth >= 3;
  searchRun.reducedSearch = reduce;
  return reduce;
}

// Makes `move`, searches it one ply less deep and takes it back. The node's first child
// takes the whole window and its line goes below `node`, whose text the caller has
// written. A later child gets a null-window test (first one ply shallower when
// `remaining` is given and the move is reduced) and, only when it beats `best`, a search
// of the window above its score; its line then replaces the one below `node`, whose move
// and text become this move's. Returns whether `best` was improved (always for the first
// child). After a stop nothing is kept and the caller unwinds.
[[gnu::always_inline]] inline static bool SearchChild(const Move& move, int8_t depth, int16_t alpha,
                                                      int16_t beta, PathMove* node, bool first,
                                                      const int* remaining, int16_t& best) {
  const auto down = static_cast<int8_t>(depth - 1);
  MakeMove(move, searchRun.textForm);
  if (first) {
    best = Negate(AlphaBeta(down, Negate(beta), Negate(alpha), &node->next));
    UnmakeMove();
    return true;
  }
  PathMove* child = nullptr;
  int16_t score;
  if (remaining != nullptr && ReduceLaterMove(move, depth, alpha, best, *remaining)) {
    score =
        Negate(AlphaBeta(static_cast<int8_t>(depth - 2), Negate(alpha + 1), Negate(alpha), &child));
    if (score > alpha) score = Negate(AlphaBeta(down, Negate(alpha + 1), Negate(alpha), &child));
  } else {
    score = Negate(AlphaBeta(down, Negate(alpha + 1), Negate(alpha), &child));
  }
  const bool improved = score > best && !searchRun.stopSearch;
  if (improved) {
    FreePath(node->next);
    node->next = child;
    child = nullptr;
    best = score >= beta ? score : Negate(AlphaBeta(down, -kInfinity, Negate(score), &node->next));
  }
  UnmakeMove();
  FreePath(child);
  if (searchRun.stopSearch) return false;
  if (improved) WritePathMove(node, move);
  return improved;
}

int16_t AlphaBeta(int8_t depth, int16_t alpha, int16_t beta, PathMove** line) {
  // Step 1. Remember the node count and alpha on entry.
  const uint64_t entryNodes = stats.nodes;
  const int16_t entryAlpha = alpha;

  // Step 2. Draws by rule end the node before anything else.
  if (IsDrawByRule()) {
    stats.leafNodes++;
    stats.nodes = entryNodes + 1;
    return 0;
  }

  // Step 3. Probe; a stored move must be a legal move here, or the entry is not used.
  TableProbe probe{};
  probe.depth = kNoStoredResult;
  if (settings.transpo && ProbeTable(&probe) && !IsPlayableMove(probe.move)) {
    StopOnIllegalTableMove(probe.move, true);
    probe.depth = kNoStoredResult;
  }
  const bool hit = probe.depth >= 0;

  // Step 4. Table cut-off, or a window narrowed by a stored bound.
  uint64_t credit = 0;
  if (hit && settings.ttValue && depth <= probe.depth) {
    if (settings.keepMethod == kKeepBigAll) {
      credit = probe.nodeCount;
      stats.nodes += credit;
      stats.creditedNodes += credit;
    }
    bool cutOff = probe.bound == kExact;
    if (probe.bound == kLowerBound) {
      if (probe.value > alpha) alpha = probe.value;
      cutOff = alpha >= beta;
    } else if (probe.bound == kUpperBound) {
      if (probe.value < beta) beta = probe.value;
      cutOff = alpha >= beta;
    }
    if (cutOff) {
      stats.leafNodes++;
      stats.nodes = entryNodes + credit + 1;
      FreePath(*line);
      *line = NewPathMove(probe.move);
      return probe.value;
    }
  }

  // Step 5. Leaves go to the quiescence search, and so does every node near the end of the
  // per-ply arrays.
  if (depth <= 0 || history.ply >= kFullWidthPlyLimit) {
    const int16_t score =
        Quiesce(alpha, beta, line, probe.depth, probe.value, probe.bound, probe.nodeCount);
    if (*line != nullptr && (*line)->text[0] != '.') MarkQuiesceText((*line)->text);
    return score;
  }

  // Step 6. Interior node: count it; nothing searched yet.
  stats.interiorNodes++;
  stats.nodes++;
  bool searched = false;
  bool cutOff = false;
  int16_t best = -kInfinity;
  Move nodeBestMove{};

  // Step 7. The move this node played best last time, when it is still a move here.
  bool refuted = false;
  Move refutation{};
  if (settings.ref && *line != nullptr && IsPlayableMove((*line)->move)) {
    PathMove* node = *line;
    if (node->text[0] == '.') UnmarkQuiesceText(node->text);
    refutation = node->move;
    refuted = true;
    SearchChild(refutation, depth, alpha, beta, node, true, nullptr, best);
    searched = true;
    nodeBestMove = refutation;
    if (searchRun.stopSearch) return -kInfinity;
    cutOff = NarrowWindow(best, alpha, beta);
  } else {
    FreePath(*line);
    *line = nullptr;
  }

  // Step 8. The table move, unless it is the refutation move again; after the refutation
  // move it is searched like a later move of the loop, never reduced.
  bool tableSearched = false;
  const Move tableMove = probe.move;
  if (!cutOff && settings.ttMove && hit && !(refuted && SameMove(tableMove, refutation))) {
    tableSearched = true;
    const bool first = !searched;
    if (first) *line = NewPathMove(tableMove);
    const bool improved = SearchChild(tableMove, depth, alpha, beta, *line, first, nullptr, best);
    searched = true;
    if (searchRun.stopSearch) return -kInfinity;
    if (improved) {
      nodeBestMove = tableMove;
      cutOff = NarrowWindow(best, alpha, beta);
    }
  }

  if (!cutOff) {
    // Step 9. No legal move: mate or stalemate.
    Move* list = nullptr;
    int count = 0;
    GenerateMoves(&list, &count);
    if (count == 0) {
      stats.leafNodes++;
      stats.interiorNodes--;
      if (IsSquareAttacked(position.kingSquare[position.sideToMove], 1 - position.sideToMove))
        return static_cast<int16_t>(history.ply - searchRun.startPly - kMate);
      return 0;
    }

    // Step 10. Checks and promotions are searched one ply deeper while time remains. The same
    // clock reading stops the search once the turn's hard limit has passed, so that one
    // deep iteration cannot use up the clock.
    const int now = ProcessClock();
    if (now > limits.hardDeadline) searchRun.stopSearch = 1;
    if (limits.interrupted != nullptr) PollInterruption();
    if (now < limits.searchDeadline && (checks.checkCount != 0 || generation.promotionGenerated))
      depth++;

    // Step 11. Moves taken one at a time from a heap with the best on top.
    BuildMoveHeap(list, count);
    for (int remaining = count - 1; remaining >= 0; remaining--) {
      const Move move = TopOfMoveHeap(list, remaining);
      if ((refuted && SameMove(move, refutation)) || (tableSearched && SameMove(move, tableMove))) {
        list[0] = list[remaining];
        continue;
      }
      const bool first = !searched;
      if (first) *line = NewPathMove(move);
      const bool improved = SearchChild(move, depth, alpha, beta, *line, first, &remaining, best);
      searched = true;
      if (searchRun.stopSearch) {
        FreeMoveList(list);
        return -kInfinity;
      }
      if (improved) {
        nodeBestMove = move;
        if (NarrowWindow(best, alpha, beta)) break;
      }
      list[0] = list[remaining];
    }
    // Step 12. Release the move list.
    FreeMoveList(list);
  }

  // Step 13. History of quiet best moves.
  if (!(nodeBestMove.flags & kCapture)) AddHistory(position.sideToMove, nodeBestMove, depth);

  // Step 14. Store with the bound the result has against the window.
  const uint8_t bound = best <= entryAlpha ? kUpperBound : (best >= beta ? kLowerBound : kExact);
  if (settings.transpo) StoreTable(depth, bound, best, nodeBestMove, stats.nodes - entryNodes);
  return best;
}
