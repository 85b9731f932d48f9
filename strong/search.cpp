// The strong mode's node functions: a principal variation search with a table of its own,
// null-move pruning, late-move reductions, reverse futility pruning, a check extension, a
// singular extension, and a quiescence search that skips the captures that lose material.
#include "strong/search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/attacks.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "strong/eval.h"
#include "strong/ordering.h"
#include "strong/picker.h"
#include "strong/state.h"
#include "strong/table.h"

TORVANE_PER_THREAD StrongSearch strong{};

namespace {

// A quiet move's history, in these units, is one ply less or more of late-move reduction.
constexpr int kHistoryPerReduction = 8192;

bool HasPiecesBeyondPawns(int side) {
  return (position.pieceBits[kKnight | side] | position.pieceBits[kBishop | side] |
          position.pieceBits[kRook | side] | position.pieceBits[kQueen | side]) != 0;
}

// A root move is searched unless limits.rootMoves leaves it out or it has a line already.
bool IsRootCandidate(const Move& move) {
  for (int i = 0; i < strong.rootExcludedCount; i++)
    if (SameMove(strong.rootExcluded[i], move)) return false;
  return RootMoveAllowed(move);
}

// Stops the search at the hard deadline, at the node limit, or when an analysis's command
// has come; a helper thread when the main thread's search has ended.
void CheckStop() {
  if (strong.helperIndex != 0) {
    if ((stats.nodes & 1023) == 0)
      sharedSearch.helperNodes.fetch_add(1024, std::memory_order_relaxed);
    if (sharedSearch.stop.load(std::memory_order_relaxed)) searchRun.stopSearch = 1;
    return;
  }
  if ((stats.nodes & 1023) == 0 && ProcessClock() > limits.hardDeadline) searchRun.stopSearch = 1;
  if (sharedSearch.depthReached.load(std::memory_order_relaxed)) searchRun.stopSearch = 1;
  if (limits.nodeLimit != 0 && stats.nodes >= limits.nodeLimit) searchRun.stopSearch = 1;
  if (limits.interrupted != nullptr) PollInterruption();
}

void UpdatePv(int ply, const Move& move) {
  strong.pv[ply][ply] = move;
  for (int i = ply + 1; i < strong.pvLength[ply + 1]; i++)
    strong.pv[ply][i] = strong.pv[ply + 1][i];
  strong.pvLength[ply] = std::max(strong.pvLength[ply + 1], ply + 1);
}

// Singular extension: a table move that holds a lower bound deep enough, when every other
// move fails low against a margin below its score at about half the depth, is the only
// good move here and is searched a ply deeper. When the others reach the margin and the
// margin is at or above beta, several moves beat beta and the node cuts (multi-cut).
// Extensions end at twice the root's depth, so that no line grows without end.
constexpr int kSingularDepth = 8;
// How much shallower than the node a table result may be for the test.
constexpr int kSingularEntryLag = 3;
// The margin below the table score, in centipawns a ply of depth.
constexpr int kSingularMargin = 2;

// The table move to extend at this node (from-square 0 for none). `cutScore` is the
// score that cuts the node, -kInfinity when it does not; the search may have been
// stopped meanwhile.
Move SingularMove(const StrongEntry* entry, int depth, int beta, int ply, int* cutScore) {
  *cutScore = -kInfinity;
  if (ply == 0 || strong.excludedMove[ply].from != 0 || depth < kSingularDepth ||
      ply >= 2 * strong.rootDepth || entry == nullptr || entry->from == entry->to ||
      (entry->bound != kLower && entry->bound != kExactScore) ||
      entry->depth < depth - kSingularEntryLag)
    return Move{};
  const int tableScore = FromStored(entry->score, ply);
  if (std::abs(tableScore) >= kMateScore) return Move{};
  // The children have overwritten the check and pin state that the legality test reads.
  AnalyseChecks();
  Move tableMove;
  if (!FindLegalMove(entry->from, entry->to, entry->promotion, &tableMove)) return Move{};

  const int singularBeta = std::max(tableScore - kSingularMargin * depth, -kMateScore + 1);
  strong.excludedMove[ply] = tableMove;
  const int score = Search((depth - 1) / 2, singularBeta - 1, singularBeta, ply, false);
  strong.excludedMove[ply] = Move{};
  // The test's search wrote this ply's line; the node's own search starts it again.
  strong.pvLength[ply] = ply;
  if (searchRun.stopSearch) return Move{};
  if (score < singularBeta) return tableMove;
  if (singularBeta >= beta) *cutScore = singularBeta;
  return Move{};
}

}  // namespace

void EnsureReductions() {
  if (strong.reductionsReady) return;
  for (int depth = 0; depth < 64; depth++)
    for (int moves = 0; moves < 64; moves++)
      strong.reductions[depth][moves] =
          depth == 0 || moves == 0
              ? 0
              : static_cast<uint8_t>(0.75 + std::log(depth) * std::log(moves) / 2.25);
  strong.reductionsReady = true;
}

