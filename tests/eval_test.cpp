// Evaluation: piece values, scaled tables, structure score, draw flags, game phase,
// colour symmetry of the tables and the leaf scores.
#include <gtest/gtest.h>

#include <bit>
#include <sstream>
#include <string>

#include "config/settings.h"
#include "engine/board.h"
#include "engine/keys.h"
#include "engine/makemove.h"
#include "eval/evaltables.h"
#include "eval/leaf.h"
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
#include "search/ttable.h"
#include "support.h"

namespace {

constexpr const char* kInitialFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The same position seen from the other side: ranks reversed, colours and side to move swapped.
std::string MirrorFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling = "-", ep = "-";
  in >> placement >> side >> castling >> ep;
  std::vector<std::string> ranks;
  std::string rank;
  for (char c : placement + "/") {
    if (c == '/') {
      ranks.insert(ranks.begin(), rank);
      rank.clear();
    } else {
      rank += static_cast<char>(isupper(c) ? tolower(c) : toupper(c));
    }
  }
  std::string mirrored;
  for (size_t i = 0; i < ranks.size(); i++) mirrored += (i ? "/" : "") + ranks[i];
  std::string rights;
  for (char c : std::string("kqKQ"))
    if (castling.find(c) != std::string::npos)
      rights += static_cast<char>(isupper(c) ? tolower(c) : toupper(c));
  if (ep != "-") ep[1] = ep[1] == '3' ? '6' : '3';
  return mirrored + (side == "w" ? " b " : " w ") + (rights.empty() ? "-" : rights) + " " + ep;
}

class EvalTest : public testing::Test {
 protected:
  void SetUp() override {
    FixHashSeed(4242);
    savedSettings = settings;
    evalState.endgameReached = 0;
    evalState.raisedPawnValue = 0;
    gameEnd.insufficientMaterial = gameEnd.drawOffered = gameEnd.futilePosition = 0;
    modes.analyzeMode = 0;
    play.engineSide = kWhite;
    play.forceMode = 0;
    stats = SearchStats{};
  }
  void TearDown() override {
    settings = savedSettings;
    evalState.endgameReached = 0;
    evalState.raisedPawnValue = 0;
    ReleaseTranspositionTable();
  }

  // Sets the position up with the current phase's values and fresh tables.
  void SetUpPosition(const std::string& fen) {
    char error[128];
    testing::internal::CaptureStdout();
    const bool ok = SetupFromFen(fen.c_str(), error, sizeof error);
    SetPieceValues();
    ScalePieceSquareTables();
    FillEvalTables();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << fen << ": " << error;
  }

  // Material and piece-square balance from the side to move's view.
  static int Balance() {
    const int side = position.sideToMove, other = 1 - side;
    return position.pieceSquareSum[side] + static_cast<int>(position.material[side]) -
           position.pieceSquareSum[other] - static_cast<int>(position.material[other]);
  }

  EngineSettings savedSettings;
};

}  // namespace

