// Resignation, draw claims, score report and draw offers: unit tests on the rules
// and sessions of the engine binary.
#include "protocol/gameend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blackbox.h"
#include "engine/board.h"
#include "engine/keys.h"
#include "engine/makemove.h"
#include "protocol/clock.h"
#include "protocol/commands.h"
#include "protocol/display.h"
#include "protocol/input.h"
#include "protocol/loop.h"
#include "protocol/moveinput.h"
#include "protocol/session.h"
#include "protocol/setup.h"
#include "protocol/turn.h"
#include "search/game.h"

namespace {

// Returns what the action prints to stdout. The action's own result has to leave through a
// variable captured by reference, as `ended` does below. Captures cannot be nested.
template <typename F>
std::string Capture(F action) {
  testing::internal::CaptureStdout();
  action();
  return testing::internal::GetCapturedStdout();
}

// Files and ranks both count from 1, so "e2" becomes MakeSquare(5, 2). The name is not checked.
Square At(const char* name) {
  return MakeSquare(name[0] - 'a' + 1, name[1] - '0');
}

// Plays a reversible move or a capture given by its squares.
void Play(const char* from, const char* to) {
  const Square f = At(from), t = At(to);
  // The captured piece and the capture flag both come from the target square, so the board must
  // still be as it was before the move. No other flag is ever set: a double pawn push, castling or
  // promotion needs a Move built by hand.
  Move move{f, t, position.board[t], 0, static_cast<uint8_t>(position.board[t] ? kCapture : 0)};
  MakeMove(move, OwnTextForm());
}

// The engine keeps its state in globals that outlive a test, so each test starts by putting back
// the counters, flags, modes and score the rules read. The engine plays black unless a test says
// otherwise.
class GameEnd : public testing::Test {
 protected:
  void SetUp() override {
    gameEnd.resignCount = gameEnd.futileAnnounced = gameEnd.userDrawOffers = 0;
    gameEnd.drawOffered = gameEnd.futilePosition = gameEnd.insufficientMaterial = 0;
    gameEnd.repetitionDraw = gameEnd.fiftyMoveDraw = 0;
    modes.icsMode = modes.xboardMode = modes.analyzeMode = play.forceMode = 0;
    play.engineSide = kBlack;
    play.moveCount = 0;
    lastSearch.lastScore = 0;
    // Seeded before the position is set up, so that the set-up already runs under the fixed seed.
    FixHashSeed(5);
    SetUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  }
  static void SetUpFen(const char* fen) {
    // A failed ASSERT only leaves this helper, not the test that called it; the test goes on with
    // the failure recorded.
    char error[128] = "";
    ASSERT_TRUE(SetupFromFen(fen, error, sizeof error)) << error;
  }
};

std::string Warning(int score) {
  return "[torvane] score is " + std::to_string(score) + " | concede score is -900\n";
}

// Each step stands for one finished search. A score below -900 prints the warning and raises the
// count, any other score clears it, and the third in a row resigns. In the second case -400
// discards the first -950, so the -901 is the third again; in the last case -900 itself does the
// clearing.
TEST_F(GameEnd, ResignsOnTheThirdSearchInARowBelowMinus900) {
  struct Step {
    int score;
    std::string output;
    bool ended;
  };
  struct Case {
    const char* name;
    int side;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"three bad searches",
       kBlack,
       {{-950, Warning(-950), false},
        {-1200, Warning(-1200), false},
        {-2000, Warning(-2000) + "1-0 {Black resigns}\nresign\n", true}}},
      {"a better search in between resets the count",
       kBlack,
       {{-950, Warning(-950), false},
        {-400, "", false},
        {-950, Warning(-950), false},
        {-950, Warning(-950), false},
        {-901, Warning(-901) + "1-0 {Black resigns}\nresign\n", true}}},
      {"exactly -900 is not below the threshold",
       kWhite,
       {{-950, Warning(-950), false},
        {-950, Warning(-950), false},
        {-900, "", false},
        {-3000, Warning(-3000), false},
        {-3000, Warning(-3000), false},
        {-3000, Warning(-3000) + "0-1 {White resigns}\nresign\n", true}}},
  };
  for (const Case& c : cases) {
    // The count would otherwise carry over from the case before.
    gameEnd.resignCount = 0;
    play.engineSide = static_cast<uint8_t>(c.side);
    for (const Step& step : c.steps) {
      lastSearch.lastScore = static_cast<int16_t>(step.score);
      bool ended = false;
      EXPECT_EQ(Capture([&] { ended = CheckResignation(); }), step.output)
          << c.name << " at " << step.score;
      EXPECT_EQ(ended, step.ended) << c.name << " at " << step.score;
    }
  }
}

