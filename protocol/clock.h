// The clock commands, the time budget and the limits of an engine turn.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "search/search.h"
#include "strong/timeshare.h"

// The time control and the clock as the GUI gave them; they outlive a game.
struct TimeControl {
  int movesPerSession = 40;
  int increment = 0;
  int timeLeft = 0;
  int movesLeft = 0;
  // The engine's clock as the last time command gave it, in centiseconds; only such a
  // reading bounds the hard limit (level's base, in minutes, also lands in timeLeft).
  bool clockGiven = false;
  int clockReading = 0;
  // level's increment with its fraction (xboard sends 0.1 for a tenth of a second), in
  // milliseconds; the strong mode's clock reads it.
  int incrementMs = 0;
};
extern TimeControl timeControl;
void ResetTimeControl();

// The time an engine turn may take, and its share of the moves left; new starts it
// afresh.
struct TurnBudget {
  int timeBudget = 0;
  int movesLeftTenth = 0;
  // st's time a move in milliseconds while st sets the budget, else 0. The move must come
  // within it, and the time command that GUIs send before each move with st (xboard
  // does) only records the clock; level and sd end it.
  int moveTimeMs = 0;
};
extern TurnBudget turnBudget;
void ResetBudget();

// The least time a turn may take before the hard stop (milliseconds).
constexpr int kLeastSearchTime = 100;
// What st's time a move keeps back for the reply to reach the GUI (milliseconds): the
// search stops for good this long before the time is up.
constexpr int kReplyMargin = 100;

// The lowest depth limit the root search handles (the highest is kMaxDepthLimit of
// search/search.h); sd and the engine turn keep limits.depthLimit inside the two.
constexpr int8_t kMinDepthLimit = 1;
// The budget sd sets: 2^25 ms, so that the depth alone ends the search.
constexpr int kDepthOnlyBudget = 33554432;
// Bound on the moves of a time control, so that its arithmetic cannot overflow.
constexpr int kMaxMovesPerSession = 1000000;

// The depth clamped into kMinDepthLimit..kMaxDepthLimit.
int8_t ClampDepth(int depth);

// The text after `word` when `line` begins with it (case included), else nullptr:
// arguments are read only when the line begins with the command word.
const char* AfterWord(const char* line, const char* word);
// Reads up to `count` whitespace-separated integers (blanks, sign, digits, as %d does,
// but saturated to the int range) into `values`; returns how many were read. A null
// text reads none.
int ReadNumbers(const char* text, int* values, int count);

// Each reads its numbers from the whole input line ("level %d %d %d", "time %d",
// "st %d", "sd %d"); a line without its number changes nothing.
void LevelCommand(const char* line);
void TimeCommand(const char* line);
void StCommand(const char* line);
void SdCommand(const char* line);
// The budget and move-count adjustment of go, given the count of entered moves.
void GoClock(int count);
// Fills in the search limits from the clock and the budget at the start of an engine
// turn: the deadline, the hard deadline (never past st's time a move less the reply
// margin), and the depth limit kept in range.
void StartTurnClock();
// The same for the strong mode: a share of the clock that is left and most of the
// increment, no iteration started after 0.6 of it, the hard stop at three shares but
// never past a quarter of the clock; st's time a move less the reply margin, before any
// clock; depth alone after sd; two to eight seconds a move when no clock was given.
void StartStrongTurnClock();

// The strong mode's turn under a clock: where the turn started, its share of the time
// (the soft limit before the search's findings move it) and its hard deadline, and what
// the iterations so far found.
struct StrongClock {
  bool running = false;
  int start = 0;
  int softBudget = 0;
  int hardDeadline = 0;
  StrongPace pace;
};
extern StrongClock strongClock;
// No turn under a clock (a ponder search before its hit, an analysis).
void StopStrongClock();
// Called by the strong search after each finished iteration of a game's turn: the soft
// limit grows when the best move has just changed or the score fell, and shrinks when
// the same move has stood for several iterations; never past the hard deadline.
void StrongIterationDone(const IterationReport& iteration);
