// Search: move ordering and its heaps, the quiescence and alpha-beta searches, the root
// search with its output, and games played by the engine binary.
#include "search/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "blackbox.h"
#include "config/settings.h"
#include "engine/board.h"
#include "engine/keys.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "engine/position.h"
#include "eval/evaltables.h"
#include "eval/leaf.h"
#include "process.h"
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
#include "search/ordering.h"
#include "search/output.h"
#include "search/ttable.h"
#include "support.h"

namespace {

constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

std::vector<Move> LegalMoves() {
  Move* list = nullptr;
  int count = 0;
  GenerateMoves(&list, &count);
  std::vector<Move> moves(list, list + count);
  if (count > 0) FreeMoveList(list);
  return moves;
}

// The legal move written in coordinates ("e2e4", "e7e8n"); from-square 0 when there is none.
Move Find(const std::string& coordinates) {
  const Square from = Sq(coordinates.c_str());
  const Square to = Sq(coordinates.c_str() + 2);
  const char promotion = coordinates.size() > 4 ? coordinates[4] : 0;
  for (const Move& move : LegalMoves()) {
    if (move.from != from || move.to != to) continue;
    if (promotion && tolower(textLetters.pieceLetters[move.promotion | 1]) != promotion) continue;
    return move;
  }
  return Move{};
}

bool HasMove(const std::vector<Move>& moves, const Move& move) {
  for (const Move& m : moves)
    if (SameMove(m, move)) return true;
  return false;
}

// The label (first field) of every thinking line in the output.
// The depth labels of the thinking lines in order; the lines of a root move that takes
// the lead within an iteration repeat its label, which is counted once.
std::vector<int> ThinkingLabels(const std::string& output) {
  std::vector<int> labels;
  const std::regex thinking(R"(^ ?(\d+) -?\d+ \d+ \d+ )");
  for (const std::string& line : Lines(output)) {
    std::smatch match;
    if (!std::regex_search(line, match, thinking)) continue;
    const int label = std::stoi(match[1]);
    if (labels.empty() || labels.back() != label) labels.push_back(label);
  }
  return labels;
}

// The first move of the last thinking line, empty without one.
std::string LastLineMove(const std::string& output) {
  std::string move;
  const std::regex thinking(R"(^ ?\d+ -?\d+ \d+ \d+ (\S+))");
  for (const std::string& line : Lines(output)) {
    std::smatch match;
    if (std::regex_search(line, match, thinking)) move = match[1];
  }
  return move;
}

// Every test starts from a fresh game state: fixed keys, a small fresh table, the
// evaluation prepared as an engine turn prepares it, no deadline.
class SearchTest : public testing::Test {
 protected:
  void SetUp() override {
    savedSettings = settings;
    FixHashSeed(97531);
    settings.hashBits = 16;
    modes.postThinking = 1;
    modes.analyzeMode = modes.icsMode = modes.positionEdited = 0;
    evalState.endgameReached = evalState.raisedPawnValue = 0;
  }
  void TearDown() override {
    settings = savedSettings;
    ReleaseTranspositionTable();
    evalState.endgameReached = evalState.raisedPawnValue = 0;
    modes.postThinking = 1;
    modes.analyzeMode = modes.icsMode = modes.positionEdited = 0;
    play.forceMode = 1;
    play.engineSide = kBlack;
  }

  void Position(const char* fen) {
    char error[128];
    testing::internal::CaptureStdout();
    const bool ok = SetupFromFen(fen, error, sizeof error);
    if (ok) {
      play.engineSide = position.sideToMove;
      play.forceMode = 0;
      AnalyseMaterial(play.engineSide);
      FillEvalTables();
    }
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << fen << ": " << error;
    play.gameReady = true;
    limits.searchDeadline = INT_MAX;
    stats = SearchStats{};
    ResetSearchRun();
    searchRun.startPly = history.ply;
    generation.promotionGenerated = 0;
    leafState.lastLeafScore = 0;
    ClearHistoryTable();
    ResetAllocationCounters();
    FollowFrontEnd();
  }

  // What a search started by the front end would take from it: the options and the
  // form of the move texts (for the searches called directly below the root).
  static void FollowFrontEnd() {
    searchOptions = OwnSearchOptions();
    searchRun.textForm = OwnTextForm();
  }

  // Fool's mate, reached by moves so that the plies below the root can be counted.
  void FoolsMate() {
    Position(kStartFen);
    for (const char* move : {"f2f3", "e7e5", "g2g4", "d8h4"}) Play(move);
  }

  void Play(const std::string& coordinates) {
    const Move move = Find(coordinates);
    ASSERT_NE(move.from, 0) << coordinates;
    MakeMove(move, OwnTextForm());
  }

  std::string Root(int depth, Move* best, int16_t* score) {
    testing::internal::CaptureStdout();
    limits.depthLimit = static_cast<int8_t>(depth);
    RunSearch(best, score);
    return testing::internal::GetCapturedStdout();
  }

  struct RootResult {
    Move best;
    int16_t score;
  };
  // The answer of a search of `depth` from `fen` set up afresh.
  RootResult FreshRoot(const char* fen, int depth) {
    Position(fen);
    RootResult result{Move{}, 0};
    Root(depth, &result.best, &result.score);
    return result;
  }

  static void ExpectConsistent() {
    char why[256] = "";
    EXPECT_TRUE(PositionIsConsistent(why, sizeof why)) << why;
  }

  static void ExpectNothingAllocated() {
    EXPECT_EQ(counters.allocatedMoveLists, 0);
    EXPECT_EQ(counters.allocatedPathMoves, 0);
  }