TEST_F(EvalTest, StructureScore) {
  struct Case {
    const char* fen;
    int engine;
    int endgame;
    int expected;
  } cases[] = {
      {kInitialFen, kWhite, 0, -25},
      {kInitialFen, kBlack, 0, -25},
      // A lone pawn on a7: -5 beside, +50 passed; the king on e1 loses 15 in the middlegame only.
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", kWhite, 0, 30},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", kWhite, 1, 45},
      {"4k3/8/8/3p4/8/8/8/4K3 b - - 0 1", kBlack, 0, 30},
      {"4k3/8/8/3p4/8/8/8/4K3 b - - 0 1", kBlack, 1, 45},
      // d2 -5; d3 -5 -5 +50; king -15.
      {"4k3/8/8/8/8/3P4/3P4/4K3 w - - 0 1", kWhite, 0, 20},
      // The opponent's pawns earn nothing, and they block the passed-pawn bonus.
      {"4k3/3p4/8/8/8/8/3P4/4K3 w - - 0 1", kWhite, 0, -20},
      // A king ringed by its pawns on all seven squares other than behind keeps the 15:
      // f2 -5, h2 -5, f3 -10, h3 -10, f4 +40, g4 +50, h4 +40.
      {"k7/8/8/8/5PPP/5PKP/5P1P/8 w - - 0 1", kWhite, 0, 100},
      {"8/5p1p/5pkp/5ppp/8/8/8/K7 b - - 0 1", kBlack, 0, 100},
      // One square of the ring open (h2 missing): the shelter is lost, h3 has no pawn behind.
      {"k7/8/8/8/5PPP/5PKP/5P2/8 w - - 0 1", kWhite, 0, 95},
  };
  for (const Case& c : cases) {
    evalState.endgameReached = c.endgame;
    play.engineSide = static_cast<uint8_t>(c.engine);
    SetUpPosition(c.fen);
    AnalyseMaterial(play.engineSide);
    EXPECT_EQ(evalState.structureScore, c.expected)
        << c.fen << " engine " << c.engine << " endgame " << c.endgame;
  }
}

TEST_F(EvalTest, PieceValuesOfBothPhases) {
  struct Case {
    int endgame;
    int raised;
    int expected[6];  // pawn .. king
  } cases[] = {
      {0, 0, {100, 300, 315, 500, 900, 3200}},
      {0, 1, {100, 300, 315, 500, 900, 3200}},  // the raised pawn is an endgame matter
      {1, 0, {110, 310, 325, 510, 910, 3200}},
      {1, 1, {400, 310, 325, 510, 910, 3200}},
  };
  for (const Case& c : cases) {
    evalState.endgameReached = c.endgame;
    evalState.raisedPawnValue = c.raised;
    SetPieceValues();
    for (int kind = 0; kind < 6; kind++) {
      const int code = 2 << kind;
      EXPECT_EQ(pieceWeights.pieceValue[code], c.expected[kind])
          << "endgame " << c.endgame << " kind " << kind;
      EXPECT_EQ(pieceWeights.pieceValue[code | 1], c.expected[kind])
          << "endgame " << c.endgame << " kind " << kind;
    }
    for (int code = 0; code < 128; code++) {
      const unsigned kind = static_cast<unsigned>(code & ~1);
      if (kind < kPawn || kind > kKing || !std::has_single_bit(kind)) {
        EXPECT_EQ(pieceWeights.pieceValue[code], 0) << code;
      }
    }
  }
}

TEST_F(EvalTest, RaisedPawnValueFollowsTheEngineSidesMen) {
  struct Case {
    const char* fen;
    int expected;
  } cases[] = {
      {"4k3/8/8/8/8/8/3P4/3RK3 w - - 0 1", 1},   // one piece, one pawn
      {"4k3/8/8/8/8/8/3PPP2/4K3 w - - 0 1", 0},  // three pawns
      {"4k3/8/8/8/8/8/3PP3/4K3 w - - 0 1", 1},   // two pawns
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1},      // bare king
      {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", 0},     // one piece, no pawn
      {"4k3/8/8/8/8/8/3P4/2BRK3 w - - 0 1", 0},  // two pieces
      // The opponent's men do not count: White is the engine here.
      {"qqqqk3/pppp4/8/8/8/8/3P4/4K3 w - - 0 1", 1},
  };
  for (const Case& c : cases) {
    evalState.raisedPawnValue = 0;
    SetUpPosition(c.fen);
    AnalyseMaterial(play.engineSide);
    EXPECT_EQ(evalState.raisedPawnValue, c.expected) << c.fen;
  }
}

