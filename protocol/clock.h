// The clock commands, the time budget and the process clock.
#pragma once

#include <cstdint>

extern int timeBudget;
extern int searchDeadline;
extern int8_t depthLimit;
extern int movesPerSession;
extern int increment;
extern int timeLeft;
extern int movesLeft;
extern int movesLeftTenth;

// Milliseconds since the process started.
int ProcessClock();
// Wall-clock seconds with a millisecond fraction.
double WallClock();

void LevelCommand(const char* line);
void TimeCommand(const char* line);
void StCommand(const char* line);
void SdCommand(const char* line);
// The budget and move-count adjustment of go, given the count of entered moves.
void GoClock(int count);
// Sets searchDeadline from the clock and the budget at the start of an engine turn.
void StartTurnClock();
