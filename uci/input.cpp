// Reading UCI command lines, and the check for waiting input that the search's poll makes.
#include "uci/input.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#endif

UciInput uciInput;

void ResetUciInput(FILE* stream) {
  uciInput = UciInput{};
  uciInput.stream = stream;
}

// True when a read would not block: bytes are waiting or the input has ended.
static bool UciInputReady() {
  const int fd = fileno(uciInput.stream);
  // A stream in memory (tests, the fuzzer) has bytes or has ended.
  if (fd < 0) return true;
#ifdef _WIN32
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD available = 0;
  if (PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return available > 0;
  // Not a pipe: a console or a file, which signals when input is there.
  return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
#else
  pollfd waiting{fd, POLLIN, 0};
  return poll(&waiting, 1, 0) > 0;
#endif
}

// Takes one byte into the partial line. Returns true when that completed a line, which is
// then moved into `line` without its CR and LF; sets `ended` at the end of input.
static bool TakeByte(std::string* line) {
  const int c = fgetc(uciInput.stream);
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
  while (!uciInput.ended && UciInputReady())
    if (TakeByte(line)) return true;
  return false;
}
