// Reading command lines, and the check for waiting input that an analysis polls.
#include "protocol/input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/settings.h"
#include "driver/inputqueue.h"
#include "search/search.h"

Input input;

void ResetInput() {
  input = Input{};
}

void ClearReadAhead() {
  input.pendingLength = 0;
  input.pendingComplete = false;
}

// Appends one character read from the input to the read-ahead, dropping what does not fit
// (a long line is cut as ReadInputLine cuts it). Returns false at end of input.
static bool ReadAhead() {
  const int c = ReadInputByte(input.inputStream);
  if (c == EOF) return false;
  if (input.pendingLength < kLineSize - 1)
    input.pendingInput[input.pendingLength++] = static_cast<char>(c);
  if (c == '\n') input.pendingComplete = true;
  return true;
}

void PendingLine(char* line) {
  memcpy(line, input.pendingInput, input.pendingLength);
  line[input.pendingLength] = '\0';
}

bool PeekFirstWord(char* word) {
  for (;;) {
    // What a search has read ahead, whole or in part, is the start of the line: the
    // strong mode's turn leaves its lines there for after the move.
    while (!input.pendingComplete && ReadAhead()) {
    }
    char line[kLineSize];
    PendingLine(line);
    if (sscanf(line, "%255s", word) == 1) return true;
    if (!input.pendingComplete) return false;
    ClearReadAhead();
  }
}

bool ReadInputLine(char* line) {
  // Byte by byte rather than fgets: a NUL byte would hide from strlen how much of a long
  // line was read, and the rest of the line would come back as a command of its own.
  // A line the analysis read ahead, whole or in part, comes first.
  size_t length = input.pendingLength;
  memcpy(line, input.pendingInput, length);
  const bool complete = input.pendingComplete;
  ClearReadAhead();
  if (complete) {
    line[length] = '\0';
    return true;
  }
  // A stream in memory never waits; each of its lines counts as just arrived.
  const bool waits = fileno(input.inputStream) < 0 || !InputByteReady(input.inputStream);
  int c = ReadInputByte(input.inputStream);
  if (waits || input.lineArrival < 0) input.lineArrival = ProcessClock();
  if (c == EOF && length == 0) {
    line[0] = '\0';
    return false;
  }
  // A line longer than the buffer is cut: the rest up to its newline is dropped.
  for (; c != EOF; c = ReadInputByte(input.inputStream)) {
    if (length < kLineSize - 1) line[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  line[length] = '\0';
  return true;
}

// Whether the line read ahead is "." alone (blanks aside). Only the bytes of this line
// count: the buffer beyond them still holds earlier lines.
static bool IsStatusRequest() {
  if (input.pendingInput[0] != '.') return false;
  for (size_t i = 1; i < input.pendingLength; i++) {
    const char c = input.pendingInput[i];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

bool AnswerPing(const char* line) {
  char word[kLineSize];
  int consumed = 0;
  if (sscanf(line, "%255s%n", word, &consumed) != 1 || strcmp(word, "ping") != 0) return false;
  // The number follows the first word; without one there is nothing to answer.
  const char* text = line + consumed;
  char* end = nullptr;
  const long long number = strtoll(text, &end, 10);
  if (end != text) printf("pong %d\n", ClampToInt(number));
  return true;
}

// Answers a ping read ahead whole, and drops it; false for any other line.
static bool AnswerPingAhead() {
  if (!input.pendingComplete) return false;
  char line[kLineSize];
  PendingLine(line);
  if (!AnswerPing(line)) return false;
  ClearReadAhead();
  return true;
}

bool ReadLineAhead() {
  while (!input.pendingComplete && InputByteReady(input.inputStream))
    if (!ReadAhead()) return true;
  return input.pendingComplete;
}

bool AnalysisInterrupted() {
  // Reads what has arrived; a "." (a request for a status line) is dropped and the
  // analysis goes on, any other line stops it and waits for the command loop.
  if (input.pendingComplete) return true;
  while (InputByteReady(input.inputStream)) {
    if (!ReadAhead()) return true;  // the end of input stops the analysis too
    if (!input.pendingComplete) continue;
    // The strong mode answers ping at once, the analysis going on.
    if (IsStatusRequest() || (settings.strongMode && AnswerPingAhead())) {
      ClearReadAhead();
      continue;
    }
    return true;
  }
  return false;
}

bool MoveNowRequested() {
  // Only a whole line counts: the start of another command must not be mistaken for it.
  if (!ReadLineAhead() || !input.pendingComplete) return false;
  char line[kLineSize], word[kLineSize];
  PendingLine(line);
  if (sscanf(line, "%255s", word) != 1 || strcmp(word, "?") != 0) return false;
  ClearReadAhead();
  return true;
}
