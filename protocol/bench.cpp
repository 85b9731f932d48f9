// The engine binary's bench: strong/bench.cpp's results in the form distributed
// testing frameworks read.
#include "protocol/bench.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "search/search.h"
#include "strong/bench.h"

namespace {

void PrintBenchLine(const StrongBenchLine& line) {
  printf("%-18s nodes %12" PRIu64 "  ms %8d\n", line.name, line.nodes,
         static_cast<int>(line.seconds * 1000));
  fflush(stdout);
}

}  // namespace

bool IsBenchCommand(int argc, char** argv) {
  return argc > 1 && strcmp(argv[1], "bench") == 0;
}

int RunBenchCommand(int argc, char** argv) {
  const int depth = argc > 2 ? atoi(argv[2]) : kStrongBenchDepth;
  if (depth < 1 || depth > kMaxDepthLimit) {
    fprintf(stderr, "torvane bench: depth must be 1..%d\n", kMaxDepthLimit);
    return 1;
  }
  const StrongBenchResult result = RunStrongBench(depth, PrintBenchLine);
  if (!result.ok) {
    fprintf(stderr, "torvane bench: %s\n", result.error);
    return 1;
  }
  // The last line, the one the frameworks read.
  printf("%" PRIu64 " nodes %" PRIu64 " nps\n", result.nodes, StrongBenchSpeed(result));
  return 0;
}
