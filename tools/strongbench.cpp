// torvane-strongbench: the strong search's bench (strong/bench.h): fixed positions
// to a fixed depth with fixed keys and fresh tables; the total node count is the strong
// search's signature. Prints the same Nodes: and NPS: lines as torvane-bench, so that
// tools/compare-nps measures it alike.
// Usage: torvane-strongbench [--threads N] [depth]
// With --threads (the time to the depth with helper threads beside the main one) it also
// prints Threads:, Milliseconds: and the main thread's nodes; its node count is then no
// signature.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "search/search.h"
#include "strong/bench.h"

static void PrintLine(const StrongBenchLine& line) {
  printf("%-18s nodes %12" PRIu64 "  ms %8d\n", line.name, line.nodes,
         static_cast<int>(line.seconds * 1000));
  fflush(stdout);
}

int main(int argc, char** argv) {
  int depth = kStrongBenchDepth;
  int threads = 0;  // 0: not asked for, one thread
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      threads = atoi(argv[++i]);
      if (threads < 1 || threads > kMostSearchThreads) {
        fprintf(stderr, "torvane-strongbench: threads must be 1..%d\n", kMostSearchThreads);
        return 1;
      }
    } else {
      depth = atoi(argv[i]);
    }
  }
  if (depth < 1 || depth > kMaxDepthLimit) {
    fprintf(stderr, "torvane-strongbench: depth must be 1..%d\n", kMaxDepthLimit);
    return 1;
  }
  const StrongBenchResult result = RunStrongBench(depth, PrintLine, threads > 0 ? threads : 1);
  if (!result.ok) {
    fprintf(stderr, "torvane-strongbench: %s\n", result.error);
    return 1;
  }
  printf("Depth: %d\n", depth);
  if (threads > 0) {
    printf("Threads: %d\n", threads);
    printf("Milliseconds: %d\n", static_cast<int>(result.seconds * 1000));
    printf("Main thread nodes: %" PRIu64 "\n", result.mainNodes);
  }
  printf("Nodes: %" PRIu64 "\n", result.nodes);
  printf("NPS: %" PRIu64 "\n", StrongBenchSpeed(result));
  return 0;
}
