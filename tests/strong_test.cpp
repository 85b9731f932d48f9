// The strong mode's search: the exchange value, the pass used by the null-move test, the
// search's results on positions with one right answer, and the clock of its turns.
#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <climits>
#include <cstdio>
#include <map>
#include <string>

#include "config/settings.h"
#include "engine/board.h"
#include "engine/keys.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/position.h"
#include "eval/leaf.h"
#include "protocol/clock.h"
#include "protocol/session.h"
#include "protocol/turn.h"
#include "search/game.h"
#include "search/ttable.h"
#include "strong/ordering.h"
#include "strong/root.h"
#include "strong/search.h"
#include "strong/state.h"
#include "strong/table.h"
#include "support.h"

namespace {

class StrongTest : public testing::Test {
 protected:
  void SetUp() override {
    savedSettings = settings;
    FixHashSeed(24680);
    settings.hashBits = 14;
    settings.strongMode = 1;
    modes.postThinking = 0;
    modes.analyzeMode = 0;
  }
  void TearDown() override {
    ReleaseStrongTable();
    ReleaseTranspositionTable();
    settings = savedSettings;
    modes.postThinking = 1;
    play.forceMode = 1;
    play.engineSide = kBlack;
  }

  void Place(const char* fen) {
    char error[128];
    testing::internal::CaptureStdout();
    const bool ok = SetupFromFen(fen, error, sizeof error);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << fen << ": " << error;
    play.engineSide = position.sideToMove;
    play.forceMode = 0;
    ResetSearchRun();
  }

  // The legal move written in coordinates; from-square 0 when there is none.
  static Move Find(const char* coordinates) {
    Move* list = nullptr;
    int count = 0;
    GenerateMoves(&list, &count);
    Move found{};
    for (int i = 0; i < count; i++)
      if (list[i].from == Sq(coordinates) && list[i].to == Sq(coordinates + 2)) found = list[i];
    if (count > 0) FreeMoveList(list);
    return found;
  }

  struct Result {
    Move best;
    int16_t score;
  };
  // `report`, when set, receives the thinking lines.
  static Result Search(int depth, void (*report)(const ThinkingLine&) = nullptr) {
    limits.depthLimit = static_cast<int8_t>(depth);
    limits.searchDeadline = INT_MAX;
    limits.hardDeadline = INT_MAX;
    limits.interrupted = nullptr;
    searchOptions = OwnSearchOptions();
    searchOptions.reportLine = report;
    Result result{};
    testing::internal::CaptureStdout();
    StrongSearchRoot(&result.best, &result.score);
    testing::internal::GetCapturedStdout();
    return result;
  }

  EngineSettings savedSettings{};
};

}  // namespace

TEST_F(StrongTest, StaticExchangeOfCaptures) {
  struct Case {
    const char* name;
    const char* fen;
    const char* move;
    int value;
  };
  const Case cases[] = {
      {"an undefended pawn", "4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", 100},
      {"a knight defended by a pawn, taken by a pawn", "4k3/8/4p3/3n4/4P3/8/8/4K3 w - - 0 1",
       "e4d5", 220},
      {"a pawn defended by a pawn, taken by the queen", "4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1",
       "d1d5", -850},
      {"a pawn defended by a rook, the rooks doubled behind", "3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1",
       "d2d5", 100},
      {"a pawn defended by a rook, one rook", "3rk3/8/8/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", -400},
      {"en passant, undefended", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},
      {"a rook defended by the king, taken by a bishop", "8/8/8/8/8/2k5/3r4/4B1K1 w - - 0 1",
       "e1d2", 170},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place(c.fen);
    const Move move = Find(c.move);
    ASSERT_NE(move.from, 0);
    EXPECT_EQ(StaticExchange(move), c.value);
  }
}

