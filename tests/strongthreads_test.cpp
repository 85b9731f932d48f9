// The strong search with helper threads: its results, its stop (prompt, no thread left
// running after it), and the shared table's slots, which a torn write must not pass off
// as an entry.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

#include "config/settings.h"
#include "engine/keys.h"
#include "engine/movegen.h"
#include "engine/position.h"
#include "protocol/session.h"
#include "search/game.h"
#include "search/ttable.h"
#include "strong/root.h"
#include "strong/table.h"
#include "support.h"

namespace {

class StrongThreadsTest : public testing::Test {
 protected:
  void SetUp() override {
    savedSettings = settings;
    FixHashSeed(13579);
    settings.hashBits = 14;
    settings.strongMode = 1;
  }
  void TearDown() override {
    ReleaseStrongTable();
    ReleaseTranspositionTable();
    settings = savedSettings;
    limits = SearchLimits{0, INT_MAX, 96, nullptr};
    searchOptions = SearchOptions{};
  }

  static void Place(const char* fen) {
    char error[128];
    testing::internal::CaptureStdout();
    const bool ok = SetupFromFen(fen, error, sizeof error);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << fen << ": " << error;
    ResetSearchRun();
    ResetStrongSearch();
  }

  // Whether `move` is one of the legal moves of the current position.
  static bool IsLegal(const Move& move) {
    Move* list = nullptr;
    int count = 0;
    GenerateMoves(&list, &count);
    bool found = false;
    for (int i = 0; i < count; i++) found = found || SameMove(list[i], move);
    if (count > 0) FreeMoveList(list);
    return found;
  }

  // A silent strong search with `threads` threads (an analysis when `analysis`: no mate or
  // lost position ends it early); the limits are the caller's.
  static Move Search(int threads, int16_t* score, bool analysis = false) {
    searchOptions = SearchOptions{analysis, false, false, false, false, true};
    searchOptions.threads = threads;
    Move best{};
    StrongSearchRoot(&best, score);
    return best;
  }

  EngineSettings savedSettings{};
};

TEST_F(StrongThreadsTest, ThreadsFindWhatOneThreadFinds) {
  struct Case {
    const char* name;
    const char* fen;
    int threads;
    int depth;
    const char* best;  // nullptr: any legal move
    int lowest, highest;
  };
  const Case cases[] = {
      {"mate in one", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 4, 6, "a1a8", kMate - 1, kMate - 1},
      {"a hanging queen", "4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1", 2, 8, "d2d5", 300, kMate},
      // Which thread's entries the main thread meets first decides whether it sees the
      // shortest mate or a longer one; a mate it must see.
      {"mate in two", "2k5/8/3K4/8/8/8/8/7R w - - 0 1", 3, 9, nullptr, kMate - 9, kMate - 3},
      {"the start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3, 9, nullptr, -100,
       100},
      {"a middlegame, black to move",
       "r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PPQ2PPP/R1B2RK1 b - - 3 9", 4, 9, nullptr, -150,
       150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place(c.fen);
    limits = SearchLimits{INT_MAX, INT_MAX, static_cast<int8_t>(c.depth), nullptr};
    int16_t score = 0;
    const Move best = Search(c.threads, &score);
    EXPECT_TRUE(IsLegal(best)) << best.from << "-" << best.to;
    if (c.best != nullptr) {
      EXPECT_EQ(best.from, Sq(c.best));
      EXPECT_EQ(best.to, Sq(c.best + 2));
    }
    EXPECT_GE(score, c.lowest);
    EXPECT_LE(score, c.highest);
  }
}

// When the main thread stops (at its deadline, or for a command its poll has read), the
// helpers stop with it: the search returns soon, with a legal move, and afterwards no
// thread writes the table any more. Many short searches in a row leave nothing behind.
int commandAt = INT_MAX;
bool CommandArrived() {
  return ProcessClock() >= commandAt;
}

TEST_F(StrongThreadsTest, HelpersStopWithTheMainThread) {
  struct Case {
    const char* name;
    bool byCommand;
    int milliseconds;
    int searches;
  };
  const Case cases[] = {
      {"a deadline", false, 150, 1},
      {"a command", true, 150, 1},
      {"searches started and stopped in a row", false, 5, 20},
  };
  Place("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  const size_t tableBytes = (strongTable.mask + 1) * sizeof(StrongSlot);
  std::vector<char> table(tableBytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < c.searches; i++) {
      const int start = ProcessClock();
      limits = SearchLimits{INT_MAX, c.byCommand ? INT_MAX : start + c.milliseconds, 96,
                            c.byCommand ? CommandArrived : nullptr};
      commandAt = start + c.milliseconds;
      int16_t score = 0;
      const Move best = Search(4, &score, true);
      EXPECT_TRUE(IsLegal(best));
      // A generous bound: sanitizer builds run several times slower.
      EXPECT_LT(ProcessClock() - start, c.milliseconds + 1000);
    }
    memcpy(table.data(), strongTable.entries, tableBytes);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(memcmp(table.data(), strongTable.entries, tableBytes), 0);
  }
}

// A slot whose words do not all come from one store (a word changed, or the words of two
// stores of the same position mixed) is not taken for an entry.
TEST_F(StrongThreadsTest, TornSlotsAreNotTrusted) {
  Place("4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1");
  EnsureTable();
  const Move move{Sq("d2"), Sq("d5"), position.board[Sq("d5")], 0, kCapture};
  StoreEntry(7, kLower, 450, move, 0);
  StrongSlot& slot = strongTable.entries[CurrentKey().key1 & strongTable.mask];
  const StrongSlot first = slot;
  StoreEntry(9, kExactScore, -20, Move{Sq("d2"), Sq("d3"), 0, 0, 0}, 0);
  const StrongSlot second = slot;

  StrongEntry entry{};
  slot = first;
  ASSERT_TRUE(ProbeEntry(&entry));
  EXPECT_TRUE(SameEntryMove(entry, move));
  EXPECT_EQ(entry.score, 450);
  EXPECT_EQ(entry.depth, 7);
  EXPECT_EQ(entry.bound, kLower);

  struct Case {
    const char* name;
    StrongSlot slot;
  };
  const Case cases[] = {
      {"the lock changed", {first.lock ^ 1, first.moveWord, first.valueWord}},
      {"the move changed", {first.lock, first.moveWord ^ (uint64_t{1} << 16), first.valueWord}},
      {"the score changed", {first.lock, first.moveWord, first.valueWord ^ 4}},
      {"a later store's move", {first.lock, second.moveWord, first.valueWord}},
      {"a later store's value", {first.lock, first.moveWord, second.valueWord}},
      {"an earlier store's lock", {first.lock, second.moveWord, second.valueWord}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    slot = c.slot;
    EXPECT_FALSE(ProbeEntry(&entry));
  }
}

}  // namespace
