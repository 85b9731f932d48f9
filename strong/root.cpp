// The strong mode's search of a turn: iterative deepening, several lines when asked, and
// aspiration windows around the last score.
#include "strong/root.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "engine/movegen.h"
#include "search/output.h"
#include "strong/ordering.h"
#include "strong/search.h"
#include "strong/state.h"
#include "strong/table.h"
#include "strong/threads.h"

namespace {

// The principal variation as a line of moves for the thinking line.
void PrintIteration(int depth, int score) {
  searchRun.otherThreadNodes = sharedSearch.helperNodes.load(std::memory_order_relaxed);
  PathMove nodes[kMaxSearchPly + 1];
  const int length = strong.pvLength[0];
  for (int i = 0; i < length; i++) {
    nodes[i].move = strong.pv[0][i];
    nodes[i].text[0] = '\0';
    nodes[i].next = i + 1 < length ? &nodes[i + 1] : nullptr;
  }
  PrintThinkingLine(depth, static_cast<int16_t>(score), length > 0 ? nodes : nullptr);
}

// One root line of iteration `depth`: from depth 5 in a window around `previous`, widened
// on the side it fails. Returns the score; strong.rootBestFound tells whether a root move
// was searched in full.
int AspirationSearch(int depth, int previous) {
  int window = 25;
  int alpha = -kInfinity, beta = kInfinity;
  if (depth >= 5 && std::abs(previous) < kMateScore) {
    alpha = std::max(previous - window, -kInfinity);
    beta = std::min(previous + window, static_cast<int>(kInfinity));
  }
  strong.rootBestFound = false;
  int result;
  for (;;) {
    result = Search(depth, alpha, beta, 0, false);
    if (searchRun.stopSearch) break;
    if (result <= alpha) {
      // A root without a move to search fails low however wide the window.
      if (alpha <= -kInfinity) break;
      beta = (alpha + beta) / 2;
      alpha = std::max(result - window, -kInfinity);
    } else if (result >= beta) {
      beta = std::min(result + window, static_cast<int>(kInfinity));
    } else {
      break;
    }
    window *= 2;
  }
  return result;
}

// The line of a root move that an iteration cut short by the stop found best: the
// principal variation when it still begins with that move, else the move alone.
void PrintStoppedIteration(int depth, int score, const Move& move) {
  if (strong.pvLength[0] == 0 || !SameMove(strong.pv[0][0], move)) {
    strong.pv[0][0] = move;
    strong.pvLength[0] = 1;
  }
  PrintIteration(depth, score);
}

// Whether the main thread plays a helper's deeper result: in a game's search of one line.
bool PlaysHelperResult() {
  return searchOptions.multiPv <= 1 && !searchOptions.analyzeMode;
}

// A helper thread's search of the root that the main thread searches: deeper and deeper
// on its own records, printing nothing, until the shared stop or the depth limit.
void HelperSearch() {
  // Odd helpers start a ply deeper than the main thread, so that the threads spread over
  // two depths and fill the table for each other.
  const int ahead = strong.helperIndex % 2;
  int previous = 0;
  for (int depth = 1 + ahead; depth <= limits.depthLimit && depth < kMaxSearchPly; depth++) {
    strong.rootExcludedCount = 0;
    const int result = AspirationSearch(depth, previous);
    if (searchRun.stopSearch) break;
    if (!strong.rootBestFound) continue;
    previous = result;
    {
      const std::lock_guard<std::mutex> lock(sharedSearch.resultLock);
      HelperResult& deepest = sharedSearch.deepest;
      if (depth > deepest.depth && strong.pvLength[0] > 0) {
        deepest.depth = depth;
        deepest.selectiveDepth = searchRun.selectiveDepth;
        deepest.score = result;
        deepest.pvLength = strong.pvLength[0];
        std::copy_n(strong.pv[0], deepest.pvLength, deepest.pv);
      }
    }
    if (depth >= limits.depthLimit && PlaysHelperResult())
      sharedSearch.depthReached.store(true, std::memory_order_relaxed);
  }
}

}  // namespace

