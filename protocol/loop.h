// The process: front-end state, the command loop, the engine's turn and game set-up.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/board.h"

constexpr int kLineSize = 256;  // 255 characters and the terminator

extern uint8_t engineSide;
extern int forceMode;
extern int analyzeMode;
extern int icsMode;
extern int xboardMode;
extern int moveCount;
extern int16_t lastScore;
extern Move bestMove;
extern char inputLine[kLineSize];
extern char commandWord[kLineSize];
// True once a game has been set up (by new or edit); commands that need a position wait for it.
extern bool gameReady;
// Where commands come from; standard input unless a test or fuzzer substitutes a stream.
extern FILE* inputStream;

void PrintBanner();
// Returns 1 when input ends or the game has ended.
int CommandLoop();
// Reads and acts on one line; returns 1 when input has ended.
int ReadCommand();
// Thinks and plays; returns 1 when the game has ended.
int EngineTurn();
void InitGame();
// Table, keys, an empty board with white to move, move tables, letters, piece values
// and allocation counters: the common start of a new game and of an edit.
void PrepareEmptyGame();
void ReportAllocations();
void ResetAllocationCounters();
// Reads one line of at most 255 characters (the rest of a longer line is dropped).
// Returns false at end of input.
bool ReadInputLine(char* line);
// Stops playing after an error: engineSide black, stopSearch and forceMode set.
void LeavePlay();
// Ends the process (quit, fatal errors). A test harness may take over the ending
// through endProcessHook, which must not return.
[[noreturn]] void EndProcess(int code);
extern void (*endProcessHook)(int code);
