// The driver layer's own pieces: the byte queue through which a reader thread hands
// standard input to the front ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "driver/inputqueue.h"

namespace {

// Takes every byte the queue holds until it would wait; "" when it would at once.
std::string TakeWhileReady(ByteQueue* queue) {
  std::string taken;
  while (QueueReady(queue)) {
    const int c = TakeQueuedByte(queue);
    if (c == EOF) break;
    taken += static_cast<char>(c);
  }
  return taken;
}

// Bytes come out in the order they were put, across puts and takes interleaved (the
// taken ones are dropped as the queue grows), and nothing is ready in between.
TEST(ByteQueue, HandsOutBytesInOrderAndIsReadyOnlyWhenOneWaits) {
  struct Step {
    std::string put;       // bytes the reader queues
    std::string expected;  // then taken until the queue would wait
  };
  const std::vector<Step> steps = {
      {"", ""},
      {"go\n", "go\n"},
      {"usermove e2", "usermove e2"},
      {"e4\n", "e4\n"},
      {std::string("a\0b\n", 4), std::string("a\0b\n", 4)},  // a NUL is a byte like any
      {std::string(5000, 'x'), std::string(5000, 'x')},
      {"\xff\n", "\xff\n"},  // a byte above 127 is not mistaken for EOF
  };
  ByteQueue queue;
  EXPECT_FALSE(QueueReady(&queue));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.expected.substr(0, 20));
    QueueBytes(&queue, step.put.data(), step.put.size());
    EXPECT_EQ(QueueReady(&queue), !step.put.empty());
    EXPECT_EQ(TakeWhileReady(&queue), step.expected);
    EXPECT_FALSE(QueueReady(&queue));
  }
}

// The end of the input leaves the bytes before it to be taken, then stays ready with EOF:
// a search polling for input stops, and a read returns at once.
TEST(ByteQueue, EndComesAfterTheBytesQueuedAndStaysReady) {
  ByteQueue queue;
  QueueBytes(&queue, "quit", 4);
  EndQueue(&queue);
  EXPECT_EQ(TakeWhileReady(&queue), "quit");
  for (int i = 0; i < 2; i++) {
    EXPECT_TRUE(QueueReady(&queue));
    EXPECT_EQ(TakeQueuedByte(&queue), EOF);
  }
}

// A taker waiting on an empty queue wakes for the bytes another thread puts, and for the
// end of the input; a lost wake-up would leave this test hanging.
TEST(ByteQueue, WaitingTakerWakesForBytesAndForTheEnd) {
  ByteQueue queue;
  std::thread reader([&queue] {
    QueueBytes(&queue, "ab", 2);
    EndQueue(&queue);
  });
  std::string taken;
  for (int c = TakeQueuedByte(&queue); c != EOF; c = TakeQueuedByte(&queue))
    taken += static_cast<char>(c);
  reader.join();
  EXPECT_EQ(taken, "ab");
}

}  // namespace
