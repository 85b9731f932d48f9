// Position model: squares, move tables, set-up, keys, move texts, make and unmake.
#include <gtest/gtest.h>

#include "blackbox.h"
#include "engine/board.h"

TEST(StartUp, QuitPrintsBannerNoticeAndTerminates) {
  EngineRun run = RunEngine("quit\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Contains(run.output, "\nTorvane chess engine v1.40 QT\n------------------------------\n"));
  EXPECT_TRUE(Contains(run.output,
                       "\n--------\n\nThis version of Torvane is Winboard only!.\n\nIt must be loaded into a "
                       "Winboard compatible\n\nchess gui interface.\n\nType 'quit' to terminate\n\n\n> \n> "
                       "\ntorvane terminating!\n"));
  EXPECT_FALSE(Contains(run.output, "Allocated"));
}
