// Transposition table: start-up messages, slot and replacement rules, packing, mate
// conversion, ageing, and the PathMove lines.
#include "search/ttable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "blackbox.h"
#include "config/settings.h"
#include "engine/board.h"
#include "engine/keys.h"
#include "engine/makemove.h"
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
#include "search/game.h"
#include "search/search.h"
#include "support.h"

namespace {

class TableTest : public testing::Test {
 protected:
  void SetUp() override {
    savedSettings = settings;
    FixHashSeed(99);
    settings.hashBits = 10;
    testing::internal::CaptureStdout();
    InitTranspositionTable(true);
    InitMovePacking();
    char error[128];
    const bool ok = SetupFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", error,
                                 sizeof error);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << error;
    searchRun.startPly = 0;
    stats = SearchStats{};
  }
  void TearDown() override {
    ReleaseTranspositionTable();
    settings = savedSettings;
  }

  static uint64_t Half() { return uint64_t{1} << settings.nrTtBits; }
  // Positions of one index (5) that differ above the index bits.
  static HashKey KeyOf(char name) {
    return HashKey{5 + (uint64_t(name) << 20), 1000 + uint64_t(name)};
  }
  static void Become(char name) { CurrentKey() = KeyOf(name); }
  // Which of the named positions a slot holds ('-' when empty or none of them).
  static char Holder(uint64_t slot) {
    const TableEntry& entry = tableStore.transpositionTable[slot];
    if ((entry.keyBits & 3) == 0) return '-';
    return static_cast<char>(entry.key2 - 1000);
  }
  static void Store(char name, int depth, uint8_t bound, uint64_t count, int16_t value = 10) {
    Become(name);
    StoreTable(depth, bound, value, Move{Sq("e2"), Sq("e4"), 0, 0, kDoublePush}, count);
  }
  static bool Probe(char name, TableProbe* probe) {
    Become(name);
    return ProbeTable(probe);
  }

  EngineSettings savedSettings;
};

}  // namespace

TEST(TableStartUp, MessagesForNineteenBits) {
  const EngineSettings saved = settings;
  settings.hashBits = 19;
  testing::internal::CaptureStdout();
  InitTranspositionTable(true);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(
      out,
      "Choosing default transpo 1\nChoosing default ref 1\nChoosing default nrTtBits 19\n"
      "Choosing default twoLevelTable 1\nChoosing default ttValue 1\nChoosing default ttMove 1\n"
      "Choosing default timeStamp 1\nChoosing default useFlag 1\n"
      "\nSettings\n--------\nRefutation table   : true\nTransposition table: true\n"
      "\nClearing entries with age 721 ply\nKeepmethod   : New\nTwoLevelTable: true\n"
      "UseTtValue   : true\nUseTtMove    : true\nuseFlag      : true\ntimeStamp    : true\n"
      "Initializing transposition table (524288 entries * 40) --> 20971520 bytes\n");
  EXPECT_EQ(settings.nrTtBits, 18);
  EXPECT_EQ(settings.ageLimit, 720);
  EXPECT_EQ(settings.keepMethod, kKeepNew);
  ASSERT_NE(tableStore.transpositionTable, nullptr);
  // Every entry of both halves starts empty.
  for (uint64_t i = 0; i < (uint64_t{1} << 19); i++)
    ASSERT_EQ(tableStore.transpositionTable[i].keyBits & 3, 0u) << i;
  ReleaseTranspositionTable();
  settings = saved;
}

TEST(TableStartUp, ANewTableIsAlignedAndEmptyAgain) {
  const EngineSettings saved = settings;
  // The last table takes the memory that the one before it filled and gave back (in
  // glibc), so a table left uncleared would show there.
  struct Case {
    int hashBits;
  } cases[] = {{8}, {19}, {10}, {10}};
  for (const Case& c : cases) {
    settings.hashBits = c.hashBits;
    ASSERT_TRUE(InitTranspositionTable(false));
    const uint64_t entries = uint64_t{1} << c.hashBits;
    ASSERT_NE(tableStore.transpositionTable, nullptr);
    // A table of 2 MiB or more starts on a huge-page boundary, and so on whole cache lines
    // too; a smaller one is allocated at its size, at the heap's alignment.
    const uintptr_t start = reinterpret_cast<uintptr_t>(tableStore.transpositionTable);
    if (entries * sizeof(TableEntry) >= (uint64_t{1} << 21))
      EXPECT_EQ(start % (uintptr_t{1} << 21), 0u) << c.hashBits;
    else
      EXPECT_EQ(start % alignof(std::max_align_t), 0u) << c.hashBits;
    for (uint64_t i = 0; i < entries; i++)
      ASSERT_EQ(tableStore.transpositionTable[i].keyBits & 3, 0u) << i;
    // Fill every entry, the last byte included, so that the next set-up has to clear
    // (and release) a table in use.
    for (uint64_t i = 0; i < entries; i++) {
      tableStore.transpositionTable[i].keyBits = kExact;
      tableStore.transpositionTable[i].padding[3] = 1;
    }
  }
  ReleaseTranspositionTable();
  EXPECT_EQ(tableStore.transpositionTable, nullptr);
  ReleaseTranspositionTable();  // a second release is harmless
  settings = saved;
}