TEST_F(GameEnd, ResignationInIcsModeTellsTheServer) {
  modes.icsMode = 1;
  // Two bad searches are already counted, so a single call reaches the resignation. The warning is
  // then expected twice, plain and as a whisper, ahead of the result.
  gameEnd.resignCount = 2;
  lastSearch.lastScore = -1000;
  EXPECT_EQ(Capture([] { CheckResignation(); }),
            Warning(-1000) + "tellics whisper " + Warning(-1000) +
                "1-0 {Black resigns}\nresign\ntellics say I resign\n");
}

TEST_F(GameEnd, InsufficientMaterialIsClaimed) {
  // The full starting position is on the board, so the claim can only come from this flag.
  gameEnd.insufficientMaterial = 1;
  bool ended = false;
  EXPECT_EQ(Capture([&] { ended = CheckDrawClaims(); }),
            "1/2-1/2 {Draw by insufficient material}\ngame is a draw\n");
  EXPECT_TRUE(ended);
}

TEST_F(GameEnd, ThreeFoldRepetitionOfTheGameIsClaimed) {
  const char* const shuffle[4][2] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}};
  const std::string claim = "1/2-1/2 {Draw by three-fold repetition}\ngame is a draw\n";
  // The starting position occurs at plies 0, 4 and 8.
  for (int ply = 1; ply <= 8; ply++) {
    Play(shuffle[(ply - 1) % 4][0], shuffle[(ply - 1) % 4][1]);
    // Plies 5 to 7 bring back the positions of plies 1 to 3, which makes them second occurrences;
    // ply 8 is the first to reach three.
    const int expectedCount = ply <= 3 ? 1 : ply <= 7 ? 2 : 3;
    EXPECT_EQ(GameRepetitionCount(), expectedCount) << "ply " << ply;
    // Right after a move (the engine's own) and before the next search (the
    // opponent's) the claim is the same, and only a third occurrence makes it.
    bool ended = false;
    EXPECT_EQ(Capture([&] { ended = ClaimDrawAfterMove(); }), ply == 8 ? claim : "");
    EXPECT_EQ(ended, ply == 8);
    EXPECT_EQ(Capture([&] { ended = CheckDrawClaims(); }), ply == 8 ? claim : "");
    EXPECT_EQ(ended, ply == 8);
  }
}

// The board alone does not make a repetition. In the first case the rook's trip to g1 and back
// costs a castling right, so ply 8 does not match the start. In the last, the position after e2-e4
// differs from ply 5 by its en-passant square, even though no black pawn could capture there.
TEST_F(GameEnd, PositionsDifferingInRightsOrEnPassantAreNotRepetitions) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> moves;
    int count;
  };
  const Case cases[] = {
      // The board of the start again, but white can no longer castle short.
      {"lost right",
       {{"g1", "f3"},
        {"g8", "f6"},
        {"h1", "g1"},
        {"f6", "g8"},
        {"g1", "h1"},
        {"g8", "f6"},
        {"f3", "g1"},
        {"f6", "g8"}},
       1},
      {"same rights",
       {{"g1", "f3"},
        {"g8", "f6"},
        {"f3", "g1"},
        {"f6", "g8"},
        {"g1", "f3"},
        {"g8", "f6"},
        {"f3", "g1"},
        {"f6", "g8"}},
       3},
      // After e2-e4 with its en-passant square, then the same board without it.
      {"en passant", {{"e2", "e4"}, {"g8", "f6"}, {"g1", "f3"}, {"f6", "g8"}, {"f3", "g1"}}, 1},
  };
  for (const Case& c : cases) {
    SetUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    for (const auto& [from, to] : c.moves) {
      // Squares one rank apart differ by 16, so a pawn going from e2 to e4 gives 32. The move is
      // built here because Play never sets the double-push flag, without which the en-passant case
      // would not test its square.
      const bool doublePush =
          position.board[At(from)] == (kPawn | kWhite) && At(to) - At(from) == 32;
      Move move{At(from), At(to), 0, 0, static_cast<uint8_t>(doublePush ? kDoublePush : 0)};
      MakeMove(move, OwnTextForm());
    }
    EXPECT_EQ(GameRepetitionCount(), c.count) << c.name;
  }
}