SearchReport StrongSearchRoot(Move* bestMove, int16_t* score) {
  SearchReport report{};
  // Step 1. The turn's state.
  searchRun.stopSearch = 0;
  searchRun.analysisMateFound = 0;
  searchRun.selectiveDepth = 0;
  searchRun.searchStartTime = WallClock();
  searchRun.startPly = history.ply;
  searchRun.textForm = MoveTextForm{position.sideToMove, searchOptions.forceMode};
  stats = SearchStats{};
  sharedSearch.helperNodes.store(0, std::memory_order_relaxed);
  sharedSearch.deepest.depth = 0;
  sharedSearch.depthReached.store(false, std::memory_order_relaxed);
  EnsureTable();
  EnsureReductions();
  HalveHistory();
  for (auto& pair : strong.killers) pair[0] = pair[1] = Move{};

  // Step 2. No move at the root: mate or stalemate ends play.
  Move* list = nullptr;
  int count = 0;
  GenerateMoves(&list, &count);
  if (count != 0) count = KeepAllowedRootMoves(list, count);
  if (count == 0) {
    report.stalemate = !InCheck();
    report.leavePlay = true;
    *bestMove = Move{};
    return report;
  }
  // Helpers search the same root beside this thread from here on.
  const int threads = std::clamp(searchOptions.threads, 1, kMostSearchThreads);
  if (threads > 1) StartHelpers(threads - 1, HelperSearch);
  // Until an iteration has found better, the first move stands.
  Move chosen = list[0];
  int chosenScore = 0;
  FreeMoveList(list);
  const int lines = std::clamp(searchOptions.multiPv, 1, count);
  int lineScores[kMaxRootMoves] = {};
  // The root move of the last first line shown, none before the first, and its score.
  Move shown{};
  int shownScore = 0;
  // The first two moves of the last full line, for the reply the move expects.
  Move lineStart{}, lineReply{};
  // The last iteration this thread finished.
  int finishedDepth = 0;

  // Step 3. Deeper and deeper; each further line leaves out the root moves of the lines
  // before it.
  for (int depth = 1; depth <= limits.depthLimit && depth < kMaxSearchPly; depth++) {
    strong.rootExcludedCount = 0;
    for (int line = 0; line < lines; line++) {
      const int result = AspirationSearch(depth, line == 0 ? chosenScore : lineScores[line]);
      // A stopped iteration still gives its best root move when one was searched in full.
      if (line == 0 && strong.rootBestFound) {
        chosen = strong.rootBest;
        chosenScore = searchRun.stopSearch ? strong.rootScore : result;
      }
      if (searchRun.stopSearch || !strong.rootBestFound) break;
      lineScores[line] = line == 0 ? chosenScore : result;
      searchRun.multiPvLine = line + 1;
      PrintIteration(depth, lineScores[line]);
      if (line == 0 && strong.pvLength[0] > 0) {
        shown = strong.pv[0][0];
        shownScore = lineScores[0];
      }
      if (line == 0 && strong.pvLength[0] > 1) {
        lineStart = strong.pv[0][0];
        lineReply = strong.pv[0][1];
      }
      strong.rootExcluded[strong.rootExcludedCount++] = strong.rootBest;
    }
    searchRun.multiPvLine = 1;
    strong.rootExcludedCount = 0;
    if (searchRun.stopSearch) {
      // A move found in the unfinished iteration is played, or a mate found for the move
      // shown: a line says so first. (A stop in a later line finds the first line's move
      // shown already.)
      const bool newMate = std::abs(chosenScore) >= kMateScore && chosenScore != shownScore;
      if (strong.rootBestFound && (!SameMove(chosen, shown) || newMate))
        PrintStoppedIteration(depth, chosenScore, chosen);
      break;
    }
    finishedDepth = depth;
    if (limits.iterationDone != nullptr)
      limits.iterationDone(IterationReport{depth, chosen, chosenScore});
    // Step 4. A mate within reach ends a game's search; no iteration starts past the
    // deadline.
    if (!searchOptions.analyzeMode && std::abs(chosenScore) >= kMate - depth) break;
    if (ProcessClock() > limits.searchDeadline) break;
  }
  if (threads > 1) {
    StopHelpers();
    // A helper that finished an iteration deeper than this thread's last one saw further:
    // its line is shown and its move played (a game's single line only). A mate this
    // thread has found stands: a deeper line reduced past it proves nothing against it.
    const HelperResult& deepest = sharedSearch.deepest;
    if (PlaysHelperResult() && deepest.depth > finishedDepth && chosenScore < kMateScore) {
      searchRun.selectiveDepth = std::max(searchRun.selectiveDepth, deepest.selectiveDepth);
      strong.pvLength[0] = deepest.pvLength;
      std::copy_n(deepest.pv, deepest.pvLength, strong.pv[0]);
      PrintIteration(deepest.depth, deepest.score);
      chosen = deepest.pv[0];
      chosenScore = deepest.score;
      lineStart = deepest.pv[0];
      lineReply = deepest.pvLength > 1 ? deepest.pv[1] : Move{};
    }
  }
  // The next search, of either kind, counts its own nodes.
  searchRun.otherThreadNodes = 0;
  *bestMove = chosen;
  *score = static_cast<int16_t>(chosenScore);
  if (SameMove(lineStart, chosen))
    report.ponderMove = lineReply;
  else if (strong.pvLength[0] > 1 && SameMove(strong.pv[0][0], chosen))
    report.ponderMove = strong.pv[0][1];
  return report;
}

void ResetStrongSearch() {
  ReleaseStrongTable();
  EnsureTable();
  for (auto& bySide : strong.historyScore)
    for (auto& byFrom : bySide) std::fill(std::begin(byFrom), std::end(byFrom), 0);
  for (auto& pair : strong.killers) pair[0] = pair[1] = Move{};
  std::fill(std::begin(strong.excludedMove), std::end(strong.excludedMove), Move{});
  for (auto& byFrom : strong.counterMoves) std::fill(std::begin(byFrom), std::end(byFrom), Move{});
  for (auto& byKey : strong.continuationHistory) std::fill(std::begin(byKey), std::end(byKey), 0);
}