  EngineSettings savedSettings;
};

// ---------------------------------------------------------------------------
// Move ordering.

TEST_F(SearchTest, CompareMovesAppliesItsRulesInOrder) {
  // White: Ke1, Qa1, Nb6, Nf4, Bc3, pawns c7 and d4. Black: Ke8, Ra8, Qc5, pawn e5.
  Position("r3k3/2P5/1N6/2q1p3/3P1N2/2B5/8/Q3K3 w - - 0 1");
  const Piece bp = kPawn | kBlack, br = kRook | kBlack, bq = kQueen | kBlack;
  const Move pawnTakesE5{Sq("d4"), Sq("e5"), bp, 0, kCapture};
  const Move queenTakesA8{Sq("a1"), Sq("a8"), br, 0, kCapture};
  const Move knightTakesA8{Sq("b6"), Sq("a8"), br, 0, kCapture};
  const Move pawnTakesQueen{Sq("d4"), Sq("c5"), bq, 0, kCapture};
  const Move queenPromotion{Sq("c7"), Sq("c8"), 0, kQueen | kWhite, kPromotion};
  const Move knightPromotion{Sq("c7"), Sq("c8"), 0, kKnight | kWhite, kPromotion};
  const Move rookPromotion{Sq("c7"), Sq("c8"), 0, kRook | kWhite, kPromotion};
  const Move bishopPromotion{Sq("c7"), Sq("c8"), 0, kBishop | kWhite, kPromotion};
  const Move knightQuiet{Sq("f4"), Sq("d3"), 0, 0, 0};
  const Move otherKnightQuiet{Sq("f4"), Sq("h3"), 0, 0, 0};
  const Move bishopQuiet{Sq("c3"), Sq("b2"), 0, 0, 0};
  const Move kingQuiet{Sq("e1"), Sq("d2"), 0, 0, 0};
  const Move queenQuiet{Sq("a1"), Sq("a2"), 0, 0, 0};

  struct Case {
    const char* what;
    Square lastTo;
    Move a, b;
    int expected;  // sign of CompareMoves(a, b)
  };
  const Case cases[] = {
      {"recapture square beats a richer capture", Sq("e5"), pawnTakesE5, queenTakesA8, 1},
      {"without it the richer capture wins", 0, pawnTakesE5, queenTakesA8, -1},
      {"both on the square: cheaper mover first", Sq("a8"), queenTakesA8, knightTakesA8, -1},
      {"promotion beats capturing a queen", 0, queenPromotion, pawnTakesQueen, 1},
      {"queen promotion before knight promotion", 0, knightPromotion, queenPromotion, -1},
      {"rook promotion before bishop promotion", 0, rookPromotion, bishopPromotion, 1},
      {"knight before bishop", 0, bishopQuiet, knightQuiet, -1},
      {"bishop before queen", 0, bishopQuiet, queenQuiet, 1},
      {"king last", 0, kingQuiet, queenQuiet, -1},
      {"same mover, no history: equal", 0, knightQuiet, otherKnightQuiet, 0},
  };
  for (const Case& c : cases) {
    position.lastMoveTo = c.lastTo;
    const int forward = CompareMoves(c.a, c.b);
    const int backward = CompareMoves(c.b, c.a);
    EXPECT_EQ((forward > 0) - (forward < 0), c.expected) << c.what;
    EXPECT_EQ((backward > 0) - (backward < 0), -c.expected) << c.what;
  }

  // History decides between otherwise equal moves, for the side to move only.
  position.lastMoveTo = 0;
  moveHistory.historyTable[kWhite][otherKnightQuiet.from][otherKnightQuiet.to] = 8;
  EXPECT_LT(CompareMoves(knightQuiet, otherKnightQuiet), 0);
  moveHistory.historyTable[kBlack][knightQuiet.from][knightQuiet.to] = 100;
  EXPECT_LT(CompareMoves(knightQuiet, otherKnightQuiet), 0);
  moveHistory.historyTable[kWhite][knightQuiet.from][knightQuiet.to] = 9;
  EXPECT_GT(CompareMoves(knightQuiet, otherKnightQuiet), 0);
}

TEST_F(SearchTest, HeapsPlaceEqualMovesByTheirExactProcedure) {
  Position(kStartFen);
  position.lastMoveTo = 0;
  const Move a = Find("a2a3"), b = Find("b2b3"), c = Find("c2c3"), d = Find("d2d3");
  ASSERT_EQ(CompareMoves(a, b), 0);

  // SortMoves: one move stays, two and three are ordered by the extraction alone, and
  // three equal moves come out as the second, the third, then the first.
  Move one[] = {a};
  SortMoves(one, 1);
  EXPECT_TRUE(SameMove(one[0], a));
  const Move knight = Find("g1f3");
  Move two[] = {knight, a};
  SortMoves(two, 2);
  EXPECT_TRUE(SameMove(two[0], a) && SameMove(two[1], knight));
  Move three[] = {a, b, c};
  SortMoves(three, 3);
  EXPECT_TRUE(SameMove(three[0], b) && SameMove(three[1], c) && SameMove(three[2], a));

  // The search's heap takes four equal moves in the order first, fourth, third, second.
  const std::vector<Move> taken = DrainMoveHeap({a, b, c, d});
  ASSERT_EQ(taken.size(), 4u);
  EXPECT_TRUE(SameMove(taken[0], a) && SameMove(taken[1], d) && SameMove(taken[2], c) &&
              SameMove(taken[3], b));
}

TEST_F(SearchTest, HeapsRankDistinctMovesBestFirst) {
  // Kiwipete: captures, castling, quiet moves of every piece.
  Position("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  position.lastMoveTo = Sq("d5");
  std::vector<Move> moves = LegalMoves();
  // Give every move its own history count so that no two moves are equal.
  for (size_t i = 0; i < moves.size(); i++)
    moveHistory.historyTable[kWhite][moves[i].from][moves[i].to] =
        static_cast<uint16_t>((i * 37) % 101 + 1);

  std::vector<Move> sorted = moves;
  SortMoves(sorted.data(), static_cast<int>(sorted.size()));
  for (size_t i = 0; i + 1 < sorted.size(); i++)
    EXPECT_GE(CompareMoves(sorted[i], sorted[i + 1]), 0) << i;

  const std::vector<Move> taken = DrainMoveHeap(moves);
  ASSERT_EQ(taken.size(), moves.size());
  for (size_t i = 0; i + 1 < taken.size(); i++)
    EXPECT_GE(CompareMoves(taken[i], taken[i + 1]), 0) << i;
  for (const Move& move : moves) EXPECT_TRUE(HasMove(taken, move));
}

// ---------------------------------------------------------------------------
// Quiescence search.

TEST_F(SearchTest, QuiesceStandsPatAndResolvesCaptures) {
  // White is a queen up with nothing to capture: the stand pat decides.
  Position("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  PathMove* line = NewPathMove(Find("d1d2"));
  line->next = NewPathMove(Find("e1e2"));
  EXPECT_EQ(Quiesce(-100, 50, &line, -2, 0, 0, 0), 50);
  EXPECT_EQ(line, nullptr);
  EXPECT_EQ(stats.leafNodes, 1u);
  EXPECT_EQ(stats.quiesceNodes, 0u);
  ExpectNothingAllocated();

  // Below beta with no capture the stand pat itself comes back, even below alpha.
  stats = SearchStats{};
  const int16_t standPat = Quiesce(-16000, 16000, &line, -2, 0, 0, 0);
  EXPECT_EQ(standPat, leafState.lastLeafScore);
  EXPECT_EQ(Quiesce(15000, 15999, &line, -2, 0, 0, 0), standPat);
  EXPECT_EQ(stats.quiesceNodes, 0u);

  // A hanging queen: the capture is found and becomes the line.
  Position("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
  ScoreLeaf(-2, 0, 0, 0);
  const int16_t before = leafState.lastLeafScore;
  const int16_t score = Quiesce(-16000, 16000, &line, -2, 0, 0, 0);
  EXPECT_GT(score, before + 500);
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(SameMove(line->move, Find("e4d5")));
  EXPECT_STREQ(line->text, " e4xd5 ");
  EXPECT_EQ(stats.quiesceNodes, 1u);
  FreePath(line);
  line = nullptr;

  // In check the only evasion is searched although it is no capture; mate scores
  // count the plies from the root.
  Position("4k3/8/8/8/8/5q2/8/7K w - - 0 1");
  const int16_t evasion = Quiesce(-16000, 16000, &line, -2, 0, 0, 0);
  EXPECT_GT(evasion, -16000);
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(SameMove(line->move, Find("h1g1")) || SameMove(line->move, Find("h1h2")));
  FreePath(line);
  line = nullptr;
  FoolsMate();
  searchRun.startPly = static_cast<uint16_t>(history.ply - 3);
  EXPECT_EQ(Quiesce(-16000, 16000, &line, -2, 0, 0, 0), 3 - 10000);
  EXPECT_EQ(stats.leafNodes, 1u);
  ExpectNothingAllocated();
}

// ---------------------------------------------------------------------------
// Alpha-beta search.

TEST_F(SearchTest, MateScoresCountThePliesFromTheRoot) {
  // Mated at the node: the distance from the root decides the score.
  FoolsMate();
  for (int distance : {1, 4}) {
    searchRun.startPly = static_cast<uint16_t>(history.ply - distance);
    PathMove* line = nullptr;
    EXPECT_EQ(AlphaBeta(2, -16000, 16000, &line), distance - 10000);
    EXPECT_EQ(line, nullptr);
  }

  // Mate in one at the root: 9999, and the search stops at once.
  Position("6k1/8/6K1/8/8/8/8/R7 w - - 0 1");
  Move best{};
  int16_t score = 0;
  std::string output = Root(6, &best, &score);
  EXPECT_EQ(score, 9999);
  EXPECT_TRUE(SameMove(best, Find("a1a8")));
  EXPECT_TRUE(Contains(output, "--> Shortest mate found, stop searching\n"));
  EXPECT_EQ(ThinkingLabels(output), std::vector<int>{1});
  ExpectNothingAllocated();

  // Mate in two: 9997, found for certain at depth 3 and stopped there.
  Position("2r3k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - - 0 1");
  output = Root(8, &best, &score);
  EXPECT_EQ(score, 9997);
  EXPECT_TRUE(SameMove(best, Find("e2e8")));
  EXPECT_TRUE(Contains(output, "--> Shortest mate found, stop searching\n"));
  const std::vector<int> labels = ThinkingLabels(output);
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.back(), 3);
  ExpectNothingAllocated();

  // Without thinking output the message is not printed either.
  Position("6k1/8/6K1/8/8/8/8/R7 w - - 0 1");
  modes.postThinking = 0;
  output = Root(6, &best, &score);
  EXPECT_EQ(score, 9999);
  EXPECT_FALSE(Contains(output, "-->"));
  EXPECT_TRUE(ThinkingLabels(output).empty());
}

TEST_F(SearchTest, RepetitionsAndFiftyMovesAreDrawsInsideTheSearch) {
  // White is a queen up; the knights' round trip repeats the position of the game.
  const char* fen = "4k3/8/8/8/8/8/8/3QK1N1 w - - 0 1";
  Position(fen);
  for (const char* move : {"g1f3", "e8f8", "f3g1", "f8e8"}) Play(move);
  searchRun.startPly = history.ply;
  PathMove* line = nullptr;
  EXPECT_EQ(AlphaBeta(3, -16000, 16000, &line), 0);
  EXPECT_EQ(stats.nodes, 1u);
  EXPECT_EQ(stats.leafNodes, 1u);
  EXPECT_EQ(stats.tableReads, 0u);

  // An occurrence before the last irreversible move does not count.
  history.lastIrreversiblePly[history.ply] = static_cast<uint16_t>(history.ply - 1);
  stats = SearchStats{};
  EXPECT_GT(AlphaBeta(3, -16000, 16000, &line), 500);
  FreePath(line);
  line = nullptr;

  // A repetition below the search root is found the same way: after the round trip
  // of the search's own moves the line scores 0 although White is a queen up.
  Position(fen);
  Play("g1f3");
  Play("e8f8");
  Play("f3g1");
  searchRun.startPly = static_cast<uint16_t>(history.ply - 3);
  MakeMove(Find("f8e8"), OwnTextForm());
  EXPECT_EQ(AlphaBeta(2, -16000, 16000, &line), 0);
  UnmakeMove();
  FreePath(line);
  line = nullptr;

  // Fifty moves: a hundred plies with distinct positions since the last pawn move.
  Position(fen);
  const HashKey key = CurrentKey();
  const uint8_t rights = history.castlingRights[0];
  for (int p = 0; p <= 100; p++) {
    history.hashKey[p] = HashKey{static_cast<uint64_t>(p) + 1, 0};
    history.castlingRights[p] = rights;
    history.enPassantSquare[p] = kNoEnPassant;
    history.lastIrreversiblePly[p] = 0;
  }
  history.hashKey[100] = key;
  history.ply = history.historyLength = 100;
  searchRun.startPly = 100;
  stats = SearchStats{};
  EXPECT_EQ(AlphaBeta(2, -16000, 16000, &line), 0);
  EXPECT_EQ(stats.nodes, 1u);
  EXPECT_EQ(stats.tableReads, 0u);
  // At 99 plies the node is searched, and each of its replies is the hundredth ply.
  history.lastIrreversiblePly[100] = 1;
  stats = SearchStats{};
  EXPECT_EQ(AlphaBeta(2, -16000, 16000, &line), 0);
  EXPECT_EQ(stats.interiorNodes, 1u);
  EXPECT_GT(stats.leafNodes, 10u);
  // Fifty plies back the result is the queen again (the drawn result above is in the table).
  history.lastIrreversiblePly[100] = 50;
  settings.ttValue = 0;
  EXPECT_GT(AlphaBeta(2, -16000, 16000, &line), 500);
  FreePath(line);
  ExpectNothingAllocated();
}

TEST_F(SearchTest, TableResultsCutOffOrNarrowTheWindow) {
  struct Case {
    uint8_t bound;
    int storedDepth;
    int16_t value;
    bool cutOff;
  };
  const Case cases[] = {
      {kExact, 5, 35, true},         // deep enough: the stored value, a one-move line
      {kExact, 3, 35, true},         // the same depth is enough
      {kExact, 2, 35, false},        // too shallow: searched
      {kLowerBound, 5, 150, true},   // alpha rises to beta
      {kUpperBound, 5, -150, true},  // beta falls to alpha
      {kLowerBound, 5, 20, false},   // only narrowed
  };
  for (const Case& c : cases) {
    Position(kStartFen);
    const Move stored = Find("e2e4");
    StoreTable(c.storedDepth, c.bound, c.value, stored, 1000);
    stats = SearchStats{};
    // A line from an earlier iteration is replaced by the cut-off.
    PathMove* line = NewPathMove(Find("d2d4"));
    line->next = NewPathMove(Find("g1f3"));
    const int16_t score = AlphaBeta(3, -100, 100, &line);
    if (c.cutOff) {
      EXPECT_EQ(score, c.value);
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(line->next, nullptr);
      EXPECT_TRUE(SameMove(line->move, stored));
      EXPECT_STREQ(line->text, " e2-e4 ");
      EXPECT_EQ(counters.allocatedPathMoves, 1);
      EXPECT_EQ(stats.nodes, 1u);
      EXPECT_EQ(stats.leafNodes, 1u);
      EXPECT_EQ(stats.interiorNodes, 0u);
    } else {
      EXPECT_GT(stats.interiorNodes, 1u);
    }
    FreePath(line);
    ExpectNothingAllocated();
  }

  // With stored values switched off the entry only supplies its move.
  Position(kStartFen);
  StoreTable(5, kExact, 35, Find("e2e4"), 1000);
  settings.ttValue = 0;
  PathMove* line = nullptr;
  AlphaBeta(3, -100, 100, &line);
  EXPECT_GT(stats.interiorNodes, 1u);
  FreePath(line);
}

TEST_F(SearchTest, StoredMovesThatAreNotLegalHereAreNeverPlayed) {
  struct Case {
    const char* fen;
    const char* from;
    const char* to;
    uint8_t flags;
    const char* text;
  };
  const Case cases[] = {
      {kStartFen, "a3", "a4", 0, "#a3-a4 "},                            // empty from-square
      {kStartFen, "f1", "f3", 0, "Bf1-f3 "},                            // a bishop cannot go there
      {kStartFen, "a1", "a2", kCapture, "Ra1xa2 "},                     // takes its own pawn
      {kStartFen, "e1", "g1", kShortCastling, "  O-O  "},               // pieces stand between
      {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2", "d3", 0, "Be2-d3 "},  // pinned bishop
      {"4k3/8/8/8/8/8/4p3/4K3 w - - 0 1", "e1", "e2", kCapture, "Ke1xe2 "},  // legal: it is used
  };
  for (const Case& c : cases) {
    Position(c.fen);
    const Move bogus{Sq(c.from), Sq(c.to), 0, 0, c.flags};
    const std::vector<Move> legal = LegalMoves();
    StoreTable(5, kExact, 35, bogus, 1000);
    TableProbe probe{};
    ASSERT_TRUE(ProbeTable(&probe));
    const bool isLegal = HasMove(legal, probe.move);
    EXPECT_EQ(IsPlayableMove(probe.move), isLegal) << c.text;
    const HashKey key = CurrentKey();
    stats = SearchStats{};
    PathMove* line = nullptr;
    testing::internal::CaptureStdout();
    const int16_t score = AlphaBeta(2, -16000, 16000, &line);
    const std::string output = testing::internal::GetCapturedStdout();
    FreePath(line);
    ExpectNothingAllocated();
    ExpectConsistent();
    EXPECT_TRUE(SameKey(key, CurrentKey()));
    if (isLegal) {
      EXPECT_EQ(score, 35) << c.text;
      EXPECT_EQ(stats.illegalTableMoves, 0u);
      continue;
    }
    EXPECT_EQ(output,
              std::string("Illegal move: ") + c.text + "\nError (Illegal move): " + c.text + "\n");
    EXPECT_EQ(stats.illegalTableMoves, 1u);
    EXPECT_EQ(score, -16000);
    EXPECT_EQ(searchRun.stopSearch, 1);
    // The search goes on writing texts as the front end will after it stops playing.
    EXPECT_EQ(searchRun.textForm.forceMode, true);
    EXPECT_EQ(searchRun.textForm.engineSide, kBlack);
  }

  // At the root the stored move is compared with the root moves; a stranger is reported,
  // the search still answers with a legal move, and the engine stops playing.
  Position(kStartFen);
  StoreTable(5, kExact, 35, Move{Sq("f1"), Sq("f3"), 0, 0, 0}, 1000);
  Move best{};
  int16_t score = 0;
  const std::string output = Root(4, &best, &score);
  EXPECT_TRUE(Contains(output, "Illegal move: Bf1-f3 \n"));
  EXPECT_TRUE(Contains(output, "Error (illegal moves): 1\n"));
  EXPECT_TRUE(HasMove(LegalMoves(), best));
  EXPECT_EQ(play.forceMode, 1);
  EXPECT_EQ(play.engineSide, kBlack);
  ExpectNothingAllocated();
}

TEST_F(SearchTest, OnlyLegalMovesPassTheLegalityTest) {
  // Every record the tables could hand back, compared with the generator's list.
  const char* const fens[] = {
      kStartFen,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r3k2r/8/8/8/3pPp2/8/8/R3K1R1 b Qkq e3 0 1",
      "4r3/8/8/3k4/8/8/8/R3K2R w KQ - 0 1",  // castling squares free, but in check
      "1r6/8/8/4k3/8/8/8/R3K2R w KQ - 0 1",  // only b1 attacked: both castlings
      "r3k2r/8/8/8/3K4/8/8/5R2 b kq - 0 1",  // f8 attacked: long castling only
      "r3k2r/8/8/8/8/8/8/1K1R4 b kq - 0 1",  // d8 attacked: short castling only
      "4k3/8/8/KPp4r/8/8/8/8 w - c6 0 1",
      "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1",
      "3qk3/8/8/8/8/8/3Q4/3K4 b - - 0 1",
      "r3k3/1P6/8/8/8/8/6p1/4K2R b K - 0 1",
      "4k3/8/8/8/8/3n4/2P5/4K3 w - - 0 1",  // the checking knight taken
  };
  for (const char* fen : fens) {
    Position(fen);
    const std::vector<Move> legal = LegalMoves();
    const HashKey key = CurrentKey();
    const int side = position.sideToMove;
    const Piece promotions[] = {0,
                                static_cast<Piece>(kQueen | side),
                                static_cast<Piece>(kKnight | side),
                                static_cast<Piece>(kRook | side),
                                static_cast<Piece>(kBishop | side),
                                static_cast<Piece>(kQueen | (1 - side))};
    const uint8_t flagSet[] = {0, 1, 2, 4, 16, 24, 32, 48};
    int accepted = 0;
    for (int f = 0; f < 64; f++) {
      for (int t = 0; t < 64; t++) {
        const Square from = MakeSquare(f / 8 + 1, f % 8 + 1), to = MakeSquare(t / 8 + 1, t % 8 + 1);
        std::vector<Piece> captures = {0};
        for (Piece p : {position.board[to], static_cast<Piece>(kPawn | (1 - side))})
          if (std::find(captures.begin(), captures.end(), p) == captures.end())
            captures.push_back(p);
        for (uint8_t flags : flagSet)
          for (Piece promotion : promotions)
            for (Piece captured : captures) {
              const Move move{from, to, captured, promotion, flags};
              const bool playable = IsPlayableMove(move);
              accepted += playable;
              ASSERT_EQ(playable, HasMove(legal, move))
                  << fen << " from " << from << " to " << to << " flags " << int(flags)
                  << " promotion " << int(promotion) << " captured " << int(captured);
            }
      }
    }
    EXPECT_EQ(accepted, static_cast<int>(legal.size())) << fen;
    EXPECT_TRUE(SameKey(key, CurrentKey()));
    ExpectConsistent();
  }
}

TEST_F(SearchTest, RefutationMovesThatAreNotLegalHereAreDropped) {
  // A line whose first move cannot be played here is searched as if there were none.
  struct Case {
    const char* fen;
    int depth;  // 0: the quiescence search
  };
  const Case cases[] = {{kStartFen, 3}, {"4k3/8/8/3q4/4P3/2n5/8/4K3 w - - 0 1", 0}};
  for (const Case& c : cases) {
    int16_t scores[2];
    uint64_t nodes[2];
    Move first[2];
    for (int withBogusLine = 0; withBogusLine < 2; withBogusLine++) {
      Position(c.fen);
      PathMove* line = nullptr;
      if (withBogusLine) {
        line = NewPathMove(Move{Sq("a3"), Sq("a5"), 0, 0, 0});
        line->next = NewPathMove(Move{Sq("h7"), Sq("h5"), 0, 0, kDoublePush});
      }
      scores[withBogusLine] = c.depth > 0
                                  ? AlphaBeta(static_cast<int8_t>(c.depth), -16000, 16000, &line)
                                  : Quiesce(-16000, 16000, &line, -2, 0, 0, 0);
      nodes[withBogusLine] = stats.nodes;
      ASSERT_NE(line, nullptr);
      first[withBogusLine] = line->move;
      FreePath(line);
      ExpectConsistent();
      ExpectNothingAllocated();
    }
    EXPECT_EQ(scores[0], scores[1]) << c.fen;
    EXPECT_EQ(nodes[0], nodes[1]) << c.fen;
    EXPECT_TRUE(SameMove(first[0], first[1])) << c.fen;
  }
}

TEST_F(SearchTest, QuiescenceLinesCarryTheirMarkUntilFollowed) {
  Position("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
  PathMove* line = nullptr;
  AlphaBeta(0, -16000, 16000, &line);
  ASSERT_NE(line, nullptr);
  EXPECT_STREQ(line->text, ". e4xd5");
  // The next, deeper search follows the line and takes the mark off again.
  AlphaBeta(1, -16000, 16000, &line);
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(SameMove(line->move, Find("e4d5")));
  EXPECT_STREQ(line->text, " e4xd5 ");
  FreePath(line);
  ExpectNothingAllocated();
}

TEST_F(SearchTest, ForceModeCastlingTextsFitTheLine) {
  // In force mode, with the engine on the other side, short castling is written with
  // nine characters; the line keeps it within its eight bytes.
  Position("4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1");
  play.forceMode = 1;
  play.engineSide = kBlack;
  FollowFrontEnd();
  const Move castling = Find("e1g1");
  ASSERT_EQ(castling.flags, kShortCastling);
  StoreTable(0, kExact, 0, castling, 1);
  PathMove* line = nullptr;
  const int16_t score = AlphaBeta(2, -16000, 16000, &line);
  EXPECT_GE(score, kMateBound);
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(SameMove(line->move, castling));
  EXPECT_STREQ(line->text, "e1-g1");
  for (const PathMove* node = line; node; node = node->next) EXPECT_LT(strlen(node->text), 8u);
  FreePath(line);
  ExpectNothingAllocated();
}

TEST_F(SearchTest, AReducedMoveThatBeatsAlphaIsSearchedAgainAtFullDepth) {
  // White is a queen down; every reply is given a table value of 0 for White except
  // the second move taken from the heap, whose shallow entry decides.
  for (int shallowBeatsAlpha = 0; shallowBeatsAlpha < 2; shallowBeatsAlpha++) {
    Position("6k1/3q1ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
    std::vector<Move> order = LegalMoves();
    const int count = static_cast<int>(order.size());
    ASSERT_GE(count, 6);
    std::vector<Move> taken;
    for (int i = count / 2 - 1; i >= 1; i--) SiftMoveHeap(order.data(), i, count - 1);
    for (int remaining = count - 1; remaining >= 0; remaining--) {
      if (remaining > 0) SiftMoveHeap(order.data(), 0, remaining);
      taken.push_back(order[0]);
      order[0] = order[remaining];
    }
    const Move reduced = taken[1];
    ASSERT_FALSE(reduced.flags & kCapture);
    for (const Move& move : taken) {
      MakeMove(move, OwnTextForm());
      const Move reply = LegalMoves().front();
      if (SameMove(move, reduced))
        StoreTable(1, kExact, static_cast<int16_t>(shallowBeatsAlpha ? -100 : 100), reply, 1);
      else
        StoreTable(5, kExact, 0, reply, 1);
      UnmakeMove();
    }
    // Nothing in the cut-offs evaluates a leaf, so the reduction sees this score.
    leafState.lastLeafScore = -16000;
    PathMove* line = nullptr;
    const int16_t score = AlphaBeta(3, -16000, 16000, &line);
    EXPECT_EQ(score, 0);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(SameMove(line->move, taken[0]));
    FreePath(line);

    MakeMove(reduced, OwnTextForm());
    TableProbe probe{};
    ASSERT_TRUE(ProbeTable(&probe));
    UnmakeMove();
    // A shallow result at or below alpha stands; one above alpha is searched again
    // one ply deeper, where the queen down shows.
    EXPECT_EQ(probe.depth, shallowBeatsAlpha ? 2 : 1);
    if (!shallowBeatsAlpha) {
      EXPECT_EQ(probe.value, 100);
    }
    ExpectNothingAllocated();
  }
}

TEST_F(SearchTest, LinesStayInsideThePerPlyArrays) {
  // Near the end of the arrays the full-width search hands over to the quiescence
  // search, and at the very end the quiescence search only stands pat.
  const char* fen = "4k3/8/8/3q4/4P3/2n5/8/4K3 w - - 0 1";
  for (int ply : {kFullWidthPlyLimit, kQuiescePlyLimit, kMaxPly - 2}) {
    Position(fen);
    const int index = ply;
    history.hashKey[index] = history.hashKey[0];
    history.castlingRights[index] = history.castlingRights[0];
    history.enPassantSquare[index] = history.enPassantSquare[0];
    history.lastIrreversiblePly[index] = static_cast<uint16_t>(index);
    history.ply = history.historyLength = static_cast<uint16_t>(index);
    searchRun.startPly = history.ply;
    PathMove* line = nullptr;
    AlphaBeta(5, -16000, 16000, &line);
    EXPECT_EQ(stats.interiorNodes, stats.quiesceNodes) << ply;
    if (ply >= kQuiescePlyLimit) {
      EXPECT_EQ(stats.quiesceNodes, 0u);
      EXPECT_EQ(line, nullptr);
    } else {
      EXPECT_GT(stats.quiesceNodes, 0u);
    }
    FreePath(line);
    EXPECT_EQ(history.ply, index);
    ExpectConsistent();
    ExpectNothingAllocated();
  }
}

// ---------------------------------------------------------------------------
// Root search.

TEST_F(SearchTest, EveryEarlyReturnLeavesNoMove) {
  const Move stale = Move{Sq("e2"), Sq("e4"), 0, 0, kDoublePush};
  struct Case {
    const char* fen;
    int depth;
    bool pastDeadline;
    const char* message;
    bool leavesPlay;
  };
  const Case cases[] = {
      {kStartFen, 97, false, "", false},
      {kStartFen, 127, false, "", false},
      {kStartFen, 0, false, "", false},
      {kStartFen, -20, false, "", false},
      {"k7/8/1Q6/8/8/8/8/2K5 b - - 0 1", 4, false, "1/2-1/2 {Stalemate}\n", true},
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 4, false, "", true},
      // Out of time at a mate: the engine still stops playing, or it would try again and again.
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 4, true, "", true},
  };
  for (const Case& c : cases) {
    Position(c.fen);
    if (c.pastDeadline) limits.searchDeadline = ProcessClock() - 1000;
    Move best = stale;
    int16_t score = 1234;
    const std::string output = Root(c.depth, &best, &score);
    EXPECT_EQ(best.from, 0) << c.fen << " depth " << c.depth;
    EXPECT_EQ(score, 1234);
    EXPECT_FALSE(Contains(output, " nodes (int:"));
    EXPECT_EQ(Contains(output, "1/2-1/2 {Stalemate}\n"), *c.message != '\0');
    if (c.leavesPlay) {
      EXPECT_EQ(play.forceMode, 1);
      EXPECT_EQ(play.engineSide, kBlack);
    } else {
      EXPECT_EQ(play.forceMode, 0);
    }
    ExpectNothingAllocated();
  }
}

TEST_F(SearchTest, OutOfTimeTheFirstOrderedMoveIsPlayed) {
  Position(kStartFen);
  std::vector<Move> ordered = LegalMoves();
  SortMoves(ordered.data(), static_cast<int>(ordered.size()));
  limits.searchDeadline = ProcessClock() - 1;
  Move best{};
  int16_t score = 77;
  const std::string output = Root(10, &best, &score);
  EXPECT_TRUE(SameMove(best, ordered[0]));
  EXPECT_EQ(score, 0);
  EXPECT_EQ(ThinkingLabels(output), std::vector<int>{1});
  EXPECT_TRUE(Contains(output, " nodes (int:"));
  EXPECT_TRUE(Contains(output, " moves in "));
  ExpectNothingAllocated();
}

// A deep iteration begun before the deadline stops at the turn's hard limit: without it
// this depth-40 search would run for hours.
TEST_F(SearchTest, TheHardLimitStopsADeepIteration) {
  Position(kStartFen);
  limits.searchDeadline = INT_MAX;
  limits.hardDeadline = ProcessClock() - 1;
  Move best{};
  int16_t score = 0;
  Root(40, &best, &score);
  limits.hardDeadline = INT_MAX;
  EXPECT_NE(best.from, 0);
  EXPECT_EQ(searchRun.stopSearch, 1);
  std::vector<Move> legal = LegalMoves();
  EXPECT_TRUE(
      std::any_of(legal.begin(), legal.end(), [&](const Move& m) { return SameMove(m, best); }));
  ExpectNothingAllocated();
}

// A root search cut short by the hard limit counts for nothing: the answer is the last
// completed iteration's move and score, no thinking line shows the unwinding score, and
// the root entry holds that iteration's depth.
TEST_F(SearchTest, ACutFirstMoveLeavesTheLastCompletedIteration) {
  const RootResult depthOne = FreshRoot(kStartFen, 1);
  Position(kStartFen);
  limits.hardDeadline = ProcessClock() - 1;  // iteration 1 never meets the clock; 2 stops at once
  Move best{};
  int16_t score = 0;
  const std::string output = Root(40, &best, &score);
  limits.hardDeadline = INT_MAX;
  EXPECT_TRUE(SameMove(best, depthOne.best));
  EXPECT_EQ(score, depthOne.score);
  EXPECT_EQ(ThinkingLabels(output), std::vector<int>{1}) << output;
  EXPECT_FALSE(Contains(output, "16000")) << output;
  TableProbe probe{};
  ASSERT_TRUE(ProbeTable(&probe));
  EXPECT_EQ(probe.depth, 1);
  EXPECT_EQ(probe.value, depthOne.score);
  ExpectNothingAllocated();
}

// A later root move passes its null-window test, and its full search is stopped (here by
// the error stop of an unplayable stored move, which only the full search meets): the
// move neither takes the lead nor lends its unwinding score to the result.
TEST_F(SearchTest, ACutReSearchOfALaterMoveChangesNothing) {
  const int16_t depthOne = FreshRoot(kStartFen, 1).score;
  const RootResult plain = FreshRoot(kStartFen, 2);
  const Move plainBest = plain.best;
  const int16_t depthTwo = plain.score;

  Position(kStartFen);
  // The bound reaches the leaves of depth 1 with the engine's structure score added.
  const int bound = depthOne + evalState.structureScore;
  ASSERT_GT(bound, depthTwo) << "the fixture needs a lower score at depth 2";
  std::vector<Move> ordered = LegalMoves();
  SortMoves(ordered.data(), static_cast<int>(ordered.size()));
  const Move last = ordered.back();
  ASSERT_FALSE(SameMove(last, plainBest));
  // After the last root move, a stored upper bound that fails the null window of depth
  // 2 (but not that of depth 1) and names a reply whose position holds an unplayable move.
  MakeMove(last, OwnTextForm());
  const Move reply = LegalMoves().front();
  StoreTable(31, kUpperBound, static_cast<int16_t>(-bound), reply, 1);
  MakeMove(reply, OwnTextForm());
  Square empty = 0;
  for (int file = 1; file <= 8 && empty == 0; file++)
    if (position.board[MakeSquare(file, 5)] == kEmpty) empty = MakeSquare(file, 5);
  StoreTable(31, kExact, 0, Move{empty, MakeSquare(1, 6), 0, 0, 0}, 1);
  UnmakeMove();
  UnmakeMove();

  Move best{};
  int16_t score = 0;
  const std::string output = Root(2, &best, &score);
  EXPECT_TRUE(Contains(output, "Error (illegal moves): 1\n")) << output;
  EXPECT_TRUE(SameMove(best, plainBest));
  EXPECT_EQ(score, depthTwo);
  EXPECT_FALSE(Contains(output, "16000")) << output;
  ExpectNothingAllocated();
}

TEST_F(SearchTest, AFailLowRaisesTheIteration) {
  // The first root move looks 500 better than it is at depth 1 (a shallow table entry
  // for its reply); at depth 2 it fails low, prints its line labelled 3, and that
  // iteration is the last one for a limit of 3.
  Position(kStartFen);
  std::vector<Move> ordered = LegalMoves();
  SortMoves(ordered.data(), static_cast<int>(ordered.size()));
  MakeMove(ordered[0], OwnTextForm());
  StoreTable(0, kExact, -500, LegalMoves().front(), 1);
  UnmakeMove();
  Move best{};
  int16_t score = 0;
  const std::string output = Root(3, &best, &score);
  EXPECT_EQ(ThinkingLabels(output), (std::vector<int>{1, 3}));
  EXPECT_TRUE(std::regex_search(output, std::regex(R"(\n 1 500 \d+ \d+ )"))) << output;
  // The root entry is stored with the raised iteration: the loop ended at 4.
  TableProbe probe{};
  ASSERT_TRUE(ProbeTable(&probe));
  EXPECT_EQ(probe.depth, 3);
  EXPECT_TRUE(SameMove(probe.move, best));
  EXPECT_EQ(probe.value, score);
  ExpectNothingAllocated();
}

// When a later root move takes the lead its line is printed at once, so that the last
// line shown begins with the move chosen; at depth 1 the lead changes several times from
// the initial position.
TEST_F(SearchTest, TheLastThinkingLineBeginsWithTheChosenMove) {
  const struct {
    const char* fen;
    int depth;
  } cases[] = {{kStartFen, 1},
               {kStartFen, 5},
               {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4},
               {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6}};
  for (const auto& c : cases) {
    Position(c.fen);
    Move best{};
    int16_t score = 0;
    const std::string output = Root(c.depth, &best, &score);
    char text[kCoordinateTextSize];
    FormatCoordinateText(best, text);
    EXPECT_EQ(LastLineMove(output), text) << c.fen << " depth " << c.depth << "\n" << output;
  }
  ExpectNothingAllocated();
}

TEST_F(SearchTest, IterationsBeyondThirtyOneShowTheirDepth) {
  // Bare kings: a draw at every depth, so no iteration fails low or stops early.
  Position("7k/8/5K2/8/8/8/8/8 w - - 0 1");
  Move best{};
  int16_t score = 0;
  const std::string output = Root(32, &best, &score);
  std::vector<int> expected;
  for (int d = 1; d <= 32; d++) expected.push_back(d);
  EXPECT_EQ(ThinkingLabels(output), expected);
  EXPECT_TRUE(HasMove(LegalMoves(), best));
  // History additions for such depths add nothing; smaller ones add 2^depth, wrapping.
  const Move move = Find("f6e6");
  ClearHistoryTable();
  uint16_t& counter = moveHistory.historyTable[kWhite][move.from][move.to];
  for (int depth : {16, 33, 40, 100}) AddHistory(kWhite, move, depth);
  EXPECT_EQ(counter, 0);
  AddHistory(kWhite, move, 3);
  EXPECT_EQ(counter, 8);
  AddHistory(kWhite, move, 15);
  AddHistory(kWhite, move, 15);
  EXPECT_EQ(counter, 8);
  ExpectNothingAllocated();
}

// ---------------------------------------------------------------------------
// Search output.

PathMove* Chain(int length) {
  PathMove* first = nullptr;
  PathMove** at = &first;
  for (int i = 0; i < length; i++) {
    PathMove* node = new PathMove{};
    snprintf(node->text, sizeof node->text, " %c%d-%c%d ", 'a' + i % 8, 2, 'a' + i % 8, 4);
    node->move = Move{MakeSquare(1 + i % 8, 2), MakeSquare(1 + i % 8, 4), kEmpty, kEmpty, 0};
    *at = node;
    at = &node->next;
  }
  return first;
}

void DeleteChain(PathMove* line) {
  while (line) {
    PathMove* next = line->next;
    delete line;
    line = next;
  }
}

TEST_F(SearchTest, PrintPathWritesCoordinateMovesOnOneLine) {
  struct Case {
    int moves;
    std::string expected;
  };
  const Case cases[] = {
      {0, ""},
      {1, "a2a4"},
      {7, "a2a4 b2b4 c2c4 d2d4 e2e4 f2f4 g2g4"},
  };
  for (const Case& c : cases) {
    PathMove* line = Chain(c.moves);
    testing::internal::CaptureStdout();
    PrintPath(line);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected) << c.moves;
    DeleteChain(line);
  }
  // Castling is the king's move, a promotion carries its letter in lower case.
  PathMove castle{};
  castle.move = Move{MakeSquare(5, 1), MakeSquare(7, 1), kEmpty, kEmpty, kShortCastling};
  PathMove promote{};
  promote.move = Move{MakeSquare(2, 7), MakeSquare(1, 8), static_cast<Piece>(kRook | kBlack),
                      static_cast<Piece>(kKnight | kWhite), kPromotion | kCapture};
  castle.next = &promote;
  testing::internal::CaptureStdout();
  PrintPath(&castle);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "e1g1 b7a8n");
}

TEST_F(SearchTest, ThinkingLinesAndTheirServerCopy) {
  PathMove* line = Chain(2);
  const std::string path = "a2a4 b2b4";
  stats = SearchStats{};
  stats.nodes = 750;
  struct Case {
    int post, ics, edited, mateFound;
    std::string expected;  // with T for the time field
  };
  const Case cases[] = {
      {1, 0, 0, 0, " 5 23 T 750 " + path + "\n"},
      {1, 1, 0, 0, " 5 23 T 750 " + path + "\ntellics whisper kibitz  5 23 T 750 " + path + "\n"},
      {1, 0, 1, 1, " 5 23 T 750 " + path + " (--> Shortest mate found!)\n"},
      {1, 1, 1, 1,
       " 5 23 T 750 " + path + " (--> Shortest mate found!)\ntellics whisper kibitz  5 23 T 750 " +
           path + "\n"},
      {1, 0, 1, 0, " 5 23 T 750 " + path + "\n"},
      {0, 1, 1, 1, ""},
  };
  for (const Case& c : cases) {
    modes.postThinking = c.post;
    modes.icsMode = c.ics;
    modes.positionEdited = c.edited;
    FollowFrontEnd();
    searchRun.analysisMateFound = c.mateFound;
    searchRun.searchStartTime = WallClock();
    testing::internal::CaptureStdout();
    PrintThinkingLine(5, 23, line);
    std::string output = testing::internal::GetCapturedStdout();
    output = std::regex_replace(output, std::regex(R"((5 23 )\d+( 750))"), "$1T$2");
    EXPECT_EQ(output, c.expected);
  }
  // Deep iterations keep their number.
  modes.postThinking = 1;
  modes.icsMode = 0;
  modes.positionEdited = 0;
  FollowFrontEnd();
  testing::internal::CaptureStdout();
  PrintThinkingLine(40, -5, line);
  EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 6), "40 -5 ");
  DeleteChain(line);
}

