// The byte queue, and standard input read through it on Windows.
//
// Both front ends read standard input, and the xboard loop hands the stream on to the UCI
// loop after the first line: one queue and one reader thread must serve both, so they live
// here, below the two, rather than in a copy each.
#include "driver/inputqueue.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#endif

void QueueBytes(ByteQueue* queue, const char* bytes, size_t count) {
  {
    const std::lock_guard<std::mutex> hold(queue->lock);
    // The bytes taken are dropped once they are the greater part, so that the string
    // grows no further than the input that waits.
    if (queue->taken > queue->bytes.size() / 2) {
      queue->bytes.erase(0, queue->taken);
      queue->taken = 0;
    }
    queue->bytes.append(bytes, count);
  }
  queue->arrived.notify_one();
}

void EndQueue(ByteQueue* queue) {
  {
    const std::lock_guard<std::mutex> hold(queue->lock);
    queue->ended = true;
  }
  queue->arrived.notify_one();
}

bool QueueReady(ByteQueue* queue) {
  const std::lock_guard<std::mutex> hold(queue->lock);
  return queue->taken < queue->bytes.size() || queue->ended;
}

int TakeQueuedByte(ByteQueue* queue) {
  std::unique_lock<std::mutex> hold(queue->lock);
  queue->arrived.wait(hold, [queue] { return queue->taken < queue->bytes.size() || queue->ended; });
  if (queue->taken == queue->bytes.size()) return EOF;
  return static_cast<unsigned char>(queue->bytes[queue->taken++]);
}

#ifdef _WIN32
namespace {

// Under wine a Windows program's standard input may be a Unix pipe (xboard and the match
// tools start `wine torvane.exe` so), where PeekNamedPipe fails and the handle is always
// signalled: nothing tells without waiting whether a byte has come. A thread that waits in
// the read instead works for every kind of input: pipe, console, file.
//
// The queue is never freed: at the end of the process the reader may still wait in its
// read, or wake from it, and must not find the queue destroyed. The process ends without
// waiting for it.
ByteQueue* standardInput = nullptr;
// Set when the thread could not be started: standard input is then read directly.
bool readDirectly = false;

DWORD WINAPI ReadStandardInput(void* handle) {
  char buffer[4096];
  DWORD got = 0;
  // Any failure ends the input, as it ends a read of the C library.
  while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0)
    QueueBytes(standardInput, buffer, got);
  EndQueue(standardInput);
  return 0;
}

// The queue of standard input, its reader started on the first call; null when the reader
// could not be started.
ByteQueue* StandardInputQueue() {
  if (standardInput == nullptr && !readDirectly) {
    standardInput = new ByteQueue;
    void* handle = reinterpret_cast<void*>(_get_osfhandle(_fileno(stdin)));
    const HANDLE reader = CreateThread(nullptr, 0, ReadStandardInput, handle, 0, nullptr);
    if (reader != nullptr) {
      CloseHandle(reader);
    } else {
      delete standardInput;
      standardInput = nullptr;
      readDirectly = true;
    }
  }
  return standardInput;
}

}  // namespace
#endif

int ReadInputByte(FILE* stream) {
#ifdef _WIN32
  if (stream == stdin && StandardInputQueue() != nullptr)
    return TakeQueuedByte(StandardInputQueue());
#endif
  return fgetc(stream);
}

bool InputByteReady(FILE* stream) {
  const int fd = fileno(stream);
  // A stream in memory (tests, the fuzzer) never blocks: it has bytes or it has ended, and
  // its end must stop a search as the end of a pipe does.
  if (fd < 0) return true;
#ifdef _WIN32
  if (stream == stdin) {
    // Without its reader nothing can be known without waiting: the search runs on to its
    // own end.
    ByteQueue* queue = StandardInputQueue();
    return queue != nullptr && QueueReady(queue);
  }
  // Another stream is a file that a test reads commands from: it has bytes or has ended.
  return true;
#else
  // Standard input is unbuffered, so no byte hides in the stream's own buffer.
  pollfd waiting{fd, POLLIN, 0};
  return poll(&waiting, 1, 0) > 0;
#endif
}
