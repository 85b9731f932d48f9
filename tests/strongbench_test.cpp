// The strong bench (strong/bench.cpp) in-process and through `torvane bench`, and
// the opening generator tools/openings.cpp: repeatable from its seed, legal positions.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "blackbox.h"
#include "engine/fen.h"
#include "eval/leaf.h"
#include "process.h"
#include "strong/bench.h"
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

// The same seed makes the same file and another seed another one; every position line
// is a FEN the engine reads, and no position comes twice.
TEST(Openings, RepeatableFromTheSeedAndLegal) {
  const std::vector<std::string> small = {"--count", "3", "--depth", "3", "--choice-depth", "2"};
  auto withSeed = [&small](const char* seed) {
    std::vector<std::string> arguments = small;
    arguments.insert(arguments.end(), {"--seed", seed});
    return RunTool("torvane-openings", arguments);
  };
  const ProgramRun first = withSeed("7");
  const ProgramRun again = withSeed("7");
  const ProgramRun other = withSeed("8");
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  EXPECT_EQ(first.output, again.output);
  EXPECT_NE(first.output, other.output);
  EXPECT_TRUE(Contains(first.output, "# seed 7\n")) << first.output;
  EXPECT_TRUE(Contains(first.output, "torvane-openings --seed 7 --count 3 --depth 3 "))
      << first.output;

  std::set<std::string> positions;
  for (const std::string& line : Lines(first.output)) {
    if (line.rfind('#', 0) == 0) continue;
    FenPosition parsed;
    char error[128];
    EXPECT_TRUE(ParseFen(line.c_str(), &parsed, error, sizeof error)) << line << ": " << error;
    // The position without its two counters.
    positions.insert(line.substr(0, line.rfind(' ', line.rfind(' ') - 1)));
  }
  EXPECT_EQ(positions.size(), 3u) << first.output;
}