TEST_F(EvalTest, DrawFlagsForTheListedMaterial) {
  struct Case {
    const char* fen;
    int endgame;
    int insufficient;
    int futile;  // drawOffered and futilePosition together
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1, 1, 0},
      {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 1, 1, 0},
      {"4k3/8/8/8/8/8/8/1n2K3 w - - 0 1", 1, 1, 0},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 1, 0, 0},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 1, 0, 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0},  // never in the middlegame
      {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 0, 0, 0},
      {"3bk3/8/8/8/8/8/8/R3K3 w - - 0 1", 0, 0, 1},   // white rook, black bishop
      {"3rk3/8/8/8/8/8/8/B3K3 w - - 0 1", 0, 0, 0},   // white bishop, black rook
      {"3bk3/8/8/8/8/8/8/B3K3 w - - 0 1", 0, 0, 0},   // a bishop each
      {"3rk3/8/8/8/8/8/8/R3K3 w - - 0 1", 0, 0, 1},   // a rook each
      {"3nk3/8/8/8/8/8/8/N3K3 w - - 0 1", 1, 0, 1},   // a knight each
      {"4k3/8/8/8/8/8/8/NN2K3 w - - 0 1", 0, 0, 1},   // two white knights
      {"nn2k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 1},   // two black knights
      {"3rk3/8/8/8/8/8/P7/R3K3 w - - 0 1", 0, 0, 0},  // three men
      {"3nk3/8/8/8/8/8/8/B3K3 w - - 0 1", 0, 0, 0},   // bishop against knight
  };
  for (const Case& c : cases) {
    evalState.endgameReached = c.endgame;
    gameEnd.insufficientMaterial = gameEnd.drawOffered = gameEnd.futilePosition = 0;
    SetUpPosition(c.fen);
    ApplyMaterialVerdict(AnalyseMaterial(play.engineSide));
    EXPECT_EQ(gameEnd.insufficientMaterial, c.insufficient) << c.fen << " endgame " << c.endgame;
    EXPECT_EQ(gameEnd.drawOffered, c.futile) << c.fen;
    EXPECT_EQ(gameEnd.futilePosition, c.futile) << c.fen;
  }
  // The flags are only ever raised here, never cleared.
  gameEnd.insufficientMaterial = gameEnd.drawOffered = gameEnd.futilePosition = 1;
  SetUpPosition(kInitialFen);
  ApplyMaterialVerdict(AnalyseMaterial(play.engineSide));
  EXPECT_EQ(gameEnd.insufficientMaterial + gameEnd.drawOffered + gameEnd.futilePosition, 3);
}

TEST_F(EvalTest, TableScaleFollowsThePawnValue) {
  struct Case {
    int pawn;
    int scale;
    int e2;  // White's middlegame pawn entry on e2 (stored 15)
    int d5;  // and on d5 (stored 30)
  } cases[] = {
      {100, 10, 1, 3},
      {110, 9, 1, 3},
      {400, 2, 7, 15},
      {600, 1, 15, 30},
      // Outside 1..1000 the factor stays 1 instead of dividing by zero.
      {0, 1, 15, 30},
      {1500, 1, 15, 30},
  };
  for (const Case& c : cases) {
    settings.pawnValue = c.pawn;
    SetPieceValues();
    ScalePieceSquareTables();
    FillEvalTables();
    EXPECT_EQ(evalState.tableScale, c.scale) << c.pawn;
    EXPECT_EQ(pieceWeights.evalTable[kWhite][0][Sq("e2")], c.e2) << c.pawn;
    EXPECT_EQ(pieceWeights.evalTable[kWhite][0][Sq("d5")], c.d5) << c.pawn;
    // The king's -10 truncates toward zero; the knight table is never scaled.
    EXPECT_EQ(pieceWeights.evalTable[kWhite][5][Sq("a2")], -10 / c.scale) << c.pawn;
    EXPECT_EQ(pieceWeights.evalTable[kWhite][1][Sq("d4")], 24) << c.pawn;
  }
  // In the endgame phase the endgame tables are scaled by the endgame pawn (110 -> 9).
  evalState.endgameReached = 1;
  SetPieceValues();
  ScalePieceSquareTables();
  FillEvalTables();
  EXPECT_EQ(evalState.tableScale, 9);
  EXPECT_EQ(pieceWeights.evalTable[kWhite][0][Sq("a7")], 85 / 9);
  EXPECT_EQ(pieceWeights.evalTable[kWhite][5][Sq("d5")], 16 / 9);
  EXPECT_EQ(pieceWeights.evalTable[kWhite][4][Sq("d5")], 16);  // queenTableEndgame, unscaled
}