TEST_F(SearchTest, StatisticsLines) {
  stats = SearchStats{};
  stats.nodes = 1500;
  stats.creditedNodes = 500;
  stats.interiorNodes = 400;
  stats.leafNodes = 600;
  stats.quiesceNodes = 300;
  testing::internal::CaptureStdout();
  PrintNodeStatistics(2.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "1000 nodes (int:400, leaf:600, quies:300), 500 n/s\n");
  EXPECT_EQ(stats.nodes, 1000u);
  testing::internal::CaptureStdout();
  PrintNodeStatistics(0.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "500 nodes (int:400, leaf:600, quies:300), 0 n/s\n");

  stats.tableReads = 10;
  stats.tableHits = 4;
  stats.tableWrites = 3;
  testing::internal::CaptureStdout();
  PrintTableStatistics();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "10 reads, 4 hits (40.00%) 3 writes\n");
  stats.illegalTableMoves = 2;
  testing::internal::CaptureStdout();
  PrintTableStatistics();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "10 reads, 4 hits (40.00%) 3 writes\nError (illegal moves): 2\n");

  counters.generatedMoves = 48;
  counters.generatorCalls = 5;
  testing::internal::CaptureStdout();
  PrintGeneratorStatistics();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "48 moves in 5 times ( 9.60)\n");
}

