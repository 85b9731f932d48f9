// The UCI options: what the engine offers, the values the GUI set, and the caps a test
// harness puts on them.
#pragma once

#include <string>

struct UciOptions {
  bool ponder = false;
  int multiPv = 1;
  // Search threads of the strong search (the classic search runs one).
  int threads = 1;
  // Milliseconds kept back from every move for the GUI and the pipe.
  int moveOverhead = 30;
  // The design's search (the default xboard mode's) instead of the strong one.
  bool classic = false;
  bool debug = false;
  // Set when the tables must be made afresh before the next search (Hash, Clear Hash,
  // ucinewgame); the position command does it.
  bool freshTables = true;
};
extern UciOptions uciOptions;
void ResetUciOptions();

// Bounds a harness (the fuzzer) puts on what one command may cost.
struct UciCaps {
  int maxDepth = 96;
  int maxMoveMilliseconds = 1 << 30;
  int maxHashBits = 30;
};
extern UciCaps uciCaps;

// The table size the Hash option stands for, in MB (a power of two).
int HashMegabytes();
// The option lines of the answer to `uci`.
void PrintOptions();
// Carries out "setoption name NAME [value VALUE]" given the text after `setoption`; an
// unknown name or a value out of range is reported with info string and changes nothing.
void SetOptionCommand(const std::string& arguments);
