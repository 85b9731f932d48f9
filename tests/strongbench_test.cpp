// The strong bench (search/strongbench.cpp) in-process and through `torvane bench`.
#include "search/strongbench.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "blackbox.h"
#include "eval/leaf.h"
#include "process.h"
#include "support.h"

namespace {

ProgramRun RunTool(const std::string& name, const std::vector<std::string>& arguments) {
  const std::string dir = MakeScratchDirectory("strongbench_test");
  const ProgramRun run = RunProgram(BuildProgram(name), arguments, dir, "");
  RemoveScratchDirectory(dir);
  return run;
}

}  // namespace

// Each position starts from nothing learnt: a second run counts every position alike, and
// the positions with a mate in one are set up as written and answered with the mate.
TEST(StrongBench, RunsAreAlikeAndFindTheMates) {
  testing::internal::CaptureStdout();
  const StrongBenchResult first = RunStrongBench(3);
  const StrongBenchResult second = RunStrongBench(3);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "");
  ASSERT_TRUE(first.ok) << first.error;
  ASSERT_TRUE(second.ok) << second.error;
  ASSERT_EQ(first.count, kStrongBenchPositions);
  ASSERT_EQ(second.count, kStrongBenchPositions);
  uint64_t sum = 0;
  for (int i = 0; i < first.count; i++) {
    EXPECT_EQ(first.lines[i].nodes, second.lines[i].nodes) << first.lines[i].name;
    EXPECT_GT(first.lines[i].nodes, 0u) << first.lines[i].name;
    sum += first.lines[i].nodes;
  }
  EXPECT_EQ(first.nodes, sum);
  EXPECT_EQ(first.nodes, second.nodes);

  struct Mate {
    const char* name;
    const char* move;
  };
  const Mate mates[] = {{"scholar-mate", "h5f7"}, {"back-rank", "d1d8"}, {"smothered", "g5f7"}};
  for (const Mate& mate : mates) {
    const StrongBenchLine* found = nullptr;
    for (const StrongBenchLine& line : first.lines)
      if (strcmp(line.name, mate.name) == 0) found = &line;
    ASSERT_NE(found, nullptr) << mate.name;
    EXPECT_EQ(found->best.from, Sq(mate.move)) << mate.name;
    EXPECT_EQ(found->best.to, Sq(mate.move + 2)) << mate.name;
    EXPECT_EQ(found->score, kMate - 1) << mate.name;
  }
}

// `torvane bench D` ends with the line testing frameworks read, counting what the bench
// tool counts at the same depth; a depth out of range is refused.
TEST(StrongBench, EngineBenchLineMatchesTheTool) {
  const ProgramRun engine = RunTool("torvane", {"bench", "2"});
  ASSERT_EQ(engine.exitCode, 0) << engine.output << engine.errors;
  const std::vector<std::string> lines = Lines(engine.output);
  ASSERT_FALSE(lines.empty());
  std::smatch last;
  ASSERT_TRUE(std::regex_match(lines.back(), last, std::regex(R"((\d+) nodes (\d+) nps)")))
      << lines.back();

  const ProgramRun tool = RunTool("torvane-strongbench", {"2"});
  ASSERT_EQ(tool.exitCode, 0) << tool.output << tool.errors;
  std::smatch nodes;
  ASSERT_TRUE(std::regex_search(tool.output, nodes, std::regex(R"(\nNodes: (\d+)\n)")))
      << tool.output;
  EXPECT_EQ(last[1].str(), nodes[1].str());

  for (const char* depth : {"0", "97", "x"}) {
    const ProgramRun refused = RunTool("torvane", {"bench", depth});
    EXPECT_EQ(refused.exitCode, 1) << depth;
    EXPECT_EQ(refused.output, "") << depth;
  }
}
