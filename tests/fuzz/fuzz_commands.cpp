// Fuzz target: arbitrary bytes as the engine's standard input, line by line through the
// command loop's two steps (edit mode, move input and clock commands included), once in
// the default mode and once more in the strong mode, so that every input, the seeds too,
// reaches both searches with the meaning it always had. Depth, time and table size are
// capped before every step so that engine turns stay fast.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/settings.h"
#include "engine/board.h"
#include "engine/keys.h"
#include "eval/evaltables.h"
#include "protocol/clock.h"
#include "protocol/commands.h"
#include "protocol/display.h"
#include "protocol/gameend.h"
#include "protocol/input.h"
#include "protocol/loop.h"
#include "protocol/moveinput.h"
#include "protocol/session.h"
#include "protocol/setup.h"
#include "protocol/turn.h"
#include "search/search.h"
#include "search/ttable.h"
#include "strong/root.h"
#include "strong/table.h"

static jmp_buf endOfProcess;
[[noreturn]] static void CatchEnd(int) {
  longjmp(endOfProcess, 1);
}

// Every process starts afresh; the fuzzer runs many inputs in one process.
static void ResetToProcessStart(const EngineSettings& defaults) {
  settings = defaults;
  ResetFrontEnd();
  evalState.endgameReached = evalState.raisedPawnValue = 0;
  limits.searchDeadline = 0;
  limits.depthLimit = 96;
  ResetSearchRun();
}

static void CapLimits() {
  if (limits.depthLimit > 2) limits.depthLimit = 2;
  if (turnBudget.timeBudget > 5) turnBudget.timeBudget = 5;
  if (settings.hashBits > 10) settings.hashBits = 10;
}

// One input as a process of the mode would run it, from the process's start to its end
// or the end of the input.
static void RunInput(std::string bytes, const EngineSettings& defaults, bool strong) {
  FILE* stream = fmemopen(bytes.data(), bytes.size() + (bytes.empty() ? 1 : 0), "r");
  if (stream == nullptr) return;
  ResetToProcessStart(defaults);
  if (strong) {
    // As -strong sets it: a settings file read at `new` keeps the mode. What an earlier
    // input taught the strong search (history, killers) is forgotten; its table comes
    // at the first search, as in a fresh process.
    settings.strongMode = settings.strongSwitch = 1;
    CapLimits();
    ResetStrongSearch();
    ReleaseStrongTable();
  }
  input.inputStream = stream;
  if (setjmp(endOfProcess) == 0) {
    play.forceMode = 1;
    for (;;) {
      CapLimits();
      if (EnginesTurn() ? EngineTurn() : ReadCommand()) break;
    }
  }
  input.inputStream = stdin;
  fclose(stream);
  // What an input allocated goes with it: the tables, and the move lists and path moves
  // kept for reuse. Carried into the next input, they would make inputs look like leaks
  // to libFuzzer, which then runs them again under the leak checker, and a block reused
  // after it was given back would stay hidden from AddressSanitizer.
  ReleaseTranspositionTable();
  ReleaseStrongTable();
  ReleaseWaitingBlocks();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const EngineSettings defaults = settings;
  static const bool ready = [] {
    FixHashSeed(1);
    SetEndProcessHook(CatchEnd);
    // memory N sets up the strong table at once, so its size is capped here rather than
    // before each step: a few MB, not the gigabytes a line may ask for.
    strongTable.mostBits = 17;
    return freopen("/dev/null", "w", stdout) != nullptr;
  }();
  (void)ready;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const bool strong : {false, true}) RunInput(bytes, defaults, strong);
  return 0;
}
