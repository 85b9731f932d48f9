// Move generation: check and pin analysis, the attack test, legal moves in their order,
// captures, the no-legal-move test, and whole-tree checks over the perft reference file.
#include "engine/movegen.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/attacks.h"
#include "engine/board.h"
#include "engine/keys.h"
#include "engine/makemove.h"
#include "engine/position.h"
#include "eval/evaltables.h"
#include "process.h"
#include "search/game.h"
#include "support.h"

namespace {

void Place(const char* fen) {
  char error[128];
  ASSERT_TRUE(SetupFromFen(fen, error, sizeof error)) << fen << ": " << error;
}

// "e2e4", "e7e8q"; non-zero flags follow a slash: "e2e4/1", "d5e6/24", "b7a8q/48".
std::string Describe(const Move& m) {
  std::string text;
  text += FileLetter(m.from);
  text += static_cast<char>('0' + RankOf(m.from));
  text += FileLetter(m.to);
  text += static_cast<char>('0' + RankOf(m.to));
  if (m.promotion) text += "?pnbrqk"[__builtin_ctz(m.promotion & kKindBits)];
  if (m.flags) {
    text += '/';
    text += std::to_string(m.flags);
  }
  return text;
}

std::string Describe(const std::vector<Move>& moves) {
  std::string text;
  for (const Move& m : moves) {
    if (!text.empty()) text += ' ';
    text += Describe(m);
  }
  return text;
}

// Runs a generator and hands back its moves, releasing its list.
std::vector<Move> Take(void (*generator)(Move**, int*)) {
  Move* list = nullptr;
  int count = -1;
  generator(&list, &count);
  std::vector<Move> moves;
  if (count > 0) {
    moves.assign(list, list + count);
    FreeMoveList(list);
  }
  return moves;
}

class MoveGenTest : public testing::Test {
 protected:
  void SetUp() override { FixHashSeed(4242); }
};

// ---------------------------------------------------------------------------
// Check and pin analysis

TEST_F(MoveGenTest, AnalyseChecksFindsCheckersInOrderAndPins) {
  struct Case {
    const char* fen;
    int count;
    const char* checker0;  // "" when none is expected
    int direction0;
    const char* checker1;
    int direction1;
    const char* pinned;  // square of an own piece and its expected pin (0: unpinned)
    int pin;
  };
  const Case cases[] = {
      // Bishop d2 pinned by a5 on the +15 diagonal.
      {"4k3/8/8/b7/8/8/3B4/4K3 w - - 0 1", 0, "", 0, "", 0, "d2", 15},
      {"4r2k/8/8/8/8/8/8/4K3 w - - 0 1", 1, "e8", 16, "", 0, "", 0},
      // The rook is found before the knight, whatever their squares.
      {"4r2k/8/8/8/8/3n4/8/4K3 w - - 0 1", 2, "e8", 16, "d3", 0, "", 0},
      {"7k/8/8/8/8/5n2/8/r3K3 w - - 0 1", 2, "a1", -1, "f3", 0, "", 0},
      // A white pawn checks the black king.
      {"4k3/5P2/8/8/8/8/8/4K3 b - - 0 1", 1, "f7", 0, "", 0, "", 0},
      // Two own pieces between king and rook: neither is pinned.
      {"4r2k/8/8/8/4B3/8/4N3/4K3 w - - 0 1", 0, "", 0, "", 0, "e2", 0},
      {"4r2k/8/8/8/4B3/8/4N3/4K3 w - - 0 1", 0, "", 0, "", 0, "e4", 0},
      // An enemy knight between king and queen: no check, no pin of the bishop below it.
      {"4q2k/8/8/4n3/8/4B3/8/4K3 w - - 0 1", 0, "", 0, "", 0, "e3", 0},
      // Black pinned along a rank by a white queen (direction from the king outwards).
      {"7K/8/8/8/Q2n3k/8/8/8 b - - 0 1", 0, "", 0, "", 0, "d4", -1},
      // An enemy piece first on the ray ends it: the own bishop behind is not pinned.
      {"4k3/8/8/b7/8/2n5/3B4/4K3 w - - 0 1", 0, "", 0, "", 0, "d2", 0},
      // Three checkers cannot arise in play; two are stored, all are counted.
      {"4r2k/8/8/8/8/3n4/8/r3K3 w - - 0 1", 3, "e8", 16, "a1", -1, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    Place(c.fen);
    AnalyseChecks();
    EXPECT_EQ(checks.checkCount, c.count);
    if (c.checker0[0]) {
      EXPECT_EQ(checks.checkers[0].square, Sq(c.checker0));
    }
    if (c.checker1[0]) {
      EXPECT_EQ(checks.checkers[1].square, Sq(c.checker1));
    }
    EXPECT_EQ(checks.checkers[0].direction, c.direction0);
    EXPECT_EQ(checks.checkers[1].direction, c.direction1);
    if (c.pinned[0]) {
      EXPECT_EQ(checks.pinDirection[Sq(c.pinned)], c.pin);
    }
  }
}

TEST_F(MoveGenTest, AnalysisClearsThePinsOfTheLastOne) {
  // The bishop on d2 is pinned; once the king has stepped aside, or in a new set-up, not.
  Place("4k3/8/8/b7/8/8/3B4/4K3 w - - 0 1");
  AnalyseChecks();
  ASSERT_EQ(checks.pinDirection[Sq("d2")], 15);
  MakeMove(Move{Sq("e1"), Sq("f1"), 0, 0, 0}, MoveTextForm{kBlack, false});
  MakeMove(Move{Sq("e8"), Sq("e7"), 0, 0, 0}, MoveTextForm{kBlack, false});
  AnalyseChecks();
  EXPECT_EQ(checks.pinDirection[Sq("d2")], 0);
  Place("4k3/8/8/b7/8/8/3B4/4K3 w - - 0 1");
  AnalyseChecks();
  Place("4k3/8/8/8/8/8/3B4/4K3 w - - 0 1");
  AnalyseChecks();
  EXPECT_EQ(checks.pinDirection[Sq("d2")], 0);
}

TEST_F(MoveGenTest, AnalysisResetsTheDirectionsOfMissingCheckers) {
  Place("4r2k/8/8/8/8/3n4/8/4K3 w - - 0 1");  // rook and knight
  AnalyseChecks();
  ASSERT_EQ(checks.checkers[0].direction, 16);
  Place("7k/8/8/8/8/8/3p4/4K3 w - - 0 1");  // a pawn alone
  AnalyseChecks();
  EXPECT_EQ(checks.checkCount, 1);
  EXPECT_EQ(checks.checkers[0].square, Sq("d2"));
  EXPECT_EQ(checks.checkers[0].direction, 0);
  EXPECT_EQ(checks.checkers[1].direction, 0);
}

TEST_F(MoveGenTest, IsSquareAttacked) {
  struct Case {
    const char* fen;
    const char* square;
    int colour;
    bool attacked;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "d7", kBlack, true},  // next to the king
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e6", kBlack, false},
      {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "d5", kWhite, true},
      {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "f5", kWhite, true},
      {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e5", kWhite, false},
      {"4k3/8/8/8/8/8/4p3/K7 w - - 0 1", "d1", kBlack, true},  // black pawns attack downwards
      {"4k3/8/8/8/8/8/4p3/K7 w - - 0 1", "e1", kBlack, false},
      {"4k3/8/8/8/8/8/8/B3K3 w - - 0 1", "h8", kWhite, true},     // long diagonal
      {"4k3/8/8/8/3p4/8/8/B3K3 w - - 0 1", "h8", kWhite, false},  // blocked
      {"4k3/8/8/8/3p4/8/8/B3K3 w - - 0 1", "d4", kWhite, true},   // the blocker itself
      {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "c3", kWhite, true},
      {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "b3", kWhite, false},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a8", kWhite, true},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "h1", kWhite, false},  // behind the own king
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1", kWhite, false},  // a slider not its own corner
      {"7k/8/8/8/8/8/8/K6q w - - 0 1", "h1", kBlack, false},    // nor the queen hers
      {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "d4", kWhite, true},   // queen, diagonally
      {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "b3", kWhite, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.square);
    Place(c.fen);
    EXPECT_EQ(IsSquareAttacked(Sq(c.square), c.colour), c.attacked);
  }
}

// The attack test asked of the board as a tried move would leave it: squares emptied or
// filled, a taken piece left out, the board itself untouched.
TEST_F(MoveGenTest, SliderAttacksStopAtTheFirstPieceAndAtTheEdge) {
  struct Case {
    const char* fen;
    const char* from;
    int firstRay;
    std::vector<const char*> attacked;
  } cases[] = {
      // From the corner two rays are empty, one runs to the edge and one stops on the own
      // king.
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1",
       "a1",
       kOrthogonalRays,
       {"a2", "a3", "a4", "a5", "a6", "a7", "a8", "b1", "c1", "d1", "e1"}},
      // Three of the corner's diagonals are empty rays.
      {"7B/8/8/8/3p4/8/8/K6k w - - 0 1", "h8", kDiagonalRays, {"g7", "f6", "e5", "d4"}},
      {"7k/8/1p3N2/8/3Q2p1/8/8/3K4 w - - 0 1",
       "d4",
       kOrthogonalRays,
       {"d5", "d6", "d7", "d8", "d3", "d2", "d1", "c4", "b4", "a4", "e4", "f4", "g4"}},
      {"7k/8/1p3N2/8/3Q2p1/8/8/3K4 w - - 0 1",
       "d4",
       kDiagonalRays,
       {"e5", "f6", "c5", "b6", "e3", "f2", "g1", "c3", "b2", "a1"}},
      // A piece right beside the slider is its only square that way.
      {"4k3/8/8/8/8/8/1P6/BN2K3 w - - 0 1", "a1", kDiagonalRays, {"b2"}},
      {"4k3/8/8/8/8/8/1P6/BN2K3 w - - 0 1",
       "a1",
       kOrthogonalRays,
       {"b1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"}},
  };
  for (const Case& c : cases) {
    Place(c.fen);
    uint64_t attacked = 0;
    for (const char* name : c.attacked) attacked |= SquareBit(Sq(name));
    EXPECT_EQ(SliderAttacks(Sq(c.from), c.firstRay, position.occupied), attacked)
        << c.fen << " from " << c.from << " rays " << c.firstRay;
  }
}

TEST_F(MoveGenTest, SquareAttackedAfterATriedMove) {
  struct Case {
    const char* name;
    const char* fen;
    const char* square;
    int colour;
    std::vector<const char*> emptied, filled;
    const char* taken;
    bool attacked;
  };
  const Case cases[] = {
      {"behind the king, king in place",
       "4r2k/8/8/8/8/8/4K3/8 w - - 0 1",
       "e1",
       kBlack,
       {},
       {},
       nullptr,
       false},
      {"behind the king, king lifted",
       "4r2k/8/8/8/8/8/4K3/8 w - - 0 1",
       "e1",
       kBlack,
       {"e2"},
       {},
       nullptr,
       true},
      {"a pinned piece leaves the line",
       "4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1",
       "e1",
       kBlack,
       {"e2"},
       {"c3"},
       nullptr,
       true},
      {"a piece steps into the line",
       "4r2k/8/8/8/8/8/3B4/4K3 w - - 0 1",
       "e1",
       kBlack,
       {"d2"},
       {"e2"},
       nullptr,
       false},
      {"the checking rook is taken",
       "7k/8/8/8/4r3/8/2B5/4K3 w - - 0 1",
       "e1",
       kBlack,
       {"c2"},
       {},
       "e4",
       false},
      {"the checking knight is taken",
       "7k/8/8/8/8/3n4/8/3RK3 w - - 0 1",
       "e1",
       kBlack,
       {"d1"},
       {},
       "d3",
       false},
      {"the checking pawn is taken en passant",
       "7k/8/8/3pP3/4K3/8/8/8 w - d6 0 1",
       "e4",
       kBlack,
       {"e5", "d5"},
       {"d6"},
       "d5",
       false},
      {"both pawns leave the rank",
       "8/8/8/r2pP2K/8/8/8/k7 w - d6 0 1",
       "h5",
       kBlack,
       {"e5", "d5"},
       {"d6"},
       "d5",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place(c.fen);
    uint64_t occupied = position.occupied;
    for (const char* s : c.emptied) occupied &= ~SquareBit(Sq(s));
    for (const char* s : c.filled) occupied |= SquareBit(Sq(s));
    const uint64_t taken = c.taken ? SquareBit(Sq(c.taken)) : 0;
    const Snapshot before = TakeSnapshot();
    const uint64_t occupiedBefore = position.occupied;
    EXPECT_EQ(SquareAttackedAfter(Sq(c.square), c.colour, occupied, taken), c.attacked);
    EXPECT_TRUE(SameSnapshot(before, TakeSnapshot()));
    EXPECT_EQ(position.occupied, occupiedBefore);
  }
}

// ---------------------------------------------------------------------------
// Legal moves and their order

TEST_F(MoveGenTest, InitialPositionGivesTwentyMovesInListOrder) {
  InitHashKeys();
  ClearBoard();
  InitMoveTables();
  InitPieceLetters();
  SetPieceValues();
  SetupInitialPosition();
  history.castlingRights[0] = kAllCastling;
  EXPECT_EQ(Describe(Take(GenerateMoves)),
            "b1c3 b1a3 g1h3 g1f3 a2a3 a2a4/1 b2b3 b2b4/1 c2c3 c2c4/1 d2d3 d2d4/1 e2e3 e2e4/1 "
            "f2f3 f2f4/1 g2g3 g2g4/1 h2h3 h2h4/1");
  EXPECT_EQ(NoLegalMove(), 0);
}

TEST_F(MoveGenTest, GenerateMovesOrderAndLegality) {
  struct Case {
    const char* what;
    const char* fen;
    const char* moves;
  };
  const Case cases[] = {
      {"rook pinned on a file moves along it, capturing the pinner",
       "4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1", "e1f1 e1d1 e1f2 e1d2 e2e3 e2e4 e2e5 e2e6 e2e7 e2e8/16"},
      {"pinned knight has no move", "4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1", "e1f1 e1d1 e1f2 e1d2"},
      {"bishop pinned on a file has no move", "4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1",
       "e1f1 e1d1 e1f2 e1d2"},
      {"bishop pinned on a diagonal keeps to it", "4k3/8/8/b7/8/8/3B4/4K3 w - - 0 1",
       "e1e2 e1f1 e1d1 e1f2 d2c3 d2b4 d2a5/16"},
      {"single check: king moves, captures of the checker, blocks nearest first",
       "R3r2k/8/8/8/8/8/2B5/4K1N1 w - - 0 1", "e1f1 e1d1 e1f2 e1d2 a8e8/16 g1e2 c2e4"},
      {"double check: king moves only", "3kr3/8/8/8/8/3n4/8/R3K2R w KQ - 0 1", "e1f1 e1d1 e1d2"},
      {"en passant that would uncover a rook along the rank is left out",
       "8/8/8/K2Pp2r/8/8/8/7k w - e6 0 1", "a5a6 a5a4 a5b5 a5b6 a5b4 d5d6"},
      {"en passant with the rook off the rank is produced", "8/8/8/K2Pp3/7r/8/8/7k w - e6 0 1",
       "a5a6 a5b5 a5b6 d5d6 d5e6/24"},
      {"promotions in the order queen, knight, rook, bishop", "8/4P3/8/8/8/8/8/k3K3 w - - 0 1",
       "e1e2 e1f1 e1d1 e1f2 e1d2 e7e8q/32 e7e8n/32 e7e8r/32 e7e8b/32"},
      {"capturing promotions follow the plain ones", "r6k/1P6/8/8/8/8/8/7K w - - 0 1",
       "h1h2 h1g1 h1g2 b7b8q/32 b7b8n/32 b7b8r/32 b7b8b/32 b7a8q/48 b7a8n/48 b7a8r/48 b7a8b/48"},
      {"check along a rank blocked only by a double push", "k7/8/8/4r3/r6K/4r3/2P5/8 w - - 0 1",
       "c2c4/1"},
      {"checking pawn taken en passant", "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",
       "c5c6 c5c4 c5d5 c5b5 c5d6 c5b6 c5d4/16 c5b4 e4d3/24"},
      {"king takes an unprotected piece, not a protected one", "8/8/8/8/8/3p4/4nn2/k3K3 w - - 0 1",
       "e1f1 e1f2/16 e1d2"},
      {"black pawns push down and capture diagonally, with promotions",
       "4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1",
       "b2b1q/32 b2b1n/32 b2b1r/32 b2b1b/32 b2a1q/48 b2a1n/48 b2a1r/48 b2a1b/48 e8e7 e8f8 e8d8 "
       "e8f7 e8d7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
    Place(c.fen);
    EXPECT_EQ(Describe(Take(GenerateMoves)), c.moves);
  }
}

TEST_F(MoveGenTest, CastlingNeedsEmptyAndUnattackedSquares) {
  struct Case {
    const char* what;
    const char* fen;
    bool castlesShort;
    bool castlesLong;
  };
  const Case cases[] = {
      {"both free", "8/8/8/4k3/8/8/8/R3K2R w KQ - 0 1", true, true},
      {"f1 attacked", "5r2/8/8/4k3/8/8/8/R3K2R w KQ - 0 1", false, true},
      {"g1 attacked", "6r1/8/8/4k3/8/8/8/R3K2R w KQ - 0 1", false, true},
      {"only b1 attacked", "1r6/8/8/4k3/8/8/8/R3K2R w KQ - 0 1", true, true},
      {"c1 attacked", "2r5/8/8/4k3/8/8/8/R3K2R w KQ - 0 1", true, false},
      {"d1 attacked", "3r4/8/8/4k3/8/8/8/R3K2R w KQ - 0 1", true, false},
      {"b1 occupied", "8/8/8/4k3/8/8/8/RN2K2R w KQ - 0 1", true, false},
      {"in check", "4r3/8/8/3k4/8/8/8/R3K2R w KQ - 0 1", false, false},
      {"no rights", "8/8/8/4k3/8/8/8/R3K2R w - - 0 1", false, false},
      {"black, f8 attacked", "r3k2r/8/8/8/3K4/8/8/5R2 b kq - 0 1", false, true},
      {"black, only b8 attacked", "r3k2r/8/8/8/3K4/8/8/1R6 b kq - 0 1", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
    Place(c.fen);
    std::string moves = " ";
    moves += Describe(Take(GenerateMoves));
    moves += ' ';
    const bool white = position.sideToMove == kWhite;
    EXPECT_EQ(moves.find(white ? " e1g1/2 " : " e8g8/2 ") != std::string::npos, c.castlesShort);
    EXPECT_EQ(moves.find(white ? " e1c1/4 " : " e8c8/4 ") != std::string::npos, c.castlesLong);
    EXPECT_EQ(NoLegalMove(), 0);
  }
}

TEST_F(MoveGenTest, MostMovesOfALegalPositionFit) {
  Place("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
  const std::vector<Move> moves = Take(GenerateMoves);
  EXPECT_EQ(moves.size(), 218u);
}

TEST_F(MoveGenTest, NoListIsHandedOutWithoutMoves) {
  Place("k7/2K5/1Q6/8/8/8/8/8 b - - 0 1");  // stalemate
  const uint16_t lists = counters.allocatedMoveLists;
  const uint64_t calls = counters.generatorCalls;
  Move sentinel{};
  Move* list = &sentinel;
  int count = -1;
  GenerateMoves(&list, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list, &sentinel);
  GenerateCaptures(&list, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list, &sentinel);
  EXPECT_EQ(counters.allocatedMoveLists, lists);
  EXPECT_EQ(counters.generatorCalls, calls + 2);
}

TEST_F(MoveGenTest, ListsAreCountedUntilFreed) {
  Place("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const uint16_t lists = counters.allocatedMoveLists;
  const uint64_t calls = counters.generatorCalls;
  const uint64_t moves = counters.generatedMoves;
  Move* list = nullptr;
  int count = 0;
  GenerateMoves(&list, &count);
  ASSERT_EQ(count, 20);
  EXPECT_EQ(counters.allocatedMoveLists, lists + 1);
  EXPECT_EQ(counters.generatorCalls, calls + 1);
  EXPECT_EQ(counters.generatedMoves, moves + 20);
  FreeMoveList(list);
  EXPECT_EQ(counters.allocatedMoveLists, lists);
}

// ---------------------------------------------------------------------------
// Captures

TEST_F(MoveGenTest, GenerateCapturesAfterTheAnalysisOfThePosition) {
  struct Case {
    const char* what;
    const char* fen;
    const char* moves;
  };
  const Case cases[] = {
      {"initial position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ""},
      {"promotions to b8, then capturing promotions on a8", "r6k/1P6/8/8/8/8/8/7K w - - 0 1",
       "b7b8q/32 b7b8n/32 b7b8r/32 b7b8b/32 b7a8q/48 b7a8n/48 b7a8r/48 b7a8b/48"},
      {"own piece blocks a ray; an enemy behind empty squares is taken",
       "k7/8/8/8/r3R1Pp/8/8/4K3 w - - 0 1", "e4a4/16"},
      {"pinned bishop takes its pinner, not a piece off the pin line",
       "4k3/8/8/b7/8/4n3/3B4/4K3 w - - 0 1", "d2a5/16"},
      {"pinned knight captures nothing", "4r2k/8/8/8/3p4/8/4N3/4K3 w - - 0 1", ""},
      {"in check every evasion, quiet ones too", "R3r2k/8/8/8/8/8/2B5/4K1N1 w - - 0 1",
       "e1f1 e1d1 e1f2 e1d2 a8e8/16 g1e2 c2e4"},
      {"king never takes a protected piece", "k7/8/8/8/8/3p4/4nn2/4K3 w - - 0 1", "e1f2/16"},
      {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6/24"},
      {"en passant uncovering the king along the rank", "4k3/8/8/K2pP2q/8/8/8/8 w - d6 0 1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
    Place(c.fen);
    NoLegalMove();
    EXPECT_EQ(Describe(Take(GenerateCaptures)), c.moves);
  }
}

TEST_F(MoveGenTest, PromotionGeneratedTellsWhatTheLastPawnMoveWas) {
  struct Case {
    const char* what;
    const char* fen;
    bool captures;  // GenerateCaptures instead of GenerateMoves
    int flag;       // -1: left as it was
  };
  // GenerateMoves starts each list with the flag clear; GenerateCaptures keeps what it had.
  const Case cases[] = {
      {"last pawn promotes", "7k/4P3/8/8/8/8/1P6/K7 w - - 0 1", false, 1},
      {"last pawn pushes (black lists its b2 pawn first)", "k7/6p1/8/8/8/8/1p6/7K b - - 0 1", false,
       0},
      {"en passant alone is no promotion", "4k3/8/4n3/3pP3/8/8/8/4K3 w - d6 0 1", false, 0},
      {"blocked pawn: no promotion in this list", "4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1", false, 0},
      {"captures: promotion rank", "r6k/1P6/8/8/8/8/8/7K w - - 0 1", true, 1},
      {"captures: a push that is no promotion clears it", "7k/8/8/8/8/8/1P6/K7 w - - 0 1", true, 0},
      {"captures: blocked pawn on the promotion rank clears it", "1n5k/1P6/8/8/8/8/8/K7 w - - 0 1",
       true, 0},
      {"captures: diagonally pinned pawn leaves it", "7k/8/8/b7/8/8/3P4/4K3 w - - 0 1", true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
    Place(c.fen);
    NoLegalMove();
    generation.promotionGenerated = -1;
    Take(c.captures ? GenerateCaptures : GenerateMoves);
    EXPECT_EQ(generation.promotionGenerated, c.flag);
  }
}

// ---------------------------------------------------------------------------
// The no-legal-move test

TEST_F(MoveGenTest, NoLegalMove) {
  struct Case {
    const char* what;
    const char* fen;
    int noMove;
    int checks;
  };
  const Case cases[] = {
      {"initial position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0},
      {"fool's mate", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 1, 1},
      {"stalemate", "k7/2K5/1Q6/8/8/8/8/8 b - - 0 1", 1, 0},
      {"stalemate, the pawn with a free square ahead pinned", "k7/1pK5/8/1N1B4/8/8/8/8 b - - 0 1",
       1, 0},
      {"only move is en passant", "8/8/8/8/3pP3/3P1N2/5K2/7k b - e3 0 1", 0, 0},
      {"the same without the en-passant square", "8/8/8/8/3pP3/3P1N2/5K2/7k b - - 0 1", 1, 0},
      {"only move is en passant, king on the rank, edge side empty",
       "4B3/8/8/8/3pPK1k/3P4/8/5B2 b - e3 0 1", 0, 0},
      {"en passant forbidden by a rook behind the pawns", "8/8/8/7R/k2pP2R/P2P4/1K6/8 b - e3 0 1",
       1, 0},
      {"the same without that rook", "8/8/8/7R/k2pP3/P2P4/1K6/8 b - e3 0 1", 0, 0},
      {"block only by a double push", "k7/8/8/4r3/r6K/4r3/2P5/8 w - - 0 1", 0, 1},
      {"back-rank mate", "4R1k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 1, 1},
      {"back-rank check a bishop can block", "4R1k1/5ppp/8/8/8/b7/8/6K1 b - - 0 1", 0, 1},
      {"checking pawn taken en passant is the only answer",
       "1R6/2N5/8/k7/1Pp5/P7/2B5/7K b - b3 0 1", 0, 1},
      {"the same without the en-passant square: mate", "1R6/2N5/8/k7/1Pp5/P7/2B5/7K b - - 0 1", 1,
       1},
      {"double check mate", "4k3/8/8/1b6/8/5np1/8/r3K2R w - - 0 1", 1, 2},
      // Cannot arise in play: counted as hopeless, in agreement with GenerateMoves.
      {"impossible triple check", "4r2k/8/8/8/8/3n4/8/r3K3 w - - 0 1", 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
    Place(c.fen);
    EXPECT_EQ(NoLegalMove(), c.noMove);
    EXPECT_EQ(checks.checkCount, c.checks);
    EXPECT_EQ(Take(GenerateMoves).empty(), c.noMove == 1);
  }
}

// ---------------------------------------------------------------------------
// Whole trees: every node of perft walks over the reference file.

struct EpdLine {
  std::string fen;
  std::vector<uint64_t> counts;  // counts[d - 1] for depth d
};

std::vector<EpdLine> ReadEpd() {
  std::vector<EpdLine> lines;
  std::ifstream in(std::string(TORVANE_TEST_DATA) + "/reference.epd");
  std::string text;
  while (std::getline(in, text)) {
    const size_t semicolon = text.find(';');
    if (semicolon == std::string::npos) continue;
    EpdLine line;
    line.fen = text.substr(0, text.find_last_not_of(' ', semicolon - 1) + 1);
    std::istringstream fields(text.substr(semicolon));
    std::string field;
    while (std::getline(fields, field, ';')) {
      int depth = 0;
      unsigned long long count = 0;
      if (sscanf(field.c_str(), " D%d %llu", &depth, &count) == 2) line.counts.push_back(count);
    }
    lines.push_back(line);
  }
  return lines;
}

// A generated move is a capture or a promotion: what GenerateCaptures keeps outside check.
bool ChangesMaterial(const Move& m) {
  return (m.flags & (kCapture | kPromotion)) != 0;
}

// The last move of a list made by a pawn push or capture other than a double push or en
// passant, or nullptr.
const Move* LastPlainPawnMove(const std::vector<Move>& moves) {
  for (size_t i = moves.size(); i-- > 0;)
    if ((position.board[moves[i].from] & kPawn) && !(moves[i].flags & (kDoublePush | kEnPassant)))
      return &moves[i];
  return nullptr;
}

// Counts the leaves `depth` plies down and checks, at every node on the way (leaves
// included): NoLegalMove agrees with GenerateMoves and leaves promotionGenerated alone;
// GenerateCaptures, relying on the analysis NoLegalMove left, gives exactly the legal
// captures and promotions in generation order (every legal move in check), and
// GenerateQuiets the other legal moves (none in check); FindLegalMove finds each legal
// move by its squares and promotion, and of the moves of the two positions before
// (`beforeLast`, with this side to move, and `last`) exactly those that are legal here;
// promotionGenerated names the last plain pawn move; the counters move by one call and
// the list's length; make/unmake restore the position.
// Stops at the first failure, which it describes in `failure`.
uint64_t CheckedPerft(int depth, const std::vector<Move>& beforeLast, const std::vector<Move>& last,
                      std::string& failure) {
  const uint64_t calls = counters.generatorCalls;
  const uint64_t generated = counters.generatedMoves;
  generation.promotionGenerated = -1;
  const std::vector<Move> moves = Take(GenerateMoves);
  if (counters.generatorCalls != calls + 1 || counters.generatedMoves != generated + moves.size())
    failure = "generator counters";
  const Move* lastPawnMove = LastPlainPawnMove(moves);
  const int expectedFlag = lastPawnMove ? ((lastPawnMove->flags & kPromotion) ? 1 : 0) : 0;
  if (generation.promotionGenerated != expectedFlag)
    failure = "promotionGenerated after GenerateMoves";
  if (NoLegalMove() != (moves.empty() ? 1 : 0))
    failure = "NoLegalMove disagrees with GenerateMoves";
  // The test shares the generators' pawn rules but makes no list: the flag stays.
  if (generation.promotionGenerated != expectedFlag)
    failure = "promotionGenerated after NoLegalMove";
  std::vector<Move> expectedCaptures;
  for (const Move& m : moves)
    if (checks.checkCount > 0 || ChangesMaterial(m)) expectedCaptures.push_back(m);
  const std::vector<Move> captures = Take(GenerateCaptures);
  if (Describe(captures) != Describe(expectedCaptures))
    failure = "GenerateCaptures gave [" + Describe(captures) + "], legal captures are [" +
              Describe(expectedCaptures) + "]";
  std::vector<Move> expectedQuiets;
  for (const Move& m : moves)
    if (checks.checkCount == 0 && !ChangesMaterial(m)) expectedQuiets.push_back(m);
  const std::vector<Move> quiets = Take(GenerateQuiets);
  if (Describe(quiets) != Describe(expectedQuiets))
    failure = "GenerateQuiets gave [" + Describe(quiets) + "], legal quiet moves are [" +
              Describe(expectedQuiets) + "]";
  for (const std::vector<Move>* asked : {&moves, &beforeLast, &last}) {
    for (const Move& m : *asked) {
      const Move* legal = nullptr;
      for (const Move& here : moves)
        if (here.from == m.from && here.to == m.to && here.promotion == m.promotion) legal = &here;
      Move found{};
      const bool isFound = FindLegalMove(m.from, m.to, m.promotion, &found);
      if (isFound != (legal != nullptr) || (isFound && !SameMove(found, *legal)))
        failure = "FindLegalMove on " + Describe(m) + (isFound ? " found " + Describe(found) : "");
    }
  }
  if (!failure.empty()) {
    failure += " in a position at ply " + std::to_string(history.ply);
    return 0;
  }
  if (depth == 0) return 1;
  uint64_t nodes = 0;
  const Snapshot before = TakeSnapshot();
  for (const Move& m : moves) {
    MakeMove(m, MoveTextForm{kBlack, false});  // texts are not looked at here
    char why[160];
    if (!PositionIsConsistent(why, sizeof why))
      failure = "after MakeMove " + Describe(m) + ": " + why;
    if (failure.empty()) nodes += CheckedPerft(depth - 1, last, moves, failure);
    UnmakeMove();
    if (failure.empty() && !PositionIsConsistent(why, sizeof why))
      failure = "after UnmakeMove " + Describe(m) + ": " + why;
    if (failure.empty() && !SameSnapshot(before, TakeSnapshot()))
      failure = "UnmakeMove " + Describe(m) + " did not restore the position";
    if (!failure.empty()) return 0;
  }
  return nodes;
}

TEST_F(MoveGenTest, EveryNodeOfTheReferenceTreesIsConsistent) {
  // Walk each position to the deepest listed depth of at most this many leaves.
  constexpr uint64_t kLeafBudget = 5000;
  const std::vector<EpdLine> lines = ReadEpd();
  ASSERT_EQ(lines.size(), 152u);
  // Non-zero piece-square values make the running sums' bookkeeping visible.
  for (int colour = 0; colour < 2; colour++)
    for (int kind = 0; kind < 6; kind++)
      for (int square = 0; square < kSquareLimit; square++)
        pieceWeights.evalTable[colour][kind][square] =
            static_cast<int16_t>((square * 7 + kind * 13 + colour) % 50 - 20);
  const uint16_t lists = counters.allocatedMoveLists;
  for (const EpdLine& line : lines) {
    SCOPED_TRACE(line.fen);
    int depth = 1;
    while (depth < static_cast<int>(line.counts.size()) && line.counts[depth] <= kLeafBudget)
      depth++;
    Place(line.fen.c_str());
    std::string failure;
    const uint64_t nodes = CheckedPerft(depth, {}, {}, failure);
    ASSERT_EQ(failure, "");
    EXPECT_EQ(nodes, line.counts[depth - 1]) << "depth " << depth;
    EXPECT_EQ(counters.allocatedMoveLists, lists);
  }
}

// ---------------------------------------------------------------------------
// The perft tool

// Runs build/torvane-perft (next to the engine binary) with `arguments`.
ProgramRun RunPerft(const std::vector<std::string>& arguments) {
  const std::string dir = MakeScratchDirectory("movegen_test");
  const ProgramRun run = RunProgram(BuildProgram("torvane-perft"), arguments, dir, "");
  RemoveScratchDirectory(dir);
  return run;
}

TEST(PerftTool, DivideListsRootMovesInGenerationOrder) {
  const ProgramRun run = RunPerft({"--divide", "8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "2"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output,
            "e1e2: 3\ne1f1: 3\ne1d1: 3\ne1f2: 3\ne1d2: 3\ne7e8q: 3\ne7e8n: 3\ne7e8r: 3\ne7e8b: 3\n"
            "\nNodes searched: 27\n");
  EXPECT_NE(run.errors.find("27 nodes in "), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find(" Mnps)"), std::string::npos) << run.errors;
}

TEST(PerftTool, CountsAndSuiteResults) {
  ProgramRun run = RunPerft({"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "3"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "Nodes searched: 8902\n");

  const std::string dir = MakeScratchDirectory("movegen_suite");
  const std::string path = dir + "/suite.epd";
  const std::string suite =
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ;D1 20 ;D2 400 ;D3 8903\n"
      "4k3/8/8/8/8/8/8/4K2R w K - 0 1 ;D1 15 ;D2 66 ;D3 1197\n";
  std::ofstream(path, std::ios::binary) << suite;
  run = RunPerft({"--suite", path});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output,
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 depth 3: expected 8903, "
            "counted 8902\n1 passed, 1 failed\n");
  run = RunPerft({"--suite", path, "--depth", "2"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "2 passed, 0 failed\n");
  run = RunPerft({"--suite", path, "--max-nodes", "8000"});  // skips 8903
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "2 passed, 0 failed\n");
  RemoveScratchDirectory(dir);
}

TEST(PerftTool, BadInputGivesOneLineAndStatusTwo) {
  const std::string fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  const std::string suite = TORVANE_TEST_DATA "/reference.epd";
  const std::vector<std::vector<std::string>> cases = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1", "2"},  // short rank
      {"rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", "2"},   // missing king
      {fen, "two"},
      {fen, "-1"},
      {fen},
      {"--suite", "/nonexistent/reference.epd"},
      {"--suite", suite, "--depth", "x"},
      {"--suite", TORVANE_TEST_DATA},  // a directory
      {"--suite", suite, "--max-nodes"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments.back());
    const ProgramRun run = RunPerft(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_FALSE(run.errors.empty());
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;  // or a two-line usage
  }
}

}  // namespace