bool InCheck() {
  const int side = position.sideToMove;
  return IsSquareAttacked(position.kingSquare[side], 1 - side);
}

int Quiesce(int alpha, int beta, int ply) {
  stats.nodes++;
  stats.quiesceNodes++;
  CheckStop();
  if (searchRun.stopSearch) return 0;
  strong.pvLength[ply] = ply;
  searchRun.selectiveDepth = std::max(searchRun.selectiveDepth, ply);
  if (ply >= kMaxSearchPly) return StrongEvaluate();

  // The side to move may stand on its score unless in check, when every evasion counts.
  AnalyseChecks();
  const bool inCheck = checks.checkCount != 0;
  int best = -kInfinity;
  int standPat = 0;
  if (!inCheck) {
    standPat = StrongEvaluate();
    if (standPat >= beta) return standPat;
    if (standPat > alpha) alpha = standPat;
    best = standPat;
  }

  Move* list = nullptr;
  int count = 0;
  GenerateCaptures(&list, &count);
  if (count == 0) return inCheck ? -(kMate - ply) : best;
  int ranks[kMaxMoves];
  for (int i = 0; i < count; i++) ranks[i] = RankMove(list[i], nullptr, ply);
  for (int i = 0; i < count; i++) {
    PickNext(list, ranks, i, count);
    const Move move = list[i];
    if (!inCheck) {
      // A capture that cannot lift the score to alpha even with a margin, or that loses
      // material in the exchange, is not worth a node.
      const bool promotes = move.flags & kPromotion;
      const int victim = move.captured ? KindValue(move.captured) : 0;
      if (!promotes && standPat + victim + 200 < alpha) continue;
      if (!promotes && StaticExchange(move) < 0) continue;
    }
    strong.continuationKey[ply] = ContinuationKey(move);
    MakeMove(move, searchRun.textForm);
    const int score = -Quiesce(-beta, -alpha, ply + 1);
    UnmakeMove();
    if (searchRun.stopSearch) break;
    if (score > best) {
      best = score;
      if (score > alpha) {
        alpha = score;
        if (score >= beta) break;
      }
    }
  }
  FreeMoveList(list);
  return best;
}

