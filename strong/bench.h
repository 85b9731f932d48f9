// The strong mode's bench: fixed positions searched by the strong search to a fixed depth
// with fixed keys, each with a fresh table, history and killers. Its total node count is
// the strong search's behaviour signature; the results come back as values.
#pragma once

#include <cstdint>

#include "engine/board.h"

// The depth of `torvane bench` and torvane-strongbench without an argument.
constexpr int kStrongBenchDepth = 11;
// The positions of the bench.
constexpr int kStrongBenchPositions = 36;

// One position's search.
struct StrongBenchLine {
  const char* name;
  uint64_t nodes;
  double seconds;
  Move best;
  int16_t score;
};

// The whole bench. `ok` is false when a position could not be set up (`error` says which
// and why; the lines before it are filled in).
struct StrongBenchResult {
  bool ok;
  char error[160];
  int depth;
  int count;
  StrongBenchLine lines[kStrongBenchPositions];
  uint64_t nodes;
  // The main thread's share of the nodes (all of them on one thread): the work on the way
  // to the depth, which the helpers' table entries shorten.
  uint64_t mainNodes;
  double seconds;
};

// Nodes a second of the whole bench; 0 when it took no measurable time.
uint64_t StrongBenchSpeed(const StrongBenchResult& result);

// Runs the bench to `depth` (1..kMaxDepthLimit) and gives the results. `progress`, when
// set, is called after each position with its line (a tool prints it as it comes). The
// keys are drawn from the bench's fixed seed from then on; the hash size is restored, and
// both tables are freed at the end. With more than one of `threads` (the time to a depth
// with helpers), the counts are no signature: they differ from run to run, and the
// helpers' nodes count to the nearest 1024.
StrongBenchResult RunStrongBench(int depth, void (*progress)(const StrongBenchLine&) = nullptr,
                                 int threads = 1);