TEST_F(GameEnd, FiftyMovesWithoutCaptureOrPawnMoveAreClaimed) {
  // The white rook walks a cycle of seven squares and the black king one of eight,
  // so no position recurs within fifty moves.
  SetUpFen("k7/8/8/8/8/PPPPPPPP/R7/7K w - - 0 1");
  // Cycles of 7 and 8 squares line up again only after 56 moves, beyond the 50 played here. The
  // pawns on the third rank stand between the rook and the king, so the rook never gives check.
  const char* const rook[7] = {"a2", "b2", "c2", "d2", "e2", "f2", "g2"};
  const char* const king[8] = {"a8", "b8", "c8", "d8", "d7", "c7", "b7", "a7"};
  const std::string claim = "1/2-1/2 {Draw by fifty move rule}\ngame is a draw\n";
  for (int move = 0; move < 50; move++) {
    Play(rook[move % 7], rook[(move + 1) % 7]);
    Play(king[move % 8], king[(move + 1) % 8]);
    ASSERT_EQ(GameRepetitionCount(), 1);
    // Index 48 is the 49th move of each side, which makes 98 plies: two short of a claim.
    if (move == 48) {
      EXPECT_EQ(PliesSinceIrreversible(), 98);
      EXPECT_EQ(Capture([] { CheckDrawClaims(); }), "");
    }
  }
  EXPECT_EQ(PliesSinceIrreversible(), 100);
  bool ended = false;
  EXPECT_EQ(Capture([&] { ended = ClaimDrawAfterMove(); }), claim);
  EXPECT_TRUE(ended);
  // Takes back the king's last move, leaving 99 plies. The count has to follow the game backwards
  // as well.
  UnmakeMove();
  EXPECT_EQ(Capture([] { ClaimDrawAfterMove(); }), "") << "99 plies are not enough";
}

TEST_F(GameEnd, FlagsLeftByTheSearchAreNotClaimed) {
  // The search marks draws of its own lines; only the game counts.
  Play("g1", "f3");
  // Both flags are set by hand although one knight move can satisfy neither rule. The check must
  // work them out anew from the game, which is why they are expected to be 0 afterwards.
  gameEnd.repetitionDraw = 1;
  gameEnd.fiftyMoveDraw = 1;
  bool ended = true;
  EXPECT_EQ(Capture([&] { ended = CheckDrawClaims(); }), "");
  EXPECT_FALSE(ended);
  EXPECT_EQ(gameEnd.repetitionDraw, 0);
  EXPECT_EQ(gameEnd.fiftyMoveDraw, 0);
}

TEST_F(GameEnd, ADrawnPositionIsClaimedRatherThanResigned) {
  const char* const shuffle[4][2] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}};
  for (int ply = 0; ply < 8; ply++) Play(shuffle[ply % 4][0], shuffle[ply % 4][1]);
  // With two bad searches counted, -2000 would be the third and resign. The threefold position has
  // to be noticed first, and then not even the score warning is printed.
  gameEnd.resignCount = 2;
  lastSearch.lastScore = -2000;
  bool resigned = true;
  EXPECT_EQ(Capture([&] { resigned = CheckResignation(); }), "");
  EXPECT_FALSE(resigned);
  EXPECT_NE(Capture([] { CheckDrawClaims(); }).find("three-fold"), std::string::npos);
}

