// Standard input as both front ends read it: a byte at a time, and a check, which never
// waits, for whether the next read would wait. On Windows a thread of its own does the
// blocking reads of standard input into a queue; elsewhere poll answers the check.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>

// Bytes handed from the thread that reads them to the thread that takes them, and the end
// of the input after them. The taker locks only at a search's polls and once a byte.
struct ByteQueue {
  std::mutex lock;
  std::condition_variable arrived;  // signalled when bytes come or the input ends
  std::string bytes;                // the bytes from index `taken` on are still to take
  size_t taken = 0;
  bool ended = false;  // no byte will follow those in `bytes`
};
// The reader's side: appends `count` bytes and wakes a taker that waits.
void QueueBytes(ByteQueue* queue, const char* bytes, size_t count);
// The reader's side: the input has ended after the bytes queued.
void EndQueue(ByteQueue* queue);
// True when TakeQueuedByte would not wait: a byte is queued or the input has ended.
bool QueueReady(ByteQueue* queue);
// The next byte, waited for; EOF once the input has ended and every byte is taken.
int TakeQueuedByte(ByteQueue* queue);

// The next byte of `stream`, waited for; EOF at its end. On Windows standard input comes
// through the reader thread, which the first call starts.
int ReadInputByte(FILE* stream);
// True when ReadInputByte(stream) would not wait: a byte has arrived or the input has
// ended. A stream in memory (the tests', the fuzzer's) never waits.
bool InputByteReady(FILE* stream);