// A pass changes the side to move, the key (the side and any en-passant square) and
// nothing on the board, and is taken back exactly.
TEST_F(StrongTest, NullMoveIsTakenBackExactly) {
  Place("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  const Snapshot before = TakeSnapshot();
  const HashKey key = CurrentKey();
  MakeNullMove();
  EXPECT_EQ(position.sideToMove, kBlack);
  EXPECT_EQ(history.enPassantSquare[history.ply], kNoEnPassant);
  EXPECT_FALSE(SameKey(CurrentKey(), key));
  char why[160];
  EXPECT_TRUE(PositionIsConsistent(why, sizeof why)) << why;
  // No repetition is seen across the pass.
  EXPECT_EQ(EarlierOccurrences(1), 0);
  UnmakeNullMove();
  EXPECT_TRUE(SameSnapshot(before, TakeSnapshot()));
  EXPECT_TRUE(PositionIsConsistent(why, sizeof why)) << why;
}

TEST_F(StrongTest, FindsTheMoveThePositionCallsFor) {
  struct Case {
    const char* name;
    const char* fen;
    int depth;
    const char* best;  // nullptr: any move that keeps the score
    int score;         // INT_MIN: any score above +300; INT_MAX: a mate within the depth
  };
  const Case cases[] = {
      {"mate in one", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3, "a1a8", kMate - 1},
      {"mate, not stalemate", "k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 5, "c1c8", kMate - 1},
      {"a hanging queen", "4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1", 4, "d2d5", INT_MIN},
      {"the knight fork", "4k3/8/q7/3N4/8/8/4P3/4K3 w - - 0 1", 4, "d5c7", INT_MIN},
      // Mates in two whose moves are quiet: found and scored as mates by a full search.
      // After the quiet king move the mate comes at the horizon of a late, reduced root
      // move, so a longer mate may be found first, and a mate found ends the search.
      {"mate in two after a quiet move", "7k/8/5K2/8/8/8/8/1R6 w - - 0 1", 8, nullptr, INT_MAX},
      {"mate in two with a quiet check", "2k5/8/3K4/8/8/8/8/7R w - - 0 1", 8, nullptr, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place(c.fen);
    const Result result = Search(c.depth);
    if (c.best != nullptr) {
      EXPECT_TRUE(SameMove(result.best, Find(c.best)))
          << result.best.from << "-" << result.best.to << " " << result.score;
    }
    if (c.score == INT_MIN)
      EXPECT_GT(result.score, 300);
    else if (c.score == INT_MAX)
      EXPECT_GE(result.score, kMate - c.depth);
    else
      EXPECT_EQ(result.score, c.score);
  }
}

// A search stopped within an iteration plays the best root move that the iteration has
// searched in full. When that move scores a mate, the last line shows the mate, also when
// the move is the one shown already. Every stop over the search's nodes is tried.
TEST_F(StrongTest, AStoppedSearchShowsTheMateItPlays) {
  static int16_t lastShown;
  // The mate in two of the case above whose first move is a quiet check.
  const char* fen = "2k5/8/3K4/8/8/8/8/7R w - - 0 1";
  constexpr int kDepth = 8;
  Place(fen);
  ResetStrongSearch();
  limits.nodeLimit = 0;
  Search(kDepth);
  const uint64_t whole = stats.nodes;
  ASSERT_GT(whole, 200u);
  int matesPlayed = 0;
  for (uint64_t stop = whole / 200; stop < whole; stop += whole / 200) {
    SCOPED_TRACE(stop);
    Place(fen);
    ResetStrongSearch();
    limits.nodeLimit = stop;
    lastShown = 0;
    const Result result = Search(kDepth, [](const ThinkingLine& line) { lastShown = line.score; });
    if (result.score < kMateScore) continue;
    matesPlayed++;
    EXPECT_EQ(lastShown, result.score);
  }
  limits.nodeLimit = 0;
  EXPECT_GT(matesPlayed, 0);
}

// A node searched without one of its moves, as the singular test searches it: the move
// left out is never played, the position's table entry neither ends the node nor is
// written over, and a position whose only move is left out fails low instead of scoring
// a stalemate.
TEST_F(StrongTest, SearchWithoutAMove) {
  struct Case {
    const char* name;
    const char* fen;
    const char* excluded;
    bool stored;  // a deep entry says the move left out wins a queen
    int alpha;    // the null window (alpha, alpha + 1)
    bool failsLow;
  };
  const char* hangingQueen = "4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1";
  const Case cases[] = {
      {"the capture of a hanging queen, with its entry", hangingQueen, "d2d5", true, 300, true},
      {"the capture of a hanging queen, no entry", hangingQueen, "d2d5", false, 300, true},
      {"one of two captures of the queen", "4k3/8/8/3q4/8/1B6/3R4/4K3 w - - 0 1", "d2d5", true, 300,
       false},
      {"the only move", "7k/8/8/8/8/8/6r1/K7 w - - 0 1", "a1b1", false, -100, true},
  };
  constexpr int kDepth = 6;
  constexpr int kPly = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place(c.fen);
    ResetStrongSearch();
    EnsureReductions();
    limits.hardDeadline = INT_MAX;
    limits.nodeLimit = 0;
    limits.interrupted = nullptr;
    sharedSearch.depthReached.store(false);
    strong.rootDepth = kDepth;
    const Move excluded = Find(c.excluded);
    ASSERT_NE(excluded.from, 0);
    if (c.stored) StoreEntry(20, kLower, 900, excluded, kPly);
    StrongEntry before{};
    const bool hadEntry = ProbeEntry(&before);

    strong.excludedMove[kPly] = excluded;
    const int score = ::Search(kDepth, c.alpha, c.alpha + 1, kPly, true);
    strong.excludedMove[kPly] = Move{};
    EXPECT_EQ(score <= c.alpha, c.failsLow) << score;
    // A node that fails high has a line, which begins with another move.
    if (!c.failsLow) {
      ASSERT_GT(strong.pvLength[kPly], kPly);
    }
    if (strong.pvLength[kPly] > kPly) {
      EXPECT_FALSE(SameMove(strong.pv[kPly][kPly], excluded));
    }
    StrongEntry after{};
    ASSERT_EQ(ProbeEntry(&after), hadEntry);
    if (hadEntry) {
      EXPECT_TRUE(SameEntryMove(after, excluded));
      EXPECT_EQ(after.score, before.score);
      EXPECT_EQ(after.depth, before.depth);
      EXPECT_EQ(after.bound, before.bound);
    }
  }
}

// Every move's continuation key falls in its table, and no two pairs of piece and target
// share a key.
TEST_F(StrongTest, ContinuationKeysCoverTheTableOnce) {
  const char* fens[] = {"r3k2r/pPpp1ppp/8/8/8/8/PpPP1PPP/R3K2R w KQkq - 0 1",
                        "r3k2r/pPpp1ppp/8/8/8/8/PpPP1PPP/R3K2R b KQkq - 0 1",
                        "7k/8/5K2/8/8/8/8/1R6 w - - 0 1",
                        "1k6/8/8/8/8/8/8/6K1 w - - 0 1",
                        "k7/8/8/8/8/8/8/K5Q1 w - - 0 1",
                        "6q1/8/8/8/8/8/8/k6K b - - 0 1",
                        "4K3/8/8/8/8/8/8/k7 w - - 0 1",
                        "K7/8/8/8/8/8/8/4k3 b - - 0 1"};
  std::map<int, int> pairOfKey;
  for (const char* fen : fens) {
    Place(fen);
    for (const Move& move : LegalMoves()) {
      const int key = ContinuationKey(move);
      ASSERT_GE(key, 1) << fen;
      ASSERT_LT(key, kContinuationKeys) << fen;
      const int pair = position.board[move.from] * 256 + move.to;
      const auto [at, fresh] = pairOfKey.emplace(key, pair);
      EXPECT_EQ(at->second, pair) << fen << ": two pieces or targets share key " << key;
    }
  }
}

TEST_F(StrongTest, NoMoveAtTheRootEndsPlay) {
  Place("k7/2Q5/1K6/8/8/8/8/8 b - - 0 1");  // stalemate
  Move best{};
  int16_t score = 0;
  limits.depthLimit = 4;
  const SearchReport report = StrongSearchRoot(&best, &score);
  EXPECT_TRUE(report.stalemate);
  EXPECT_TRUE(report.leavePlay);
  EXPECT_EQ(best.from, 0);
}

TEST(StrongClock, TurnLimitsFollowTheClock) {
  struct Case {
    const char* name;
    const char* level;  // nullptr: none
    int clock;          // centiseconds of the time command; -1: none
    int st;             // seconds of st, sent before the time command; 0: none
    bool sd;
    int softLeast, softMost, hardLeast, hardMost;  // milliseconds from now
  };
  const Case cases[] = {
      {"a minute and a second", "level 0 1 1", 6000, 0, false, 1000, 2500, 1500, 8500},
      {"ten seconds and a tenth", "level 0 0:10 0.1", 1000, 0, false, 100, 400, 200, 1300},
      {"half a second left", "level 0 1 0", 50, 0, false, 1, 100, 5, 140},
      {"forty moves in five minutes", "level 40 5 0", 30000, 0, false, 2000, 7000, 4000, 28000},
      {"st 3", nullptr, -1, 3, false, 2900, 2900, 2900, 2900},
      {"st 3 with xboard's time 300", nullptr, 300, 3, false, 2900, 2900, 2900, 2900},
      {"no clock at all", nullptr, -1, 0, false, 2000, 2000, 8000, 8000},
      {"sd 6", nullptr, -1, 0, true, kDepthOnlyBudget - 50, kDepthOnlyBudget, kDepthOnlyBudget - 50,
       kDepthOnlyBudget},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTimeControl();
    ResetBudget();
    play.moveCount = 1;
    if (c.level) LevelCommand(c.level);
    timeControl.movesLeft = timeControl.movesPerSession - 1;
    if (c.st) StCommand(("st " + std::to_string(c.st)).c_str());
    if (c.clock >= 0) TimeCommand(("time " + std::to_string(c.clock)).c_str());
    if (c.sd) {
      testing::internal::CaptureStdout();
      SdCommand("sd 6");
      testing::internal::GetCapturedStdout();
    }
    limits.depthLimit = 40;
    const int before = ProcessClock();
    StartStrongTurnClock();
    const int after = ProcessClock();
    EXPECT_GE(limits.searchDeadline - after, c.softLeast);
    EXPECT_LE(limits.searchDeadline - before, c.softMost);
    EXPECT_GE(limits.hardDeadline - after, c.hardLeast);
    EXPECT_LE(limits.hardDeadline - before, c.hardMost);
    EXPECT_LE(limits.searchDeadline, limits.hardDeadline);
  }
  ResetTimeControl();
  ResetBudget();
}

TEST(StrongClock, LevelKeepsTheIncrementsFraction) {
  const struct {
    const char* line;
    int incrementMs;
  } cases[] = {{"level 0 0:10 0.1", 100},
               {"level 40 5 0", 0},
               {"level 0 1 2", 2000},
               {"level 0 2:30 1.5", 1500}};
  for (const auto& c : cases) {
    ResetTimeControl();
    LevelCommand(c.line);
    EXPECT_EQ(timeControl.incrementMs, c.incrementMs) << c.line;
  }
  ResetTimeControl();
}

// Both front ends bend a clock's soft limit by the same pace: more time for a best move
// that has just changed or a falling score, less for one that has stood for a while.
TEST(StrongClock, PaceFollowsTheIterations) {
  // Any two distinct moves: the pace compares them, nothing more.
  const Move e4{38, 70, 0, 0, 0}, d4{37, 69, 0, 0, 0};
  const struct {
    int depth;
    Move best;
    int score;
    int percent;
  } iterations[] = {
      {1, e4, 20, 100},  // nothing to compare with yet
      {2, e4, 25, 120},  // only just settled
      {3, e4, 20, 100},  {4, e4, 22, 100},
      {5, e4, 18, 100},  {6, e4, 21, 85},  // five iterations on the same move
      {7, d4, 30, 150},                    // changed
      {8, d4, -10, 150},                   // settling, and the score fell by 40
      {9, d4, -30, 100},                   // a fall within the margin
  };
  StrongPace pace;
  for (const auto& it : iterations)
    EXPECT_EQ(StrongPacePercent(&pace, it.depth, it.best, it.score), it.percent)
        << "depth " << it.depth;
}

// A table sized in megabytes (UCI Hash, xboard memory) holds the most entries, a power of
// two, whose true bytes fit: never more memory than the user gave.
TEST(StrongTableSize, FitsTheMegabytesGiven) {
  struct Case {
    int megabytes;
    int bits;
  };
  ASSERT_EQ(StrongTableEntryBytes(), 24u);
  const Case cases[] = {{0, kLeastTableBits},     {1, 15}, {16, 19}, {100, 22}, {128, 22},
                        {1 << 30, kMostTableBits}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.megabytes);
    const int bits = StrongTableBitsFor(c.megabytes);
    EXPECT_EQ(bits, c.bits);
    if (c.megabytes >= 1 && bits < kMostTableBits) {
      const uint64_t limit = uint64_t{static_cast<uint32_t>(c.megabytes)} << 20;
      EXPECT_LE((uint64_t{1} << bits) * StrongTableEntryBytes(), limit);
      EXPECT_GT((uint64_t{2} << bits) * StrongTableEntryBytes(), limit);
    }
  }
}

// A lowered ceiling (the fuzzer's) holds for every size asked.
TEST(StrongTableSize, TheCeilingHolds) {
  const int savedMost = strongTable.mostBits;
  strongTable.mostBits = 17;
  EXPECT_EQ(StrongTableBitsFor(1 << 30), 17);
  EXPECT_EQ(StrongTableBitsFor(1), kLeastTableBits);
  strongTable.mostBits = savedMost;
}

// The sanitizers reserve far more address space than a limit would leave them.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TORVANE_SANITIZED 1
#endif
#endif
#if defined(__linux__) && !defined(TORVANE_SANITIZED)
// A table larger than the process may have (memory 6000 on a small machine) is made
// smaller until it fits, instead of ending the process. The child process gets an
// address-space limit of a few hundred MB beyond what it has, and asks for 1.5 GB.
TEST(StrongTableSize, TooLargeATableShrinksToWhatFits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        FILE* status = fopen("/proc/self/statm", "r");
        unsigned long pages = 0;
        if (status == nullptr || fscanf(status, "%lu", &pages) != 1) _exit(2);
        fclose(status);
        limit.rlim_cur = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (400u << 20);
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
        settings.strongTableBits = 26;
        ReleaseStrongTable();
        PrepareStrongTable();
        const bool smaller = strongTable.entries != nullptr &&
                             strongTable.mask < (uint64_t{1} << 26) - 1 &&
                             strongTable.mask >= (uint64_t{1} << 20) - 1;
        _exit(smaller ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}
#endif
