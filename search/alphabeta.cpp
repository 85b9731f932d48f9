// Full-width principal-variation search below the root: draw rules, table cut-offs,
// the refutation and table moves first, extensions, one-ply reductions, history, store.
#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "engine/attacks.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "eval/leaf.h"
#include "search/ordering.h"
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
  char text[kMoveTextSize];
  FormatMoveText(move, text, textForm);
  CopyPathText(node->text, text);
  node->move = move;
}

int16_t AlphaBeta(int8_t depth, int16_t alpha, int16_t beta, PathMove** line) {
  // 1.
  const uint64_t entryNodes = stats.nodes;
  const int16_t entryAlpha = alpha;

  // 2. Draws by rule end the node before anything else.
  if (IsDrawByRule()) {
    stats.leafNodes++;
    stats.nodes = entryNodes + 1;
    return 0;
  }

  // 3.-4. Probe; a stored move must be a legal move here, or the entry is not used.
  TableProbe probe{};
  probe.depth = -1;
  if (settings.transpo && ProbeTable(&probe) && !IsPlayableMove(probe.move)) {
    StopOnIllegalTableMove(probe.move, true);
    probe.depth = -1;
  }
  const bool hit = probe.depth >= 0;

  // 5. Table cut-off, or a window narrowed by a stored bound.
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

  // 6. Leaves go to the quiescence search, and so does every node near the end of the
  // per-ply arrays.
  if (depth <= 0 || history.ply >= kFullWidthPlyLimit) {
    const int16_t score =
        Quiesce(alpha, beta, line, probe.depth, probe.value, probe.bound, probe.nodeCount);
    if (*line != nullptr && (*line)->text[0] != '.') MarkQuiesceText((*line)->text);
    return score;
  }

  // 7.
  stats.interiorNodes++;
  stats.nodes++;
  bool searched = false;
  bool cutOff = false;
  int16_t best = -kInfinity;
  Move nodeBestMove{};

  // 8. The move this node played best last time, when it is still a move here.
  bool refuted = false;
  Move refutation{};
  if (settings.ref && *line != nullptr && IsPlayableMove((*line)->move)) {
    PathMove* node = *line;
    if (node->text[0] == '.') UnmarkQuiesceText(node->text);
    refutation = node->move;
    refuted = true;
    MakeMove(refutation, textForm);
    const int16_t score =
        Negate(AlphaBeta(static_cast<int8_t>(depth - 1), Negate(beta), Negate(alpha), &node->next));
    UnmakeMove();
    searched = true;
    best = score;
    nodeBestMove = refutation;
    if (stopSearch) return -kInfinity;
    if (score >= beta)
      cutOff = true;
    else if (score > alpha)
      alpha = score;
  } else {
    FreePath(*line);
    *line = nullptr;
  }

  // 9. The table move, unless it is the refutation move again.
  bool tableSearched = false;
  const Move tableMove = probe.move;
  if (!cutOff && settings.ttMove && hit && !(refuted && SameMove(tableMove, refutation))) {
    tableSearched = true;
    if (!searched) {
      PathMove* node = NewPathMove(tableMove);
      *line = node;
      MakeMove(tableMove, textForm);
      const int16_t score = Negate(
          AlphaBeta(static_cast<int8_t>(depth - 1), Negate(beta), Negate(alpha), &node->next));
      UnmakeMove();
      searched = true;
      best = score;
      nodeBestMove = tableMove;
      if (stopSearch) return -kInfinity;
      if (score >= beta)
        cutOff = true;
      else if (score > alpha)
        alpha = score;
    } else {
      // Like a later move of the loop, never reduced.
      PathMove* child = nullptr;
      MakeMove(tableMove, textForm);
      const int16_t score = Negate(
          AlphaBeta(static_cast<int8_t>(depth - 1), Negate(alpha + 1), Negate(alpha), &child));
      const bool improved = score > best && !stopSearch;
      if (improved) {
        FreePath((*line)->next);
        (*line)->next = child;
        child = nullptr;
        if (score >= beta)
          best = score;
        else
          best = Negate(
              AlphaBeta(static_cast<int8_t>(depth - 1), -kInfinity, Negate(score), &(*line)->next));
      }
      UnmakeMove();
      if (stopSearch) {
        FreePath(child);
        return -kInfinity;
      }
      if (improved) {
        WritePathMove(*line, tableMove);
        nodeBestMove = tableMove;
        if (best >= beta)
          cutOff = true;
        else if (best > alpha)
          alpha = best;
      } else {
        FreePath(child);
      }
    }
  }

  if (!cutOff) {
    // 10. No legal move: mate or stalemate.
    Move* list = nullptr;
    int count = 0;
    GenerateMoves(&list, &count);
    if (count == 0) {
      stats.leafNodes++;
      stats.interiorNodes--;
      if (IsSquareAttacked(kingSquare[sideToMove], 1 - sideToMove))
        return static_cast<int16_t>(history.ply - startPly - kMate);
      return 0;
    }

    // 11. Checks and promotions are searched one ply deeper while time remains. The same
    // clock reading stops the search once the turn's hard limit has passed, so that one
    // deep iteration cannot use up the clock.
    const int now = ProcessClock();
    if (now > limits.hardDeadline) stopSearch = 1;
    if (now < limits.searchDeadline && (checkCount != 0 || promotionGenerated)) depth++;

    // 12. Moves taken one at a time from a heap with the best on top.
    for (int i = count / 2 - 1; i >= 1; i--) SiftMoveHeap(list, i, count - 1);
    for (int remaining = count - 1; remaining >= 0; remaining--) {
      if (remaining > 0) SiftMoveHeap(list, 0, remaining);
      const Move move = list[0];
      if ((refuted && SameMove(move, refutation)) || (tableSearched && SameMove(move, tableMove))) {
        list[0] = list[remaining];
        continue;
      }
      PathMove* child = nullptr;
      bool improved = false;
      const bool firstMove = !searched;
      if (firstMove) {
        PathMove* node = NewPathMove(move);
        *line = node;
        MakeMove(move, textForm);
        best = Negate(
            AlphaBeta(static_cast<int8_t>(depth - 1), Negate(beta), Negate(alpha), &node->next));
        searched = true;
        improved = true;
      } else {
        MakeMove(move, textForm);
        // The check state and the leaf score are those last left behind, normally by
        // the previous move's subtree. Once the best score is high the last decision
        // taken anywhere in the tree is reused.
        bool reduce;
        if (best < kReductionScoreLimit) {
          reduce = !(move.flags & kCapture) && checkCount == 0 && lastLeafScore < alpha &&
                   remaining >= 4 && depth >= 3;
          reducedSearch = reduce;
        } else {
          reduce = reducedSearch != 0;
        }
        int16_t score;
        if (reduce) {
          score = Negate(
              AlphaBeta(static_cast<int8_t>(depth - 2), Negate(alpha + 1), Negate(alpha), &child));
          if (score > alpha)
            score = Negate(AlphaBeta(static_cast<int8_t>(depth - 1), Negate(alpha + 1),
                                     Negate(alpha), &child));
        } else {
          score = Negate(
              AlphaBeta(static_cast<int8_t>(depth - 1), Negate(alpha + 1), Negate(alpha), &child));
        }
        if (score > best && !stopSearch) {
          improved = true;
          FreePath((*line)->next);
          (*line)->next = child;
          child = nullptr;
          if (score >= beta)
            best = score;
          else
            best = Negate(AlphaBeta(static_cast<int8_t>(depth - 1), -kInfinity, Negate(score),
                                    &(*line)->next));
        }
      }
      UnmakeMove();
      if (stopSearch) {
        FreeMoveList(list);
        FreePath(child);
        return -kInfinity;
      }
      if (improved) {
        if (!firstMove) WritePathMove(*line, move);
        nodeBestMove = move;
        if (best >= beta) break;
        if (best > alpha) alpha = best;
      } else {
        FreePath(child);
      }
      list[0] = list[remaining];
    }
    // 13.
    FreeMoveList(list);
  }

  // 14. History of quiet best moves.
  if (!(nodeBestMove.flags & kCapture)) AddHistory(sideToMove, nodeBestMove, depth);

  // 15. Store with the bound the result has against the window.
  const uint8_t bound = best <= entryAlpha ? kUpperBound : (best >= beta ? kLowerBound : kExact);
  if (settings.transpo) StoreTable(depth, bound, best, nodeBestMove, stats.nodes - entryNodes);
  return best;
}
