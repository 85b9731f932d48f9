// The clock commands (level, time, st, sd and go's share) and the limits of an engine
// turn.
#include "protocol/clock.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/settings.h"
#include "protocol/input.h"
#include "protocol/session.h"
#include "search/search.h"
#include "strong/timeshare.h"

TimeControl timeControl;
TurnBudget turnBudget;
StrongClock strongClock;

void ResetTimeControl() {
  timeControl = TimeControl{};
}

void ResetBudget() {
  turnBudget = TurnBudget{};
}

int8_t ClampDepth(int depth) {
  if (depth < kMinDepthLimit) return kMinDepthLimit;
  if (depth > kMaxDepthLimit) return static_cast<int8_t>(kMaxDepthLimit);
  return static_cast<int8_t>(depth);
}

const char* AfterWord(const char* line, const char* word) {
  const size_t length = strlen(word);
  return strncmp(line, word, length) == 0 ? line + length : nullptr;
}

int ReadNumbers(const char* text, int* values, int count) {
  if (text == nullptr) return 0;
  int read = 0;
  while (read < count) {
    char* end = nullptr;
    // strtoll saturates where sscanf's %d would be undefined; int range is clamped below.
    const long long value = strtoll(text, &end, 10);
    if (end == text) break;
    values[read++] = ClampToInt(value);
    text = end;
  }
  return read;
}

void LevelCommand(const char* line) {
  int numbers[3];
  // A base written as minutes:seconds stops the reading at the colon, so the
  // increment keeps its old value; each number is taken only if it was read.
  const int read = ReadNumbers(AfterWord(line, "level"), numbers, 3);
  if (read >= 1) {
    // Bounded so that movesPerSession minus the move count can never overflow.
    int moves = numbers[0];
    if (moves > kMaxMovesPerSession) moves = kMaxMovesPerSession;
    if (moves < -kMaxMovesPerSession) moves = -kMaxMovesPerSession;
    timeControl.movesPerSession = moves;
  }
  if (read >= 2) timeControl.timeLeft = numbers[1];
  if (read >= 3) timeControl.increment = numbers[2];
  // A time control replaces a time a move.
  if (read >= 1) turnBudget.moveTimeMs = 0;
  // The increment again, with its fraction: the third word after the command.
  const char* text = AfterWord(line, "level");
  for (int word = 0; text != nullptr && word < 2; word++) {
    text += strspn(text, " \t");
    text += strcspn(text, " \t");
  }
  if (text != nullptr) {
    char* end = nullptr;
    const double seconds = strtod(text, &end);
    if (end != text && seconds >= 0 && seconds < 86400)
      timeControl.incrementMs = static_cast<int>(seconds * 1000 + 0.5);
  }
}

void TimeCommand(const char* line) {
  int centiseconds = 0;
  if (ReadNumbers(AfterWord(line, "time"), &centiseconds, 1) != 1) return;
  timeControl.timeLeft = centiseconds;
  timeControl.clockReading = centiseconds;
  timeControl.clockGiven = true;
  // Under st the reading is the time a move again, not a clock to share out.
  if (turnBudget.moveTimeMs > 0) return;
  turnBudget.movesLeftTenth = timeControl.movesLeft / 10;
  // A twentieth of the clock, plus the increment less one second, plus a few ms.
  const int64_t budget = (static_cast<int64_t>(timeControl.increment) - 1) * 1000 +
                         (static_cast<int64_t>(centiseconds) / 20) * 10 + turnBudget.movesLeftTenth;
  turnBudget.timeBudget = ClampToInt(budget);
}

void StCommand(const char* line) {
  int seconds = 0;
  if (ReadNumbers(AfterWord(line, "st"), &seconds, 1) != 1) return;
  turnBudget.timeBudget = ClampToInt(static_cast<int64_t>(seconds) * 1000);
  turnBudget.moveTimeMs = std::max(turnBudget.timeBudget, 0);
}

void SdCommand(const char* line) {
  int depth = 0;
  if (ReadNumbers(AfterWord(line, "sd"), &depth, 1) != 1) return;
  // The limit is an 8-bit store (300 gives 44); what the search cannot handle is clamped.
  limits.depthLimit = ClampDepth(static_cast<int8_t>(depth & 0xff));
  // About nine hours: the depth alone ends the search until time or st set a budget.
  turnBudget.timeBudget = kDepthOnlyBudget;
  turnBudget.moveTimeMs = 0;
  printf("\ndepth set to %d\n", depth);
}

