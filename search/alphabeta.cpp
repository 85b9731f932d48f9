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

// A node's search so far: its depth (one more for an extended node), its window, the best
// score and move found, and whether any child has been searched.
struct NodeSearch {
  int8_t depth;
  int16_t alpha;
  int16_t beta;
  int16_t best;
  Move bestMove;
  bool searched;
};

// A stored result deep enough for this node: its nodes are credited (when the table keeps
// counts), and its bound narrows the window. True when it ends the node, whose line is then
// the stored move.
[[gnu::always_inline]] inline static bool EndsWithStoredResult(const TableProbe& probe,
                                                               NodeSearch& node,
                                                               uint64_t entryNodes,
                                                               PathMove** line) {
  uint64_t credit = 0;
  if (settings.keepMethod == kKeepBigAll) {
    credit = probe.nodeCount;
    stats.nodes += credit;
    stats.creditedNodes += credit;
  }
  bool cutOff = probe.bound == kExact;
  if (probe.bound == kLowerBound) {
    if (probe.value > node.alpha) node.alpha = probe.value;
    cutOff = node.alpha >= node.beta;
  } else if (probe.bound == kUpperBound) {
    if (probe.value < node.beta) node.beta = probe.value;
    cutOff = node.alpha >= node.beta;
  }
  if (!cutOff) return false;
  stats.leafNodes++;
  stats.nodes = entryNodes + credit + 1;
  FreePath(*line);
  *line = NewPathMove(probe.move);
  return true;
}

// Searches `move` as the node's next child and keeps it as the best move when it improves
// the best score; true when it then reaches beta. `remaining` as for SearchChild.
[[gnu::always_inline]] inline static bool SearchNextMove(const Move& move, NodeSearch& node,
                                                         PathMove** line, const int* remaining) {
  const bool first = !node.searched;
  if (first) *line = NewPathMove(move);
  const bool improved =
      SearchChild(move, node.depth, node.alpha, node.beta, *line, first, remaining, node.best);
  node.searched = true;
  if (searchRun.stopSearch || !improved) return false;
  node.bestMove = move;
  return NarrowWindow(node.best, node.alpha, node.beta);
}

// How the generated moves ended: all searched or a cut-off, no legal move, or a stop.
enum class ListEnd { kSearched, kNoLegalMove, kStopped };

// The generated moves, after the refutation and table moves already searched (`skipOne`,
// `skipTwo`, either null). Checks and promotions extend the node by a ply while time
// remains; the same clock reading stops the search once the turn's hard limit has passed,
// so that one deep iteration cannot use up the clock.
[[gnu::always_inline]] inline static ListEnd SearchGeneratedMoves(NodeSearch& node, PathMove** line,
                                                                  const Move* skipOne,
                                                                  const Move* skipTwo) {
  // Step 1. Generate; none is mate or stalemate.
  Move* list = nullptr;
  int count = 0;
  GenerateMoves(&list, &count);
  if (count == 0) return ListEnd::kNoLegalMove;

  // Step 2. Extension, hard limit and the poll for a command.
  const int now = ProcessClock();
  if (now > limits.hardDeadline) searchRun.stopSearch = 1;
  if (limits.interrupted != nullptr) PollInterruption();
  if (now < limits.searchDeadline && (checks.checkCount != 0 || generation.promotionGenerated))
    node.depth++;

  // Step 3. Moves taken one at a time from a heap with the best on top.
  ListEnd end = ListEnd::kSearched;
  BuildMoveHeap(list, count);
  for (int remaining = count - 1; remaining >= 0; remaining--) {
    const Move move = TopOfMoveHeap(list, remaining);
    if ((skipOne != nullptr && SameMove(move, *skipOne)) ||
        (skipTwo != nullptr && SameMove(move, *skipTwo))) {
      list[0] = list[remaining];
      continue;
    }
    const bool cutOff = SearchNextMove(move, node, line, &remaining);
    if (searchRun.stopSearch) {
      end = ListEnd::kStopped;
      break;
    }
    if (cutOff) break;
    list[0] = list[remaining];
  }
  FreeMoveList(list);
  return end;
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
  NodeSearch node{depth, alpha, beta, -kInfinity, Move{}, false};
  if (hit && settings.ttValue && depth <= probe.depth &&
      EndsWithStoredResult(probe, node, entryNodes, line))
    return probe.value;

  // Step 5. Leaves go to the quiescence search, and so does every node near the end of the
  // per-ply arrays.
  if (depth <= 0 || history.ply >= kFullWidthPlyLimit) {
    const int16_t score = Quiesce(node.alpha, node.beta, line, probe.depth, probe.value,
                                  probe.bound, probe.nodeCount);
    if (*line != nullptr && (*line)->text[0] != '.') MarkQuiesceText((*line)->text);
    return score;
  }

  // Step 6. Interior node: count it.
  stats.interiorNodes++;
  stats.nodes++;
  bool cutOff = false;

  // Step 7. The move this node played best last time, when it is still a move here.
  bool refuted = false;
  Move refutation{};
  if (settings.ref && *line != nullptr && IsPlayableMove((*line)->move)) {
    PathMove* first = *line;
    if (first->text[0] == '.') UnmarkQuiesceText(first->text);
    refutation = first->move;
    refuted = true;
    SearchChild(refutation, node.depth, node.alpha, node.beta, first, true, nullptr, node.best);
    node.searched = true;
    node.bestMove = refutation;
    if (searchRun.stopSearch) return -kInfinity;
    cutOff = NarrowWindow(node.best, node.alpha, node.beta);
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
    cutOff = SearchNextMove(tableMove, node, line, nullptr);
    if (searchRun.stopSearch) return -kInfinity;
  }

  // Step 9. The generated moves; with none, mate or stalemate.
  if (!cutOff) {
    const ListEnd end = SearchGeneratedMoves(node, line, refuted ? &refutation : nullptr,
                                             tableSearched ? &tableMove : nullptr);
    if (end == ListEnd::kStopped) return -kInfinity;
    if (end == ListEnd::kNoLegalMove) {
      stats.leafNodes++;
      stats.interiorNodes--;
      if (IsSquareAttacked(position.kingSquare[position.sideToMove], 1 - position.sideToMove))
        return static_cast<int16_t>(history.ply - searchRun.startPly - kMate);
      return 0;
    }
  }

  // Step 10. History of quiet best moves.
  if (!(node.bestMove.flags & kCapture)) AddHistory(position.sideToMove, node.bestMove, node.depth);

  // Step 11. Store with the bound the result has against the window.
  const uint8_t bound =
      node.best <= entryAlpha ? kUpperBound : (node.best >= node.beta ? kLowerBound : kExact);
  if (settings.transpo)
    StoreTable(node.depth, bound, node.best, node.bestMove, stats.nodes - entryNodes);
  return node.best;
}
