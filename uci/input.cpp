// Reading UCI command lines, and the check for waiting input that the search's poll makes.
#include "uci/input.h"

#include "driver/inputqueue.h"

UciInput uciInput;

void ResetUciInput(FILE* stream) {
  uciInput = UciInput{};
  uciInput.stream = stream;
}

// Takes one byte into the partial line. Returns true when that completed a line, which is
// then moved into `line` without its CR and LF; sets `ended` at the end of input.
static bool TakeByte(std::string* line) {
  const int c = ReadInputByte(uciInput.stream);
  if (c == EOF) {
    uciInput.ended = true;
    if (uciInput.partial.empty()) return false;
  } else if (c != '\n') {
    if (c != '\r' && uciInput.partial.size() < kUciLineLimit)
      uciInput.partial.push_back(static_cast<char>(c));
    return false;
  }
  *line = std::move(uciInput.partial);
  uciInput.partial.clear();
  return true;
}

bool ReadUciLine(std::string* line) {
  while (!uciInput.ended)
    if (TakeByte(line)) return true;
  return false;
}

bool PollUciLine(std::string* line) {
  while (!uciInput.ended && InputByteReady(uciInput.stream))
    if (TakeByte(line)) return true;
  return false;
}