// ---------------------------------------------------------------------------
// Games played by the engine binary.

TEST(SearchGames, AnEngineTurnAfterE2e4) {
  const EngineRun run = RunEngine("new\nsd 6\ne2e4\n");
  EXPECT_EQ(run.exitCode, 0);
  const std::vector<int> labels = ThinkingLabels(run.output);
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.front(), 1);
  EXPECT_GE(labels.back(), 6);
  EXPECT_TRUE(std::regex_search(
      run.output, std::regex(R"(\n\d+ nodes \(int:\d+, leaf:\d+, quies:\d+\), \d+ n/s\n)")));
  EXPECT_TRUE(std::regex_search(
      run.output, std::regex(R"(\n\d+ reads, \d+ hits \( *\d+\.\d\d%\) \d+ writes\n)")));
  EXPECT_TRUE(
      std::regex_search(run.output, std::regex(R"(\n\d+ moves in \d+ times \( *\d+\.\d\d\)\n)")));
  std::smatch move;
  ASSERT_TRUE(std::regex_search(run.output, move, std::regex(R"(\nmove ([a-h1-8qrbn]{4,5})\n)")));
  // The answer is one of Black's legal replies, in coordinate notation.
  char error[128];
  FixHashSeed(1);
  ASSERT_TRUE(SetupFromFen(kStartFen, error, sizeof error));
  MakeMove(Find("e2e4"), OwnTextForm());
  play.engineSide = position.sideToMove;
  play.forceMode = 0;
  bool legal = false;
  for (const Move& reply : LegalMoves()) {
    char text[kCoordinateTextSize];
    FormatCoordinateText(reply, text);
    legal |= move[1].str() == text;
  }
  EXPECT_TRUE(legal) << move[1];
  EXPECT_TRUE(Contains(run.output, "best move score"));
  EXPECT_TRUE(Contains(run.output, "+--------------------------+"));
  EXPECT_TRUE(Contains(run.output, "Allocated move lists: 0\nAllocated path moves: 0\n"));
}

