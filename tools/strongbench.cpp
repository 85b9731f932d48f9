// torvane-strongbench: the strong search's bench (strong/bench.h): fixed positions
// to a fixed depth with fixed keys and fresh tables; the total node count is the strong
// search's signature. Prints the same Nodes: and NPS: lines as torvane-bench, so that
// tools/compare-nps measures it alike.
// Usage: torvane-strongbench [depth]
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "search/search.h"
#include "strong/bench.h"

static void PrintLine(const StrongBenchLine& line) {
  printf("%-18s nodes %12" PRIu64 "  ms %8d\n", line.name, line.nodes,
         static_cast<int>(line.seconds * 1000));
  fflush(stdout);
}

int main(int argc, char** argv) {
  const int depth = argc > 1 ? atoi(argv[1]) : kStrongBenchDepth;
  if (depth < 1 || depth > kMaxDepthLimit) {
    fprintf(stderr, "torvane-strongbench: depth must be 1..%d\n", kMaxDepthLimit);
    return 1;
  }
  const StrongBenchResult result = RunStrongBench(depth, PrintLine);
  if (!result.ok) {
    fprintf(stderr, "torvane-strongbench: %s\n", result.error);
    return 1;
  }
  printf("Depth: %d\n", depth);
  printf("Nodes: %" PRIu64 "\n", result.nodes);
  printf("NPS: %" PRIu64 "\n", StrongBenchSpeed(result));
  return 0;
}
