// The UCI front end's command input: whole lines, waited for or taken only when they have
// arrived (the poll while a search runs).
#pragma once

#include <cstdio>
#include <string>

// Longest line kept; the rest of a longer one is dropped (a `position` of a thousand moves
// is some five thousand characters).
constexpr size_t kUciLineLimit = 1 << 16;

struct UciInput {
  FILE* stream = stdin;
  // The bytes of a line that has not yet arrived whole.
  std::string partial;
  bool ended = false;
};
extern UciInput uciInput;
// Reads from `stream` with nothing read ahead.
void ResetUciInput(FILE* stream);

// The next line without its line end; waits for it. False at the end of input.
bool ReadUciLine(std::string* line);
// The next line when it has arrived whole (or input has ended after its last bytes);
// false, without waiting, when none has.
bool PollUciLine(std::string* line);