// Short clocks whose hard limit (half the clock) falls inside an iteration: whatever
// the search was doing when it stopped, no thinking line or score report shows the
// score a stopped search unwinds with.
TEST(SearchGames, StoppedSearchesLeakNoScore) {
  for (const char* clock : {"40", "70", "120", "185"}) {
    const EngineRun run = RunEngine(std::string("xboard\nnew\npost\nlevel 0 5 3\ntime ") + clock +
                                    "\notim 100\ngo\n");
    EXPECT_TRUE(Contains(run.output, "\nmove ")) << clock << run.output;
    EXPECT_FALSE(std::regex_search(run.output, std::regex(R"(\n ?\d+ -?16000 )")))
        << clock << run.output;
    EXPECT_FALSE(Contains(run.output, "160.00")) << clock << run.output;
  }
}

// The bench prepares each position as an engine turn does, so its endings are searched
// with the endgame tables and the signature covers that branch.
TEST(Bench, EndingsAreSearchedInTheEndgamePhase) {
  const std::string dir = MakeScratchDirectory("search_test");
  const ProgramRun run = RunProgram(BuildProgram("torvane-bench"), {"1"}, dir, "");
  RemoveScratchDirectory(dir);
  EXPECT_EQ(run.exitCode, 0);
  const std::string& output = run.output;
  int endings = 0, middlegames = 0;
  for (const std::string& line : Lines(output)) {
    if (line.rfind("Nodes:", 0) == 0 || line.rfind("NPS:", 0) == 0) continue;
    const bool ending = Contains(line, "-ending ");
    EXPECT_TRUE(Contains(line, ending ? " endgame " : " middlegame ")) << line;
    (ending ? endings : middlegames)++;
  }
  EXPECT_EQ(endings, 3) << output;
  EXPECT_EQ(middlegames, 7) << output;
}

