// Placeholder until the clock lands.
#include "protocol/clock.h"
int timeBudget;
int searchDeadline;
int8_t depthLimit = 96;
int movesPerSession = 40;
int increment;
int timeLeft;
int movesLeft;
int movesLeftTenth;
int ProcessClock() { return 0; }
double WallClock() { return 0; }
void LevelCommand(const char*) {}
void TimeCommand(const char*) {}
void StCommand(const char*) {}
void SdCommand(const char*) {}
void GoClock(int) {}
void StartTurnClock() {}