TEST_F(GameEnd, ScoreReportFormats) {
  struct Case {
    int score;
    const char* line;
  };
  // Scores are in hundredths with two decimals. The expected text has a plus before every nonzero
  // score, a negative one adding its own minus, and a minus before zero. The -5 case matters
  // because -5 / 100 is 0 in C++, so the whole part alone would lose the sign.
  const Case cases[] = {{125, "\nbest move score = +1.25\n"},
                        {-150, "\nbest move score = +-1.50\n"},
                        {0, "\nbest move score = -0.00\n"},
                        {-5, "\nbest move score = +-0.05\n"},
                        {9999, "\nbest move score = +99.99\n"}};
  for (const Case& c : cases) {
    lastSearch.lastScore = static_cast<int16_t>(c.score);
    EXPECT_EQ(Capture([] { ReportScore(); }), c.line) << c.score;
  }
  // The mate announcement is the loop's: the report leaves play alone.
  EXPECT_EQ(play.forceMode, 0);
  EXPECT_EQ(play.engineSide, kBlack);

  modes.icsMode = 1;
  lastSearch.lastScore = 125;
  // The report quotes the move text left in the command word, trailing blank included. On the
  // server's line the score comes without the plus.
  snprintf(input.commandWord, sizeof input.commandWord, "%s", "Ng1xf3 ");
  EXPECT_EQ(Capture([] { ReportScore(); }),
            "tellics whisper kibitz Ng1xf3 \n\nbest move score = +1.25\n"
            "tellics whisper kibitz best move score = 1.25\n");
}

const char* const kPolite =
    "\ndraw offer declined!\nTorvane is still optimistic about it's chances\nto win!\n";
const char* const kRude =
    "\ndraw offer declined!\nWill you stop asking me for a draw! Do you think\n"
    "I'm stupid or something? - you are going to lose sucker!\n";

TEST_F(GameEnd, DeclinesPolitelyFourTimesRudelyFiveTimesThenSilentlyOnce) {
  // One above -300, the highest score at which the next test sees an offer accepted, so every
  // offer here is declined.
  lastSearch.lastScore = -299;
  std::vector<std::string> expected;
  for (int i = 0; i < 4; i++) expected.push_back(kPolite);
  for (int i = 0; i < 5; i++) expected.push_back(kRude);
  expected.push_back("");
  expected.push_back(kPolite);
  for (size_t i = 0; i < expected.size(); i++)
    EXPECT_EQ(Capture([] { AnswerDrawOffer(); }), expected[i]) << "offer " << i + 1;
  // The silent tenth offer starts the cycle over and the eleventh counts as its first. The offer
  // made next, in ICS mode, is therefore the second and still gets the polite text.
  EXPECT_EQ(gameEnd.userDrawOffers, 1);

  modes.icsMode = 1;
  EXPECT_EQ(
      Capture([] { AnswerDrawOffer(); }),
      std::string(kPolite) +
          "tellics say draw offer declined!\ntellics say still optimistic about my chances\n");
}

TEST_F(GameEnd, AcceptsWhenLosingOrWhenItOfferedItself) {
  struct Case {
    int score;
    int offered;
    int ics;
    const char* output;
  };
  // The first case sits exactly on the threshold. The second is winning at 500 and accepts only
  // because the engine has an offer of its own standing.
  const Case cases[] = {
      {-300, 0, 0, "\nTorvane accepts your offer!\n\noffer draw\n"},
      {500, 1, 0, "\nTorvane accepts your offer!\n\noffer draw\n"},
      {-1000, 0, 1, "\nTorvane accepts your offer!\n\noffer draw\ntellics say offer draw\n"},
  };
  for (const Case& c : cases) {
    lastSearch.lastScore = static_cast<int16_t>(c.score);
    gameEnd.drawOffered = c.offered;
    modes.icsMode = c.ics;
    modes.xboardMode = 1;
    EXPECT_EQ(Capture([] { AnswerDrawOffer(); }), c.output) << c.score;
    // An accepted offer does not count towards the cycle of refusals.
    EXPECT_EQ(gameEnd.userDrawOffers, 0);
  }
}

// An interface takes a line with both words for the engine's own offer.
bool ReadsAsDrawOffer(const std::string& line) {
  // The order of the words does not matter, so "draw offer declined!" would be taken for an offer.
  // That is why the reply under an interface reads "draw declined!".
  return line.find("offer") != std::string::npos && line.find("draw") != std::string::npos;
}

TEST_F(GameEnd, UnderAnInterfaceADeclineNeverReadsAsAnOffer) {
  modes.xboardMode = 1;
  modes.icsMode = 1;
  lastSearch.lastScore = 0;
  std::string all;
  for (int i = 0; i < 11; i++) {
    const std::string reply = Capture([] { AnswerDrawOffer(); });
    // Index 9 is the tenth offer, the one that gets no answer.
    if (i != 9) {
      EXPECT_NE(reply.find("draw declined!\n"), std::string::npos) << reply;
    }
    all += reply;
  }
  for (const std::string& line : Lines(all)) EXPECT_FALSE(ReadsAsDrawOffer(line)) << line;
  EXPECT_NE(all.find("tellics say draw declined!\n"), std::string::npos);
}