TEST(SearchGames, MateInOneAndStalemateAtTheRoot) {
  EngineRun run = RunEngine("new\nedit\n#\nKg6\nRa1\nc\nKg8\n.\nsd 4\ngo\n");
  EXPECT_TRUE(Contains(run.output, "move a1a8\n"));
  EXPECT_TRUE(Contains(run.output, "computer mates\n"));
  EXPECT_TRUE(Contains(run.output, "Allocated move lists: 0\nAllocated path moves: 0\n"));

  run = RunEngine("new\nedit\n#\nKa1\nc\nQb3\nKh8\n.\nsd 4\ngo\n");
  EXPECT_TRUE(Contains(run.output, "1/2-1/2 {Stalemate}\n"));
  EXPECT_FALSE(Contains(run.output, "\nmove "));
  EXPECT_TRUE(Contains(run.output, "Allocated move lists: 0\nAllocated path moves: 0\n"));
}

// The engine plays both sides (one go per turn) from several openings; every move it
// announces is replayed here and must be one of the generator's legal moves.
TEST(SearchGames, EveryAnnouncedMoveIsLegal) {
  const std::vector<std::vector<std::string>> openings = {
      {},
      {"e2e4", "c7c5", "g1f3", "d7d6", "d2d4", "c5d4", "f3d4", "g8f6", "b1c3", "a7a6"},
      {"d2d4", "d7d5", "c2c4", "e7e6", "b1c3", "g8f6", "c1g5", "f8e7"},
      {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "e1g1", "g8f6"},
      {"e2e4", "d7d5", "e4d5", "d8d5", "b1c3", "d5a5"},
      {"g2g4", "e7e5", "f2f3", "d8h4"},
      {"e2e4", "e7e5", "d2d4", "e5d4", "c2c3", "d4c3", "f1c4", "c3b2", "c1b2"},
  };
  int turns = 0;
  for (const auto& opening : openings) {
    std::string script = "new\nforce\n";
    for (const std::string& move : opening) script += move + "\n";
    script += "sd 3\nlevel 0 0 1\ntime 2000\n";
    for (int i = 0; i < 60; i++) script += "go\n";
    const EngineRun run = RunEngine(script, {}, nullptr, 240);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Contains(run.output, "Allocated move lists: 0\nAllocated path moves: 0\n"));

    char error[128];
    FixHashSeed(1);
    ASSERT_TRUE(SetupFromFen(kStartFen, error, sizeof error));
    for (const std::string& move : opening) {
      const Move played = Find(move);
      ASSERT_NE(played.from, 0) << move;
      MakeMove(played, OwnTextForm());
    }
    for (const std::string& line : Lines(run.output)) {
      if (line == "computer mates") break;
      if (line.rfind("move ", 0) != 0) continue;
      const std::string text = line.substr(5);
      play.engineSide = position.sideToMove;
      play.forceMode = 0;
      Move found{};
      for (const Move& candidate : LegalMoves()) {
        char candidateText[kCoordinateTextSize];
        FormatCoordinateText(candidate, candidateText);
        if (text == candidateText) found = candidate;
      }
      ASSERT_NE(found.from, 0) << "not a legal move: '" << text << "' after " << turns << " turns";
      MakeMove(found, OwnTextForm());
      turns++;
    }
  }
  EXPECT_GE(turns, 200);
}

}  // namespace