TEST_F(EvalTest, RowMappingStartsAtTheFarSide) {
  SetUpPosition(kInitialFen);
  struct Case {
    int colour;
    int kind;
    const char* square;
    int expected;
  } cases[] = {
      {kWhite, 1, "a8", -29}, {kWhite, 1, "a1", -19}, {kWhite, 1, "d5", 28},  {kWhite, 1, "d4", 24},
      {kBlack, 1, "a1", -29}, {kBlack, 1, "a8", -19}, {kBlack, 1, "d4", 28},  {kBlack, 1, "d5", 24},
      {kWhite, 0, "e7", 4},   {kWhite, 0, "e2", 1},   {kBlack, 0, "e2", 4},   {kBlack, 0, "e7", 1},
      {kWhite, 4, "b2", 8},   {kBlack, 4, "b7", 8},   {kWhite, 4, "b7", -18},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pieceWeights.evalTable[c.colour][c.kind][Sq(c.square)], c.expected)
        << c.colour << " " << c.kind << " " << c.square;
  // Border cells stay 0.
  for (int colour = 0; colour < 2; colour++)
    for (int kind = 0; kind < 6; kind++) {
      EXPECT_EQ(pieceWeights.evalTable[colour][kind][0], 0);
      EXPECT_EQ(pieceWeights.evalTable[colour][kind][Sq("a1") - 1], 0);
      EXPECT_EQ(pieceWeights.evalTable[colour][kind][Sq("h8") - 16 + 1], 0);
    }
}

TEST_F(EvalTest, PositionAndItsMirrorScoreAlike) {
  const char* fens[] = {
      kInitialFen,
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq - 4 4",
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/5k2/3p4/1p1P4/1P3K2/8/8/8 w - - 0 1",
      "6k1/5pp1/1q2p2p/8/2Q5/6P1/5PKP/3r4 b - - 0 1",
      "8/P5k1/8/8/8/8/6Kp/8 w - - 0 1",
  };
  for (int endgame = 0; endgame <= 1; endgame++) {
    for (const char* fen : fens) {
      for (int engine = kBlack; engine <= kWhite; engine++) {
        evalState.endgameReached = endgame;
        play.engineSide = static_cast<uint8_t>(engine);
        evalState.raisedPawnValue =
            0;  // a raised pawn from the last position would change the material
        SetUpPosition(fen);
        AnalyseMaterial(play.engineSide);
        const int balance = Balance();
        const int16_t whiteSum = position.pieceSquareSum[kWhite],
                      blackSum = position.pieceSquareSum[kBlack];
        const int structure = evalState.structureScore;
        const std::string mirror = MirrorFen(fen);
        play.engineSide = static_cast<uint8_t>(1 - engine);
        evalState.raisedPawnValue = 0;
        SetUpPosition(mirror);
        AnalyseMaterial(play.engineSide);
        EXPECT_EQ(Balance(), balance) << fen << " / " << mirror << " endgame " << endgame;
        EXPECT_EQ(position.pieceSquareSum[kBlack], whiteSum) << fen << " endgame " << endgame;
        EXPECT_EQ(position.pieceSquareSum[kWhite], blackSum) << fen << " endgame " << endgame;
        EXPECT_EQ(evalState.structureScore, structure)
            << fen << " engine " << engine << " endgame " << endgame;
      }
    }
    evalState.endgameReached = endgame;
    SetUpPosition(kInitialFen);
    EXPECT_EQ(position.pieceSquareSum[kWhite], position.pieceSquareSum[kBlack])
        << "endgame " << endgame;
  }
}