TEST_F(GameEnd, OffersDrawsLateInTheGameAndInFutilePositions) {
  struct Step {
    int moveCount;
    int score;
    const char* output;
  };
  // The steps share one game, so their order matters: each starts with the offer flag the previous
  // one left. An offer needs at least 240 moves and a score of 0 or less, which the first two
  // steps miss by one each.
  const Step steps[] = {
      {239, -50, ""},
      {240, 1, ""},
      {240, 0, "\noffer draw\n"},
      {260, -20, ""},  // already offered
      {300, -20, ""},  // clears the offer
      {301, -20, "\noffer draw\n"},
      {302, -20, ""},
  };
  for (const Step& step : steps) {
    play.moveCount = step.moveCount;
    lastSearch.lastScore = static_cast<int16_t>(step.score);
    EXPECT_EQ(Capture([] { OfferDraw(); }), step.output) << step.moveCount;
  }
  EXPECT_EQ(gameEnd.drawOffered, 1);

  // At move 20 the late-game rule cannot apply, so the offer comes from the futile position alone.
  // It leaves the offer flag at 0, and the second call stays silent all the same.
  gameEnd.drawOffered = 0;
  play.moveCount = 20;
  gameEnd.futilePosition = 1;
  modes.icsMode = 1;
  EXPECT_EQ(Capture([] { OfferDraw(); }),
            "\n[Torvane] futile position\n\noffer draw\ntellics say offer draw\n");
  EXPECT_EQ(Capture([] { OfferDraw(); }), "") << "announced once";
  EXPECT_EQ(gameEnd.drawOffered, 0);
}

// ---- Sessions of the engine binary ----

int CountOf(const std::string& output, const std::string& text) {
  int count = 0;
  // The search resumes one character after each hit, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
    count++;
  return count;
}

const char* const kRepetitionClaim = "1/2-1/2 {Draw by three-fold repetition}\ngame is a draw\n";
const char* const kFiftyClaim = "1/2-1/2 {Draw by fifty move rule}\ngame is a draw\n";

TEST(GameEndSession, ResignsAfterThreeHopelessSearches) {
  // The engine has a bare king against queen and rook; white walks its king away
  // (a shuffle back and forth would give the engine a repetition to hope for).
  const EngineRun run =
      RunEngine("xboard\nnew\nedit\nKh1\nQd1\nRc2\nc\nKa8\n.\nsd 3\nh1g1\ng1f1\nf1e1\n");
  EXPECT_EQ(run.exitCode, 0);
  // Three white moves lead to three searches, but the third ends in resignation instead of a move,
  // hence two moves and three warnings.
  EXPECT_EQ(CountOf(run.output, "\nmove "), 2) << run.output;
  EXPECT_EQ(CountOf(run.output, "| concede score is -900\n"), 3) << run.output;
  EXPECT_TRUE(Contains(run.output, "1-0 {Black resigns}\nresign\nAllocated move lists: "))
      << run.output;
}

TEST(GameEndSession, ClaimsInsufficientMaterialInsteadOfMoving) {
  const EngineRun run = RunEngine("xboard\nnew\nedit\nKh1\nBc1\nc\nKa8\n.\nsd 2\nh1g1\ng1h1\n");
  EXPECT_TRUE(Contains(run.output, "1/2-1/2 {Draw by insufficient material}\ngame is a draw\n"))
      << run.output;
  // The next output must follow the claim directly, with no move in between.
  EXPECT_TRUE(Contains(run.output, "game is a draw\nAllocated move lists: "));
}

TEST(GameEndSession, ClaimsWhenTheOpponentRepeatsAThirdTime) {
  const std::string shuffle = "g1f3\ng8f6\nf3g1\nf6g8\n";
  // In force mode the engine only records the moves. Two shuffles bring the start position a third
  // time, and go then makes the engine look at it before it searches.
  const EngineRun third = RunEngine("xboard\nnew\nforce\n" + shuffle + shuffle + "sd 2\ngo\n");
  EXPECT_TRUE(Contains(third.output, kRepetitionClaim)) << third.output;
  EXPECT_FALSE(Contains(third.output, "\nmove ")) << "the claim replaces the move";
  EXPECT_EQ(third.exitCode, 0);

  const EngineRun second = RunEngine("xboard\nnew\nforce\n" + shuffle + "sd 2\ngo\n");
  EXPECT_TRUE(Contains(second.output, "\nmove ")) << second.output;
  EXPECT_FALSE(Contains(second.output, "1/2-1/2")) << "a second occurrence is no draw";
}

