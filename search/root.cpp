// The root search: start-up of a search, iterative deepening with an aspiration window
// for the first root move and null-window tests for the rest, the clock polls, the
// early stops, and the finish with statistics and the root store.
#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "engine/attacks.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "eval/evaltables.h"
#include "eval/leaf.h"
#include "search/ordering.h"
#include "search/output.h"
#include "search/search.h"
#include "search/ttable.h"

static inline bool PastDeadline() {
  return ProcessClock() > limits.searchDeadline;
}

// The evaluation tables of the phase, with the blank line of their sums.
static void PrepareEvalTables() {
  FillEvalTables();
  PrintSumsLine();
}

// Searches the root move at `index`, already made on the board, into its line.
static int16_t SearchRootMove(int index, int childDepth, int lower, int upper) {
  return Negate(AlphaBeta(static_cast<int8_t>(childDepth), Negate(upper), Negate(lower),
                          &searchRun.rootPaths[index]->next));
}

// Moves the root move at `index` to the front with its line; the ones before it shift down.
static void MoveToFront(Move* list, int index) {
  const Move move = list[index];
  PathMove* path = searchRun.rootPaths[index];
  memmove(list + 1, list, index * sizeof(Move));
  memmove(searchRun.rootPaths + 1, searchRun.rootPaths, index * sizeof(PathMove*));
  list[0] = move;
  searchRun.rootPaths[0] = path;
}

// The stored root move must be one of the root moves; otherwise it is reported and
// dropped, and the engine stops playing after this search.
static void PutTableMoveFirst(Move* list, int count) {
  TableProbe probe{};
  if (!ProbeTable(&probe)) return;
  int found = -1;
  for (int i = 0; i < count && found < 0; i++)
    if (SameMove(list[i], probe.move)) found = i;
  if (found < 0) {
    StopOnIllegalTableMove(probe.move, false);
  } else if (settings.ttMove && found > 0) {
    MoveToFront(list, found);
  }
}

// The first root move of iteration `d`, in an aspiration window of one pawn around the
// previous score. A fail high is searched again with the window open above; a fail low one
// ply deeper, and the iteration takes that number (*d grows by one). A search that the
// stop cut short (the hard limit, or an error) returns the unwinding score, not a value:
// the previous iteration's move and score stand, and the depth stored at the finish is
// that iteration's. Returns the new best score.
static int16_t SearchFirstRootMove(int* d, int16_t score) {
  int lower = -kInfinity;
  int upper = kInfinity;
  if (*d > 1) {
    const int pawn = pieceWeights.pieceValue[kPawn | kWhite];
    lower = static_cast<int16_t>(score - pawn);
    upper = static_cast<int16_t>(score + pawn);
  }
  const bool stoppedBefore = searchRun.stopSearch != 0;
  const int16_t previousScore = score;
  const int iterationDepth = *d;
  const int16_t v = SearchRootMove(0, *d - 1, lower, upper);
  if (searchRun.stopSearch && !stoppedBefore) return *d == 1 ? 0 : previousScore;
  if (v >= upper && !searchRun.stopSearch) {
    searchRun.lineBound = LineBound::kLowerLine;
    PrintThinkingLine(*d, v, searchRun.rootPaths[0]);
    searchRun.lineBound = LineBound::kExactLine;
    score = SearchRootMove(0, *d - 1, v, kInfinity);
    return searchRun.stopSearch ? previousScore : score;
  }
  if (v <= lower && !searchRun.stopSearch) {
    searchRun.lineBound = LineBound::kUpperLine;
    PrintThinkingLine(*d + 1, v, searchRun.rootPaths[0]);
    searchRun.lineBound = LineBound::kExactLine;
    ++*d;
    score = SearchRootMove(0, *d - 1, -kInfinity, v);
    if (searchRun.stopSearch) {
      *d = iterationDepth;
      return previousScore;
    }
    return score;
  }
  if (PastDeadline()) searchRun.stopSearch = 1;
  PrintThinkingLine(*d, v, searchRun.rootPaths[0]);
  return (searchRun.stopSearch && *d == 1) ? 0 : v;
}

// A later root move: a null-window test against the best score; a move that beats it is
// searched fully and leads, unless the stop cut its full search short. A new leader gets
// its thinking line at once, so that the last line shown always begins with the move the
// engine would play. Returns the new best score.
static int16_t SearchLaterRootMove(Move* list, int i, int d, int16_t score) {
  const int16_t v = SearchRootMove(i, d - 1, score, score + 1);
  if (v > score && !searchRun.stopSearch) {
    const int16_t full = SearchRootMove(i, d - 1, v, kInfinity);
    if (!searchRun.stopSearch) {
      MoveToFront(list, i);
      PrintThinkingLine(d, full, searchRun.rootPaths[0]);
      return full;
    }
  }
  return score;
}