TEST(TableStartUp, TooFewIndexBitsEndTheProcess) {
  const EngineSettings saved = settings;
  settings.hashBits = 7;  // 6 bits a half
  // The child writes its standard output to standard error, where the death test looks.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        PrepareEmptyGame();
      },
      testing::ExitedWithCode(0), "ERROR: nrTtBits must be at least 7");
  settings = saved;
}

TEST(TableStartUp, NewGameSetsUpTheTable) {
  EngineRun run = RunEngine("new\nquit\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Contains(run.output, "Choosing default transpo 1\nChoosing default ref 1\n"))
      << run.output;
  // The blank line of the empty sums follows.
  EXPECT_TRUE(Contains(run.output, "(524288 entries * 40) --> 20971520 bytes\n\n")) << run.output;
}

TEST_F(TableTest, NoTableMeansMissAndNoOp) {
  ReleaseTranspositionTable();
  TableProbe probe;
  Store('A', 3, kExact, 1);
  EXPECT_FALSE(Probe('A', &probe));
  EXPECT_EQ(probe.depth, -1);
  AgeTable();
}

TEST_F(TableTest, ProbeSlotRules) {
  TableProbe probe;
  // Empty slot 1: a miss after one read.
  EXPECT_FALSE(Probe('A', &probe));
  EXPECT_EQ(stats.tableReads, 1u);

  // First position into slot 1, a colliding one into slot 2.
  Store('A', 5, kExact, 10);
  Store('B', 6, kLowerBound, 20);
  EXPECT_EQ(Holder(5), 'A');
  EXPECT_EQ(Holder(5 + Half()), 'B');
  stats = SearchStats{};
  ASSERT_TRUE(Probe('A', &probe));
  EXPECT_EQ(stats.tableReads, 1u);
  EXPECT_EQ(probe.depth, 5);
  EXPECT_EQ(probe.bound, kExact);
  EXPECT_EQ(probe.nodeCount, 10u);
  ASSERT_TRUE(Probe('B', &probe));
  EXPECT_EQ(stats.tableReads, 3u);
  EXPECT_EQ(stats.tableHits, 2u);
  EXPECT_EQ(probe.depth, 6);
  EXPECT_EQ(probe.bound, kLowerBound);

  // A third position takes slot 2 from the second.
  Store('C', 1, kUpperBound, 30);
  EXPECT_FALSE(Probe('B', &probe));
  ASSERT_TRUE(Probe('C', &probe));

  // Slot 1 empty: a miss after one read, even though slot 2 holds the position.
  tableStore.transpositionTable[5].keyBits = 0;
  stats = SearchStats{};
  EXPECT_FALSE(Probe('C', &probe));
  EXPECT_EQ(stats.tableReads, 1u);
  EXPECT_EQ(stats.tableHits, 0u);

  // The same position overwrites its own slot even with a smaller depth.
  Store('A', 9, kExact, 10);
  Store('A', 2, kUpperBound, 11);
  ASSERT_TRUE(Probe('A', &probe));
  EXPECT_EQ(probe.depth, 2);
  EXPECT_EQ(probe.bound, kUpperBound);

  // Both key words must agree: same key1 with another key2, or same key2 with other high bits.
  CurrentKey() = HashKey{KeyOf('A').key1, 7};
  EXPECT_FALSE(ProbeTable(&probe));
  CurrentKey() = HashKey{KeyOf('A').key1 ^ (uint64_t{1} << 40), KeyOf('A').key2};
  EXPECT_FALSE(ProbeTable(&probe));
}

TEST_F(TableTest, ReplacementSchemes) {
  struct Case {
    const char* name;
    uint8_t keepMethod;
    uint8_t twoLevel;
    uint8_t useFlag;
    int oldFirst;  // slot 1 written 721 plies before the current start ply
    int depthA, depthB;
    uint64_t countA, countB;
    uint8_t boundA, boundB;
    char slot1, slot2;
  } cases[] = {
      {"two-level New", kKeepNew, 1, 1, 0, 5, 9, 10, 90, kExact, kExact, 'A', 'B'},
      {"two-level Old", kKeepOld, 1, 1, 0, 5, 9, 10, 90, kExact, kExact, 'A', 'B'},
      {"two-level New, old slot 1", kKeepNew, 1, 1, 1, 5, 1, 10, 1, kExact, kExact, 'B', 'A'},
      {"two-level Deep, deeper", kKeepDeep, 1, 1, 0, 5, 5, 10, 1, kExact, kExact, 'B', 'A'},
      {"two-level Deep, shallower", kKeepDeep, 1, 1, 0, 5, 4, 10, 90, kExact, kExact, 'A', 'B'},
      // The full depth counts, not the stored 31.
      {"two-level Deep, 35 against a stored 31", kKeepDeep, 1, 1, 0, 40, 35, 10, 90, kExact, kExact,
       'B', 'A'},
      {"two-level Big1, bigger", kKeepBig1, 1, 1, 0, 5, 1, 10, 10, kExact, kExact, 'B', 'A'},
      {"two-level Big1, smaller", kKeepBig1, 1, 1, 0, 5, 9, 10, 9, kExact, kExact, 'A', 'B'},
      {"two-level BigAll, bigger", kKeepBigAll, 1, 1, 0, 5, 1, 10, 11, kExact, kExact, 'B', 'A'},
      {"one-level New", kKeepNew, 0, 1, 0, 5, 1, 10, 1, kExact, kLowerBound, 'B', '-'},
      {"one-level Old", kKeepOld, 0, 1, 0, 5, 9, 10, 90, kExact, kExact, 'A', '-'},
      {"one-level Old, exact over bound", kKeepOld, 0, 1, 0, 5, 1, 10, 1, kLowerBound, kExact, 'B',
       '-'},
      {"one-level Old, useFlag off", kKeepOld, 0, 0, 0, 5, 1, 10, 1, kLowerBound, kExact, 'A', '-'},
      {"one-level Old, bound over exact", kKeepOld, 0, 1, 0, 5, 9, 10, 90, kExact, kUpperBound, 'A',
       '-'},
      {"one-level Old, old slot 1", kKeepOld, 0, 1, 1, 5, 1, 10, 1, kExact, kLowerBound, 'B', '-'},
      {"one-level Deep, deeper", kKeepDeep, 0, 1, 0, 5, 5, 10, 1, kExact, kExact, 'B', '-'},
      {"one-level Deep, shallower", kKeepDeep, 0, 1, 0, 5, 4, 10, 90, kExact, kExact, 'A', '-'},
      {"one-level Big1, bigger", kKeepBig1, 0, 1, 0, 5, 1, 10, 10, kExact, kExact, 'B', '-'},
      {"one-level BigAll, smaller", kKeepBigAll, 0, 1, 0, 5, 9, 10, 9, kExact, kExact, 'A', '-'},
  };
  for (const Case& c : cases) {
    for (uint64_t i = 0; i < 2 * Half(); i++) tableStore.transpositionTable[i].keyBits = 0;
    settings.keepMethod = c.keepMethod;
    settings.twoLevelTable = c.twoLevel;
    settings.useFlag = c.useFlag;
    searchRun.startPly = 100;
    Store('A', c.depthA, c.boundA, c.countA);
    searchRun.startPly = static_cast<uint16_t>(c.oldFirst ? 100 + 721 : 100 + 720);
    Store('B', c.depthB, c.boundB, c.countB);
    EXPECT_EQ(Holder(5), c.slot1) << c.name;
    EXPECT_EQ(Holder(5 + Half()), c.slot2) << c.name;
  }
  EXPECT_EQ(stats.tableWrites, 2 * std::size(cases));
}

TEST_F(TableTest, AgeingIsExactPastStartPly255) {
  struct Case {
    uint16_t written;
    uint16_t now;
    bool old;
  } cases[] = {
      {0, 720, false},
      {0, 721, true},
      {255, 975, false},
      {255, 976, true},
      // The low byte of 300 is 44; the whole start ply decides.
      {300, 1020, false},
      {300, 1021, true},
      {1000, 1100, false},
  };
  settings.timeStamp = 0;
  for (const Case& c : cases) {
    for (uint64_t i = 0; i < 2 * Half(); i++) tableStore.transpositionTable[i].keyBits = 0;
    searchRun.startPly = c.written;
    Store('A', 3, kExact, 1);  // slot 1
    Store('B', 3, kExact, 1);  // slot 2
    EXPECT_EQ(tableStore.transpositionTable[5].age, c.written & 255);
    searchRun.startPly = c.now;
    AgeTable();
    EXPECT_EQ(Holder(5), c.old ? '-' : 'A') << c.written << " " << c.now;
    EXPECT_EQ(Holder(5 + Half()), c.old ? '-' : 'B') << c.written << " " << c.now;
  }
}

TEST_F(TableTest, PackedMoveAndValue) {
  // e2-e4 stored with 25: from-index 33, to-index 35, flag code 1.
  const Move e2e4{Sq("e2"), Sq("e4"), 0, 0, kDoublePush};
  EXPECT_EQ(PackMove(e2e4) | (25 + 16000), 2251341465u);
  CurrentKey() = HashKey{12345, 678};
  StoreTable(4, kExact, 25, e2e4, 3);
  const TableEntry& entry = tableStore.transpositionTable[12345 & (Half() - 1)];
  EXPECT_EQ(static_cast<uint32_t>(entry.packedData), 2251341465u);
  EXPECT_EQ(entry.key2, 678u);
  EXPECT_EQ(entry.keyBits, (uint64_t{12345} & ~(Half() - 1)) | 4 << 2 | kExact);
  TableProbe probe;
  ASSERT_TRUE(ProbeTable(&probe));
  EXPECT_TRUE(SameMove(probe.move, e2e4));
  EXPECT_EQ(probe.value, 25);

  EXPECT_EQ(packing.squareIndex[Sq("a1")], 0);
  EXPECT_EQ(packing.squareIndex[Sq("a2")], 1);
  EXPECT_EQ(packing.squareIndex[Sq("b1")], 8);
  EXPECT_EQ(packing.squareIndex[Sq("h8")], 63);
  for (int i = 0; i < 64; i++) EXPECT_EQ(packing.squareIndex[packing.indexSquare[i]], i);
}

TEST_F(TableTest, MovesSurviveTheRoundTrip) {
  char error[128];
  testing::internal::CaptureStdout();
  const bool ok = SetupFromFen("r3k2r/1P6/8/3pP3/8/8/6p1/R3K2R w KQkq d6 0 1", error, sizeof error);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(ok) << error;
  struct Case {
    Move move;
    int value;
  } cases[] = {
      {{Sq("e1"), Sq("f1"), 0, 0, 0}, 0},
      {{Sq("e1"), Sq("g1"), 0, 0, kShortCastling}, 120},
      {{Sq("e1"), Sq("c1"), 0, 0, kLongCastling}, -120},
      {{Sq("e5"), Sq("d6"), kPawn, 0, kEnPassant | kCapture}, 16767},
      {{Sq("a1"), Sq("a8"), kRook, 0, kCapture}, -16000},
      {{Sq("b7"), Sq("b8"), 0, kQueen | kWhite, kPromotion}, 1},
      {{Sq("b7"), Sq("b8"), 0, kRook | kWhite, kPromotion}, 2},
      {{Sq("b7"), Sq("b8"), 0, kBishop | kWhite, kPromotion}, 3},
      {{Sq("b7"), Sq("a8"), kRook, kKnight | kWhite, kPromotion | kCapture}, -1},
  };
  for (const Case& c : cases) {
    CurrentKey() = HashKey{777, 888};
    StoreTable(2, kLowerBound, static_cast<int16_t>(c.value), c.move, 1);
    TableProbe probe;
    ASSERT_TRUE(ProbeTable(&probe));
    EXPECT_TRUE(SameMove(probe.move, c.move))
        << c.move.from << "-" << c.move.to << " flags " << int(c.move.flags) << " got "
        << probe.move.from << "-" << probe.move.to << " captured " << int(probe.move.captured)
        << " promotion " << int(probe.move.promotion);
    EXPECT_EQ(probe.value, c.value);
    EXPECT_EQ(probe.bound, kLowerBound);
  }
  // A black promotion gets Black's colour bit back.
  position.sideToMove = kBlack;
  const Move g2g1{Sq("g2"), Sq("g1"), 0, kQueen, kPromotion};
  EXPECT_TRUE(SameMove(UnpackMove(PackMove(g2g1)), g2g1));
}

TEST_F(TableTest, MateScoresAreStoredRelativeToThePosition) {
  // Three plies below a root at the start position.
  MakeMove(Move{Sq("e2"), Sq("e4"), 0, 0, kDoublePush}, OwnTextForm());
  MakeMove(Move{Sq("e7"), Sq("e5"), 0, 0, kDoublePush}, OwnTextForm());
  MakeMove(Move{Sq("g1"), Sq("f3"), 0, 0, 0}, OwnTextForm());
  struct Case {
    int16_t value;
    int stored;
    int readAtDistanceOne;
  } cases[] = {
      {9995, 9998, 9997},    {-9995, -9998, -9997}, {9900, 9903, 9902}, {9899, 9899, 9899},
      {-9899, -9899, -9899}, {120, 120, 120},       {-120, -120, -120},
  };
  for (const Case& c : cases) {
    searchRun.startPly = 0;
    StoreTable(4, kExact, c.value, Move{}, 1);
    const TableEntry& entry = tableStore.transpositionTable[CurrentKey().key1 & (Half() - 1)];
    EXPECT_EQ(static_cast<int>(entry.packedData & 0x7fff) - 16000, c.stored) << c.value;
    TableProbe probe;
    ASSERT_TRUE(ProbeTable(&probe));
    EXPECT_EQ(probe.value, c.value);
    searchRun.startPly = 2;  // a later search, one ply above this node
    ASSERT_TRUE(ProbeTable(&probe));
    EXPECT_EQ(probe.value, c.readAtDistanceOne) << c.value;
  }
}

TEST_F(TableTest, DepthIsLimitedTo31) {
  struct Case {
    int depth;
    int stored;
  } cases[] = {{0, 0}, {1, 1}, {30, 30}, {31, 31}, {32, 31}, {40, 31}};
  for (const Case& c : cases) {
    Store('A', c.depth, kUpperBound, 1);
    TableProbe probe;
    ASSERT_TRUE(Probe('A', &probe));
    EXPECT_EQ(probe.depth, c.stored);
    EXPECT_EQ(probe.bound, kUpperBound);  // the depth never spills into the bound bits
  }
}

TEST_F(TableTest, PathMovesAreCountedAndCarryTheirText) {
  counters.allocatedPathMoves = 0;
  play.engineSide = kWhite;
  play.forceMode = 0;
  PathMove* line = NewPathMove(Move{Sq("e2"), Sq("e4"), 0, 0, kDoublePush});
  line->next = NewPathMove(Move{Sq("g1"), Sq("f3"), 0, 0, 0});
  line->next->next = NewPathMove(Move{Sq("b1"), Sq("c3"), 0, 0, 0});
  EXPECT_EQ(counters.allocatedPathMoves, 3);
  EXPECT_STREQ(line->text, " e2-e4 ");
  EXPECT_STREQ(line->next->text, "Ng1-f3 ");
  EXPECT_TRUE(SameMove(line->next->move, Move{Sq("g1"), Sq("f3"), 0, 0, 0}));
  FreePath(line);
  EXPECT_EQ(counters.allocatedPathMoves, 0);
  FreePath(nullptr);
  EXPECT_EQ(counters.allocatedPathMoves, 0);

  // The capture separator follows the rule: 'x' for the engine's own moves outside force mode.
  char error[128];
  testing::internal::CaptureStdout();
  ASSERT_TRUE(SetupFromFen("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", error, sizeof error));
  testing::internal::GetCapturedStdout();
  const Move capture{Sq("e4"), Sq("d5"), kPawn, 0, kCapture};
  struct Case {
    uint8_t engine;
    int force;
    const char* text;
  } cases[] = {{kWhite, 0, " e4xd5 "}, {kWhite, 1, " e4-d5 "}, {kBlack, 0, " e4-d5 "}};
  for (const Case& c : cases) {
    play.engineSide = c.engine;
    play.forceMode = c.force;
    searchRun.textForm = OwnTextForm();  // as a search started now writes its texts
    PathMove* node = NewPathMove(capture);
    EXPECT_STREQ(node->text, c.text);
    EXPECT_EQ(node->next, nullptr);
    FreePath(node);
  }
  EXPECT_EQ(counters.allocatedPathMoves, 0);
}
