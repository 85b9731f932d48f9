// The process: front-end state, the command loop, the engine's turn and game set-up.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/board.h"
#include "engine/movetext.h"
#include "search/search.h"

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
// Set when an analysis search has ended; the next command clears it, and the analysis
// starts again on the position that command leaves.
extern bool analysisIdle;
// Where commands come from; standard input unless a test or fuzzer substitutes a stream.
extern FILE* inputStream;

void PrintBanner();
// Returns 1 when input ends or the game has ended.
int CommandLoop();
// Reads and acts on one line; returns 1 when input has ended.
int ReadCommand();
// Whether the loop's next step is the engine's (a game move or an analysis) rather than
// reading a command.
bool EnginesTurn();
// Thinks and plays; returns 1 when the game has ended.
int EngineTurn();
void InitGame();
// The start of a new game and of an edit: the game set-up's empty board with its
// messages; a table that cannot be used ends the process with the error line.
void PrepareEmptyGame();
// One search for the side to move (the engine plays it) with the front end's options;
// afterwards the front end follows the search's report: the stalemate line, and
// leaving play when there was no move or a stored move was not legal.
void RunSearch(int8_t depth, Move* move, int16_t* score);
// The form in which the front end writes moves: the engine's colour and force mode.
MoveTextForm OwnTextForm();
// The search options that follow from the front end's modes.
SearchOptions OwnSearchOptions();
// Reports a corrupt piece code that the position's table selectors met, and stops playing.
void ReportPositionFault();
// Makes a failed allocation print its error line and end the process.
void InstallFailureHandlers();
void ReportAllocations();
// Reads one line of at most 255 characters (the rest of a longer line is dropped).
// Returns false at end of input.
bool ReadInputLine(char* line);
// Polled by an analysis search: true when a command has arrived (read ahead for the
// command loop, which then carries it out). A "." line is dropped and does not count.
bool AnalysisInterrupted();
// Forgets input read ahead (a harness that switches input streams).
void ClearReadAhead();
// Stops playing after an error: engineSide black, stopSearch and forceMode set.
void LeavePlay();
// Ends the process (quit, fatal errors). A test harness may take over the ending
// through endProcessHook, which must not return.
[[noreturn]] void EndProcess(int code);
extern void (*endProcessHook)(int code);