TEST_F(EvalTest, SumEvalTablesSumsTheListsSilently) {
  SetUpPosition("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  EXPECT_EQ(position.pieceSquareSum[kWhite], 1);  // pawn e2 15/10, king e1 0
  EXPECT_EQ(position.pieceSquareSum[kBlack], 0);
  testing::internal::CaptureStdout();
  ClearBoard();
  SumEvalTables();
  // The blank line that goes with the sums is the front end's and the search's to print.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(position.pieceSquareSum[kWhite], 0);
  EXPECT_EQ(position.pieceSquareSum[kBlack], 0);
}

TEST_F(EvalTest, GamePhaseSwitchesOnceBothSidesAreLow) {
  struct Case {
    const char* fen;
    int analyze;
    int switches;
  } cases[] = {
      // 3200 + 900 + 500 + 300 = 4900 a side.
      {"r3k3/8/8/8/8/8/8/RN1QK3 w - - 0 1", 0, 1},  // black 3700, white 4900
      {"rn1qk3/8/8/8/8/8/8/RN1QK3 w - - 0 1", 0, 1},
      {"rn1qk3/8/8/8/8/8/8/RN1QK3 w - - 0 1", 1, 0},    // not in analyze mode
      {"rn1qk3/8/8/8/8/8/8/RNBQK3 w - - 0 1", 0, 0},    // white 5215
      {"rnbqk3/pp6/8/8/8/8/8/4K3 w - - 0 1", 0, 0},     // black 5415
      {"rn1qk3/p7/8/8/8/8/8/RN1QK3 w - - 0 1", 0, 1},   // black exactly 5000
      {"rn1qk3/pp6/8/8/8/8/8/RN1QK3 w - - 0 1", 0, 0},  // black 5100
  };
  for (const Case& c : cases) {
    evalState.endgameReached = 0;
    modes.analyzeMode = c.analyze;
    SetUpPosition(c.fen);
    testing::internal::CaptureStdout();
    AnnounceGamePhase(CheckGamePhase(modes.analyzeMode != 0));
    AnnounceGamePhase(
        CheckGamePhase(modes.analyzeMode != 0));  // a second check prints nothing more
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(evalState.endgameReached, c.switches) << c.fen;
    EXPECT_EQ(out, c.switches ? "\n[Torvane] endgame reached\n" : "") << c.fen;
  }
}

// Leaf scores. These need the legal-move existence test of the move generator.
class LeafTest : public EvalTest {
 protected:
  void SetUp() override {
    EvalTest::SetUp();
    settings.transpo = 1;
    settings.ttValue = 1;
    settings.keepMethod = kKeepNew;
  }
  // A position whose static score is 101 for White to move: pawn e2 (1) and 100 of material.
  void SetupPawnUp(const char* side) {
    SetUpPosition(std::string("4k3/8/8/8/8/8/4P3/4K3 ") + side + " - - 0 1");
    evalState.structureScore = 0;
    searchRun.startPly = history.ply;
  }
};

TEST_F(LeafTest, MateStalemateAndCheck) {
  // Fool's mate: White is mated three plies below a root at ply 1.
  SetUpPosition(kInitialFen);
  const Move moves[4] = {{Sq("f2"), Sq("f3"), 0, 0, 0},
                         {Sq("e7"), Sq("e5"), 0, 0, kDoublePush},
                         {Sq("g2"), Sq("g4"), 0, 0, kDoublePush},
                         {Sq("d8"), Sq("h4"), 0, 0, 0}};
  for (const Move& m : moves) MakeMove(m, OwnTextForm());
  searchRun.startPly = 1;
  leafState.lastLeafScore = 1234;
  EXPECT_EQ(ScoreLeaf(-1, 0, 0, 0), -9997);
  EXPECT_EQ(leafState.lastLeafScore, 1234);

  // Stalemate with a queen up.
  SetUpPosition("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  searchRun.startPly = 0;
  EXPECT_EQ(ScoreLeaf(-1, 0, 0, 0), 0);
  EXPECT_EQ(leafState.lastLeafScore, 1234);

  // In check with a way out: no static value.
  SetUpPosition("4k3/8/8/8/8/8/8/4R1K1 b - - 0 1");
  EXPECT_EQ(ScoreLeaf(-1, 0, 0, 0), -16000);
  EXPECT_EQ(leafState.lastLeafScore, 1234);
}

TEST_F(LeafTest, StaticScoreAndStoredBounds) {
  struct Case {
    const char* side;
    uint8_t ttValue;
    int8_t depth;
    int16_t value;
    uint8_t bound;
    int structure;
    int expected;
  } cases[] = {
      {"w", 1, -1, 35, kExact, 0, 101},  // no table information
      {"b", 1, -1, 35, kExact, 0, -101},
      {"w", 1, -1, 0, 0, 7, 108},  // structureScore whichever side moves
      {"b", 1, -1, 0, 0, 7, -94},
      {"w", 1, 1, 35, kExact, 0, 35},
      {"w", 1, 31, 35, kExact, 5, 40},
      {"w", 1, 0, 20, kUpperBound, 0, 20},
      {"w", 1, 0, 200, kUpperBound, 0, 101},
      {"w", 1, 0, 200, kLowerBound, 0, 200},
      {"w", 1, 0, 20, kLowerBound, 0, 101},
      {"w", 1, 3, 20, kBoundEmpty, 0, 101},
      {"w", 0, 1, 35, kExact, 0, 101},  // ttValue off
  };
  for (const Case& c : cases) {
    SetupPawnUp(c.side);
    settings.ttValue = c.ttValue;
    evalState.structureScore = c.structure;
    const int16_t score = ScoreLeaf(c.depth, c.value, c.bound, 777);
    EXPECT_EQ(score, c.expected) << c.side << " depth " << int(c.depth) << " bound "
                                 << int(c.bound);
    EXPECT_EQ(leafState.lastLeafScore, c.expected);
  }
}

TEST_F(LeafTest, ProbesTheTableItselfAndCreditsUnderBigAll) {
  settings.hashBits = 10;
  testing::internal::CaptureStdout();
  InitTranspositionTable(true);
  InitMovePacking();
  testing::internal::GetCapturedStdout();
  SetupPawnUp("w");
  settings.keepMethod = kKeepBigAll;  // after the set-up, which restores the table defaults
  StoreTable(4, kExact, 35, Move{Sq("e2"), Sq("e3"), 0, 0, 0}, 500);
  stats = SearchStats{};
  EXPECT_EQ(ScoreLeaf(-2, 0, 0, 0), 35);
  EXPECT_EQ(stats.tableReads, 1u);
  EXPECT_EQ(stats.tableHits, 1u);
  EXPECT_EQ(stats.nodes, 500u);
  EXPECT_EQ(stats.creditedNodes, 500u);

  // ttValue off: still probed and counted, but the entry changes nothing.
  settings.ttValue = 0;
  stats = SearchStats{};
  EXPECT_EQ(ScoreLeaf(-2, 0, 0, 0), 101);
  EXPECT_EQ(stats.tableReads, 1u);
  EXPECT_EQ(stats.nodes, 0u);

  // transpo off: no probe at all.
  settings.ttValue = 1;
  settings.transpo = 0;
  stats = SearchStats{};
  EXPECT_EQ(ScoreLeaf(-2, 0, 0, 0), 101);
  EXPECT_EQ(stats.tableReads, 0u);

  // Probe depth -1 passed in: no probe and no refinement; New credits nothing.
  settings.transpo = 1;
  settings.keepMethod = kKeepNew;
  stats = SearchStats{};
  EXPECT_EQ(ScoreLeaf(-1, 35, kExact, 500), 101);
  EXPECT_EQ(ScoreLeaf(2, 35, kExact, 500), 35);
  EXPECT_EQ(stats.tableReads, 0u);
  EXPECT_EQ(stats.nodes, 0u);
}
