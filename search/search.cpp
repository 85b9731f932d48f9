// State shared by the root, alpha-beta and quiescence searches, the history counters,
// and the legality test for moves that come from the table or from earlier lines.
#include "search/search.h"

#include <chrono>
#include <climits>
#include <cstring>

#include "config/settings.h"
#include "engine/attacks.h"
#include "engine/movegen.h"

SearchLimits limits = {0, INT_MAX, 96, nullptr};
SearchOptions searchOptions;
TORVANE_PER_THREAD SearchStats stats{};
TORVANE_PER_THREAD SearchRun searchRun{};
MoveHistory moveHistory;

void ResetSearchRun() {
  searchRun = SearchRun{};
}

// Taken during static initialisation, before main runs.
static const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

// Interior nodes between two questions whether a command has arrived: often enough to
// answer within milliseconds, seldom enough that the question costs nothing measurable.
constexpr int kPollInterval = 1024;

void PollInterruption() {
  if (--searchRun.pollCountdown > 0) return;
  searchRun.pollCountdown = kPollInterval;
  if (limits.interrupted()) searchRun.stopSearch = 1;
}

bool RootMoveAllowed(const Move& move) {
  if (limits.rootMoves == nullptr) return true;
  for (int i = 0; i < limits.rootMoveCount; i++)
    if (SameMove(limits.rootMoves[i], move)) return true;
  return false;
}

int KeepAllowedRootMoves(Move* list, int count) {
  if (limits.rootMoves == nullptr) return count;
  int kept = 0;
  for (int i = 0; i < count; i++)
    if (RootMoveAllowed(list[i])) list[kept++] = list[i];
  return kept;
}

int ProcessClock() {
  const auto elapsed = std::chrono::steady_clock::now() - processStart;
  return ClampToInt(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

double WallClock() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<double>(
             std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count()) /
         1000.0;
}

void ClearHistoryTable() {
  memset(moveHistory.historyTable, 0, sizeof moveHistory.historyTable);
}

void AddHistory(int colour, const Move& move, int depth) {
  // 2^16 and more vanish in a 16-bit counter; larger shifts would not even be defined.
  if (depth < 0 || depth >= 16) return;
  uint16_t& counter = moveHistory.historyTable[colour][move.from][move.to];
  counter = static_cast<uint16_t>(counter + (1u << depth));  // wraps on purpose
}