int Search(int depth, int alpha, int beta, int ply, bool nullAllowed) {
  const bool pvNode = beta - alpha > 1;
  strong.pvLength[ply] = ply;
  if (ply > 0 && IsDrawByRule()) return 0;
  if (ply >= kMaxSearchPly) return StrongEvaluate();
  // A singular test searches this position again without its table move: such a search
  // neither takes nor leaves a table result, which would be the whole node's.
  const Move excluded = strong.excludedMove[ply];
  const bool excluding = excluded.from != 0;
  if (ply == 0) strong.rootDepth = depth;

  // Step 1. A check is searched one ply deeper; at the horizon the quiescence search.
  const bool inCheck = InCheck();
  if (inCheck) depth++;
  if (depth <= 0) return Quiesce(alpha, beta, ply);
  stats.nodes++;
  stats.interiorNodes++;
  CheckStop();
  if (searchRun.stopSearch) return 0;

  // Step 2. A stored result deep enough ends a node off the principal variation.
  StrongEntry stored;
  const StrongEntry* entry = ProbeEntry(&stored) ? &stored : nullptr;
  if (entry != nullptr && !pvNode && ply > 0 && !excluding && entry->depth >= depth) {
    const int score = FromStored(entry->score, ply);
    if (entry->bound == kExactScore || (entry->bound == kLower && score >= beta) ||
        (entry->bound == kUpper && score <= alpha))
      return score;
  }

  // Step 3. Far above beta near the horizon, or still above it after passing the move: cut.
  // A side whose evaluation rose since its last move is pruned less eagerly.
  const int side = position.sideToMove;
  const int staticScore = inCheck ? -kInfinity : StrongEvaluate();
  strong.staticEval[ply] = staticScore;
  const bool improving = !inCheck && ply >= 2 && staticScore > strong.staticEval[ply - 2];
  // A singular test's search is there to measure the other moves: neither cut applies.
  if (!pvNode && !inCheck && !excluding && depth <= 6 && std::abs(beta) < kMateScore &&
      staticScore - 85 * (depth - improving) >= beta)
    return staticScore;
  if (!pvNode && !inCheck && !excluding && nullAllowed && depth >= 3 && staticScore >= beta &&
      HasPiecesBeyondPawns(side)) {
    const int reduction = 3 + depth / 4 + std::min(3, (staticScore - beta) / 200);
    strong.continuationKey[ply] = 0;
    MakeNullMove();
    const int score = -Search(depth - 1 - reduction, -beta, -beta + 1, ply + 1, false);
    UnmakeNullMove();
    if (searchRun.stopSearch) return 0;
    if (score >= beta) return score >= kMateScore ? beta : score;
  }

  // A node of some depth without a table move is likely new: search it a ply less, and
  // its entry will order the next visit.
  if (depth >= 4 && (entry == nullptr || entry->from == entry->to)) depth--;

  // Step 4. Singular extension: a table move that no other move comes near is searched a
  // ply deeper; when other moves beat beta as well, the node cuts.
  int cutScore;
  const Move singularMove = SingularMove(entry, depth, beta, ply, &cutScore);
  if (searchRun.stopSearch) return 0;
  if (cutScore != -kInfinity) return cutScore;

  // Step 5. The moves, each kind generated when it comes up.
  MovePicker picker(entry, ply, excluded);

  // Step 6. The first move with the whole window, later ones with a null window, quiet
  // late ones reduced first; a move that beats alpha is searched again in full.
  const int entryAlpha = alpha;
  int best = -kInfinity;
  Move bestMove{};
  // Near the horizon, quiet moves late in the order or far below alpha are not searched.
  const bool pruneQuiets = !pvNode && !inCheck && depth <= 4 && std::abs(alpha) < kMateScore;
  const bool futile = pruneQuiets && staticScore + 100 + 120 * depth <= alpha;
  const int lateQuietLimit = improving ? 3 + depth * depth : (3 + depth * depth) / 2;
  // Near the horizon, a capture that loses material in the exchange is not searched.
  const bool pruneCaptures = !pvNode && !inCheck && depth <= 5 && std::abs(alpha) < kMateScore;
  Move triedQuiets[kMaxMoves];
  int quietCount = 0;
  int searched = 0;
  Move move;
  int rank;
  for (int i = 0; picker.Next(&move, &rank); i++) {
    if (ply == 0 && !IsRootCandidate(move)) continue;
    const bool quiet = !(move.flags & (kCapture | kPromotion));
    if (pruneQuiets && quiet && i > 0 && (futile || quietCount >= lateQuietLimit) &&
        best > -kMateScore) {
      // Every later quiet move is pruned the same way: the picker need not find them.
      picker.SkipQuiets();
      continue;
    }
    if (pruneCaptures && !quiet && i > 0 && best > -kMateScore && rank < 0 &&
        StaticExchange(move) < -100 * depth)
      continue;
    strong.continuationKey[ply] = ContinuationKey(move);
    MakeMove(move, searchRun.textForm);
    searched++;
    const int newDepth = SameMove(move, singularMove) ? depth : depth - 1;
    int score;
    if (searched == 1) {
      score = -Search(newDepth, -beta, -alpha, ply + 1, true);
    } else {
      int reduction = 0;
      if (depth >= 3 && i >= 3 && quiet && !inCheck && !InCheck()) {
        reduction = strong.reductions[std::min(depth, 63)][std::min(i, 63)];
        if (pvNode) reduction--;
        if (!improving) reduction++;
        // Killers and the counter-move a ply less; other quiet moves by their history.
        if (rank >= kCounterMoveRank)
          reduction--;
        else
          reduction -= std::clamp(rank / kHistoryPerReduction, -2, 2);
        reduction = std::clamp(reduction, 0, depth - 2);
      }
      score = -Search(newDepth - reduction, -alpha - 1, -alpha, ply + 1, true);
      if (score > alpha && reduction > 0)
        score = -Search(newDepth, -alpha - 1, -alpha, ply + 1, true);
      if (score > alpha && score < beta) score = -Search(newDepth, -beta, -alpha, ply + 1, true);
    }
    UnmakeMove();
    if (searchRun.stopSearch) break;
    if (quiet) triedQuiets[quietCount++] = move;  // one entry a move: never past kMaxMoves
    if (score > best) {
      best = score;
      bestMove = move;
      if (score > alpha) {
        alpha = score;
        UpdatePv(ply, move);
        if (ply == 0) {
          strong.rootBest = move;
          strong.rootScore = score;
          strong.rootBestFound = true;
        }
        if (score >= beta) {
          if (quiet) {
            Move* killers = strong.killers[ply];
            if (!SameMove(move, killers[0])) {
              killers[1] = killers[0];
              killers[0] = move;
            }
            SetCounterMove(move);
            UpdateQuietHistories(move, triedQuiets, quietCount, depth, ply);
          }
          break;
        }
      }
    }
  }
  // No move at all: mate or stalemate; without the excluded move, the table move was the
  // only one, and a singular test fails low.
  if (picker.handedOut == 0) return excluding ? alpha : (inCheck ? -(kMate - ply) : 0);
  if (searchRun.stopSearch) return 0;
  // Every root move left out (searchmoves, or all given a line already): no result.
  if (searched == 0) return -kInfinity;

  // Step 7. Store with the bound the result has against the window; a root searched
  // without some of its moves, or a node without its excluded move, has no result of its
  // own.
  if (excluding || (ply == 0 && strong.rootExcludedCount != 0)) return best;
  const int bound = best >= beta ? kLower : (best > entryAlpha ? kExactScore : kUpper);
  StoreEntry(depth, bound, best, bestMove, ply);
  return best;
}
