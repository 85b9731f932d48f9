// The UCI search: go with its limits and clock, the lines and the best move it reports,
// and the commands it answers while it runs.
#pragma once

#include <deque>
#include <string>

// What the commands that came during a search leave to the command loop.
struct UciSession {
  // Commands that stopped the search and wait for the loop, in their order.
  std::deque<std::string> deferred;
  bool quit = false;
};
extern UciSession uciSession;
void ResetUciSession();

// Carries out go given the text after `go`: searches the current position and answers
// with exactly one bestmove, a legal move or 0000 when there is none. Words it cannot
// read are reported with info string and left out.
void GoCommand(const std::string& arguments);
// The debug command's argument: on or off.
void DebugCommand(const std::string& arguments);