SearchReport SearchRoot(Move* chosenMove, int16_t* chosenScore) {
  const int8_t maxDepth = limits.depthLimit;
  // Step 1. A clean start; the search always plays for the side to move.
  SearchReport report{};
  counters.generatedMoves = 0;
  counters.generatorCalls = 0;
  searchRun.analysisMateFound = 0;
  searchRun.stopSearch = 0;
  searchRun.searchStartTime = WallClock();
  searchRun.textForm = MoveTextForm{position.sideToMove, searchOptions.forceMode};
  for (PathMove*& path : searchRun.rootPaths) path = nullptr;
  stats = SearchStats{};
  if (PastDeadline()) searchRun.stopSearch = 1;

  // Step 2. No depth: a quiescence search whose result is not used, and no move.
  if (maxDepth <= 0) {
    PrepareEvalTables();
    PathMove* line = nullptr;
    Quiesce(-kInfinity, kInfinity, &line, kProbeAtLeaf, 0, 0, 0);
    FreePath(line);
    *chosenMove = Move{};
    return report;
  }
  // Step 3. Too deep to search: only the static score, and no move either.
  if (maxDepth > kMaxDepthLimit) {
    bool storedUsed;
    EvaluateLeaf(NoLegalMove(), 0, 0, 0, searchRun.startPly, &storedUsed);
    *chosenMove = Move{};
    return report;
  }

  // Step 4. Start ply, old entries swept, history cleared, evaluation tables filled.
  searchRun.startPly = history.ply;
  if (history.ply > kMaxStartPly) {
    PrintWarning("Warning: startPly too big!");
    searchRun.startPly = kMaxStartPly;
  }
  if (settings.transpo && !settings.timeStamp) AgeTable();
  ClearHistoryTable();
  PrepareEvalTables();

  // Step 5. Mate or stalemate at the root ends play, also when the search started past its
  // deadline: left in play the engine would start the same search again and again.
  Move* list = nullptr;
  int count = 0;
  GenerateMoves(&list, &count);
  if (count != 0) count = KeepAllowedRootMoves(list, count);
  if (count == 0) {
    report.stalemate =
        !IsSquareAttacked(position.kingSquare[position.sideToMove], 1 - position.sideToMove) &&
        !searchRun.stopSearch;
    report.leavePlay = true;
    searchRun.stopSearch = 1;
    *chosenMove = Move{};
    return report;
  }

  // Step 6. Order, table move first, one line per root move.
  SortMoves(list, count);
  if (settings.transpo) PutTableMoveFirst(list, count);
  for (int i = 0; i < count; i++) searchRun.rootPaths[i] = NewPathMove(list[i]);

  int16_t score = *chosenScore;
  double elapsed = 0;
  int d;
  for (d = 1; d <= maxDepth; d++) {
    // Step 7. Root node: count it.
    stats.interiorNodes++;
    stats.nodes++;
    // Step 8. Each root move in list order.
    for (int i = 0; i < count; i++) {
      // Step 9. The move is searched even when time has just run out.
      MakeMove(list[i], searchRun.textForm);
      if (PastDeadline()) searchRun.stopSearch = 1;
      // Step 10. The first move in an aspiration window, the others by a null-window test.
      if (i == 0)
        score = SearchFirstRootMove(&d, score);
      else
        score = SearchLaterRootMove(list, i, d, score);
      // Step 11. Take the move back; a stop or the deadline ends the iteration.
      UnmakeMove();
      if (PastDeadline() || (limits.interrupted != nullptr && limits.interrupted()))
        searchRun.stopSearch = 1;
      if (searchRun.stopSearch) break;
      // Step 12. Nothing beats a mate at the shortest distance of this depth.
      if (score == kMate - d) {
        if (searchOptions.analyzeMode) {
          searchRun.analysisMateFound = 1;
        } else {
          PrintRemark("--> Shortest mate found, stop searching");
          searchRun.stopSearch = 1;
          break;
        }
      }
    }
    // Step 13. End of the iteration.
    elapsed = WallClock() - searchRun.searchStartTime;
    if (!(list[0].flags & kCapture)) AddHistory(position.sideToMove, list[0], d);
    if (!searchOptions.analyzeMode && score <= -kMateBound) {
      PrintRemark("--> Best value loses, stop searching");
      searchRun.stopSearch = 1;
      break;
    }
    if (PastDeadline()) searchRun.stopSearch = 1;
    if (searchRun.stopSearch) break;
  }

  // Finish.
  *chosenMove = list[0];
  *chosenScore = score;
  FreeMoveList(list);
  for (PathMove*& path : searchRun.rootPaths) {
    FreePath(path);
    path = nullptr;
  }
  PrintNodeStatistics(elapsed);
  if (settings.transpo) {
    const int storedDepth = d - 1 < 31 ? d - 1 : 31;
    StoreTable(storedDepth, kExact, score, *chosenMove, stats.nodes + stats.creditedNodes);
    PrintTableStatistics();
    if (stats.illegalTableMoves != 0) report.leavePlay = true;
  }
  PrintGeneratorStatistics();
  return report;
}
