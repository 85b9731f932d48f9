// The command input: lines read one at a time, and the read-ahead that lets an analysis
// notice a command while it searches.
#pragma once

#include <cstddef>
#include <cstdio>

#include "protocol/session.h"

struct Input {
  char inputLine[kLineSize] = "";
  char commandWord[kLineSize] = "";
  // Where commands come from; standard input unless a test or fuzzer substitutes a stream.
  FILE* inputStream = stdin;
  // Input read ahead while an analysis searches: the start of the line that stopped it.
  // ReadInputLine hands it out first.
  char pendingInput[kLineSize] = "";
  size_t pendingLength = 0;
  bool pendingComplete = false;
  // The process clock when the engine last had to wait for a line, -1 before any. A
  // line already waiting when it is read was sent no earlier than that: the earliest
  // moment the GUI's clock for a move can have started.
  int lineArrival = -1;
};
extern Input input;
// Back to standard input with nothing read ahead.
void ResetInput();

// Reads one line of at most 255 characters (the rest of a longer line is dropped).
// Returns false at end of input.
bool ReadInputLine(char* line);
// Polled by an analysis search: true when a command has arrived (read ahead for the
// command loop, which then carries it out). A "." line is dropped and does not count.
bool AnalysisInterrupted();
// Polled by the strong mode's search while it is the engine's turn: true when a whole "?"
// line (move now) has come, which is taken. Any other line stays read ahead, and the
// command loop carries it out after the move.
bool MoveNowRequested();
// Answers `line` when it is a ping (pong with its number; nothing without one). Returns
// whether it was one.
bool AnswerPing(const char* line);
// The line read ahead so far, as a string (kLineSize bytes).
void PendingLine(char* line);
// Reads what has arrived, without waiting, until a whole line is read ahead. Returns
// true when one is (input.pendingComplete) or the input has ended (it is not), false
// when the rest of the line has not arrived yet.
bool ReadLineAhead();
// Reads ahead, from what is read ahead already, to the first line that holds a word
// (lines without one are dropped, as the command loop drops them) and copies the word
// into `word` (kLineSize bytes); the line stays read ahead for the command loop. Returns
// false when input ends first.
bool PeekFirstWord(char* word);
// Forgets input read ahead (a harness that switches input streams).
void ClearReadAhead();
