// The helper threads of the strong search: started with a copy of the main thread's
// position and records, stopped through the shared flag and joined.
#include "strong/threads.h"

#include <atomic>
#include <system_error>
#include <thread>

#include "engine/attacks.h"
#include "engine/board.h"
#include "search/search.h"
#include "strong/state.h"

SharedSearch sharedSearch;

namespace {

// The main thread's records that each helper copies as it starts; the main thread waits
// until all have, since its own search changes them.
struct HelperStart {
  const Position* position;
  const GameHistory* history;
  const CheckAnalysis* checks;
  const SearchRun* run;
  const StrongSearch* search;
  void (*helperSearch)();
  std::atomic<int> copied{0};
};
HelperStart helperStart;

std::thread helpers[kMostSearchThreads];
int helperCount = 0;

void RunHelper(int index) {
  position = *helperStart.position;
  history = *helperStart.history;
  checks = *helperStart.checks;
  searchRun = *helperStart.run;
  strong = *helperStart.search;
  helperStart.copied.fetch_add(1, std::memory_order_release);
  strong.helperIndex = index;
  searchRun.stopSearch = 0;
  stats = SearchStats{};
  helperStart.helperSearch();
  // The move lists this thread recycled go back to the heap with it.
  ReleaseWaitingBlocks();
}

}  // namespace

void StartHelpers(int count, void (*search)()) {
  helperStart.helperSearch = search;
  helperStart.position = &position;
  helperStart.history = &history;
  helperStart.checks = &checks;
  helperStart.run = &searchRun;
  helperStart.search = &strong;
  helperStart.copied.store(0, std::memory_order_relaxed);
  sharedSearch.stop.store(false, std::memory_order_relaxed);
  helperCount = 0;
  for (int i = 0; i < count && i < kMostSearchThreads; i++) {
    try {
      helpers[helperCount] = std::thread(RunHelper, helperCount + 1);
    } catch (const std::system_error&) {
      break;  // the search goes on with the helpers it has
    }
    helperCount++;
  }
  while (helperStart.copied.load(std::memory_order_acquire) < helperCount)
    std::this_thread::yield();
}

void StopHelpers() {
  sharedSearch.stop.store(true, std::memory_order_relaxed);
  for (int i = 0; i < helperCount; i++) helpers[i].join();
  helperCount = 0;
}
