// The clock commands, the time budget and the limits of an engine turn.
#pragma once

#include <cstdint>

extern int timeBudget;
// The least time a turn may take before the hard stop (milliseconds).
constexpr int kLeastSearchTime = 100;
extern int movesPerSession;
extern int increment;
extern int timeLeft;
extern int movesLeft;
extern int movesLeftTenth;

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
// turn: the deadline, the hard deadline, and the depth limit kept in range.
void StartTurnClock();