TEST(GameEndSession, ClaimsRightAfterItsOwnMoveCompletesTheRepetition) {
  // Black's king can only shuttle between h8 and h7; white's knight shuttles too, so
  // the engine's fourth move brings the set-up position a third time.
  const EngineRun run =
      RunEngine("xboard\nnew\nedit\nKf7\nBf8\nNa1\nc\nKh8\n.\nsd 2\na1b3\nb3a1\na1b3\nb3a1\n");
  EXPECT_EQ(CountOf(run.output, "\nmove "), 4) << run.output;
  // The king reaches h8 on the engine's second and fourth moves, so the search runs from the end
  // to find the later one.
  const size_t lastMove = run.output.rfind("\nmove h7h8\n");
  ASSERT_NE(lastMove, std::string::npos) << run.output;
  const size_t claim = run.output.find(kRepetitionClaim);
  ASSERT_NE(claim, std::string::npos) << run.output;
  EXPECT_GT(claim, lastMove);
  EXPECT_EQ(CountOf(run.output, "1/2-1/2"), 1);
}

// A white rook walk and a black king walk of lengths 7 and 8 in force mode: `plies`
// moves without capture, pawn move or repeated position.
std::string FiftyMoveScript(int plies) {
  const char* const rook[7] = {"a2", "b2", "c2", "d2", "e2", "f2", "g2"};
  const char* const king[8] = {"a8", "b8", "c8", "d8", "d7", "c7", "b7", "a7"};
  std::string script =
      "xboard\nnew\nforce\nedit\nKh1\nRa2\nPa3\nPb3\nPc3\nPd3\nPe3\nPf3\nPg3\nPh3\nc\nKa8\n.\n";
  for (int ply = 0; ply < plies; ply++) {
    // Even plies are the rook's and odd ones the king's, both stepping once per full move: plies 0
    // and 1 give a2b2 and a8b8, plies 12 and 13 give g2a2 and b7a7.
    const int move = ply / 2;
    if (ply % 2 == 0)
      script += std::string(rook[move % 7]) + rook[(move + 1) % 7] + "\n";
    else
      script += std::string(king[move % 8]) + king[(move + 1) % 8] + "\n";
  }
  // The engine takes the side to move: white after 98 or 100 plies, black after 99.
  return script + "sd 2\ngo\n";
}

TEST(GameEndSession, ClaimsTheFiftyMoveRule) {
  struct Case {
    int plies;
    bool movePrinted;
    bool claimed;
  };
  // After 100 plies the claim replaces the move; after 99 the engine's own move is
  // the hundredth and the claim follows it; after 98 nothing is due.
  const Case cases[] = {{100, false, true}, {99, true, true}, {98, true, false}};
  for (const Case& c : cases) {
    const EngineRun run = RunEngine(FiftyMoveScript(c.plies));
    EXPECT_EQ(Contains(run.output, "\nmove "), c.movePrinted) << c.plies << run.output;
    EXPECT_EQ(Contains(run.output, kFiftyClaim), c.claimed) << c.plies << run.output;
    EXPECT_FALSE(Contains(run.output, "three-fold")) << c.plies;
  }
}

TEST(GameEndSession, DeclineUnderXboardIsNotReadAsAnOffer) {
  std::string draws;
  for (int i = 0; i < 10; i++) draws += "draw\n";
  const EngineRun xboard = RunEngine("xboard\nics chessclub\nnew\n" + draws);
  // Of ten offers nine are declined and the tenth is met with silence. The four polite refusals
  // also go to the server, which makes 9 + 4 = 13; the console session has only the nine.
  EXPECT_EQ(CountOf(xboard.output, "draw declined!"), 13) << xboard.output;
  for (const std::string& line : Lines(xboard.output)) EXPECT_FALSE(ReadsAsDrawOffer(line)) << line;

  const EngineRun console = RunEngine("new\n" + draws);
  EXPECT_EQ(CountOf(console.output, "\ndraw offer declined!\n"), 9) << console.output;
}

}  // namespace