void GoClock(int count) {
  if (count > 0) {
    timeControl.movesLeft =
        ClampToInt(static_cast<int64_t>(timeControl.movesPerSession) - count / 2);
    turnBudget.movesLeftTenth = timeControl.movesLeft / 10;
    turnBudget.timeBudget =
        ClampToInt(static_cast<int64_t>(turnBudget.timeBudget) + turnBudget.movesLeftTenth);
    play.moveCount = count / 2 + 1;
  } else {
    play.moveCount = count + 1;
  }
}

// What is left of st's time a move at `now`. The GUI's clock started when it sent the
// move or go, which may have waited while the engine was busy (xboard sends them while
// the engine still sets up the game after new): the time counts from the line's arrival.
static int64_t StTimeLeft(int64_t now) {
  const int64_t sent = input.lineArrival >= 0 ? std::min<int64_t>(input.lineArrival, now) : now;
  return turnBudget.moveTimeMs - (now - sent);
}

void StartTurnClock() {
  limits.depthLimit = ClampDepth(limits.depthLimit);
  const int64_t now = ProcessClock();
  limits.searchDeadline = ClampToInt(now + turnBudget.timeBudget);
  // The deadline is looked at only between root moves, so an iteration may start just
  // before it and run far past it; the search stops for good at three budgets, never
  // after half of the clock that is left, and under st before the time a move is up.
  int64_t allowance = 3 * static_cast<int64_t>(turnBudget.timeBudget);
  if (turnBudget.moveTimeMs > 0)
    allowance = std::min<int64_t>(allowance, StTimeLeft(now) - kReplyMargin);
  else if (timeControl.clockGiven)
    allowance =
        std::min<int64_t>(allowance, static_cast<int64_t>(timeControl.clockReading) * 10 / 2);
  limits.hardDeadline = ClampToInt(now + std::max<int64_t>(allowance, kLeastSearchTime));
}

void StartStrongTurnClock() {
  limits.depthLimit = ClampDepth(limits.depthLimit);
  const int64_t now = ProcessClock();
  int64_t soft, hard;
  if (turnBudget.moveTimeMs > 0) {
    // st: the whole time a move, less what the answer takes to travel.
    hard = std::max<int64_t>(StTimeLeft(now) - kReplyMargin, 10);
    soft = hard;
  } else if (timeControl.clockGiven) {
    // Time for GUI and pipe on each move, and a reserve the search never touches.
    const int64_t left = std::max<int64_t>(int64_t{timeControl.clockReading} * 10 - 100, 10);
    const int movesToGo = timeControl.movesPerSession > 0 && timeControl.movesLeft > 0
                              ? std::min(timeControl.movesLeft, 40)
                              : 30;
    const StrongTurnTime turn = StrongClockShare(left, timeControl.incrementMs, movesToGo);
    soft = turn.soft;
    hard = turn.hard;
  } else if (turnBudget.timeBudget == kDepthOnlyBudget) {
    soft = hard = kDepthOnlyBudget;
  } else {
    soft = 2000;
    hard = 8000;
  }
  limits.searchDeadline = ClampToInt(now + std::max<int64_t>(soft, 1));
  limits.hardDeadline = ClampToInt(now + std::max<int64_t>(hard, 5));
  // Under st and sd the turn's time is fixed; a clock's share bends with the search.
  strongClock = StrongClock{};
  strongClock.running = turnBudget.moveTimeMs == 0 && turnBudget.timeBudget != kDepthOnlyBudget;
  strongClock.start = ClampToInt(now);
  strongClock.softBudget = ClampToInt(std::max<int64_t>(soft, 1));
  strongClock.hardDeadline = limits.hardDeadline;
}

void StopStrongClock() {
  strongClock = StrongClock{};
}

void StrongIterationDone(const IterationReport& iteration) {
  if (!strongClock.running) return;
  const int percent =
      StrongPacePercent(&strongClock.pace, iteration.depth, iteration.bestMove, iteration.score);
  const int64_t soft = int64_t{strongClock.softBudget} * percent / 100;
  limits.searchDeadline =
      ClampToInt(std::min<int64_t>(strongClock.start + soft, strongClock.hardDeadline));
}
