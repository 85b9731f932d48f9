// The strong mode's xboard extras, black-box: ping and its place among the replies, the
// table sized by memory, move now (?), and pondering (a hit, a miss, and the game's
// commands while it runs) with every move the engine plays checked as legal for the real
// game.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "blackbox.h"
#include "engine/perthread.h"
#include "process.h"

namespace {

// Long enough for a busy machine, short enough to fail a hung wait.
constexpr int kReplyTimeoutMs = 20000;
const std::vector<std::string> kStrong = {"-strong"};
// A game of the strong mode with pondering on.
constexpr const char* kPonderingGame = "xboard\nprotover 2\nnew\nhard\npost\n";
// Thirty seconds for the game: the engine's search then ends between iterations and knows
// the reply it expects. Under st it stops inside one, and a best move found there may come
// without a reply, which leaves nothing to ponder on.
constexpr const char* kClock = "level 0 1 0\ntime 3000\notim 3000\n";

// The move of the engine's last "move" line; empty when there is none.
std::string LastMove(const std::string& output) {
  static const std::regex move(R"(\nmove ([a-h][1-8][a-h][1-8][qrbn]?)\n)");
  std::string found;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), move);
       it != std::sregex_iterator(); ++it)
    found = (*it)[1];
  return found;
}

// Whether `moves` (separated by blanks) are a legal game from `fen` (the initial position
// when empty): the default mode takes them in force mode and refuses none.
bool LegalGame(const std::string& moves, const std::string& fen = "") {
  std::string script = "new\nforce\n" + (fen.empty() ? "" : "setboard " + fen + "\n");
  std::string move;
  for (char c : moves + " ") {
    if (c != ' ') {
      move += c;
    } else if (!move.empty()) {
      script += move + "\n";
      move.clear();
    }
  }
  const EngineRun run = RunEngine(script + "quit\n");
  return run.exitCode == 0 && !Contains(run.output, "Illegal move") &&
         !Contains(run.output, "Error");
}

// Starts a pondering game (`setUp` after the common lines), in which the engine plays
// black after 1. e2e4 unless `turn` gives it another move to play: returns its move, and
// the reply it expects (hint), which it ponders on. When `ponderEnd` is given, the
// thinking line of the ponder search that starts with it is awaited first.
void PlayFirstMove(EngineSession& engine, std::string* move, std::string* expected,
                   const std::string& setUp = kClock, const std::string& turn = "e2e4\n",
                   const std::string& ponderEnd = "") {
  // As a GUI that has ping does: the game set up (the table filled) before any clock.
  engine.Send(kPonderingGame + setUp + "ping 1\n");
  ASSERT_TRUE(engine.WaitFor("pong 1\n", kReplyTimeoutMs)) << engine.Output();
  engine.Send(turn);
  ASSERT_TRUE(engine.WaitFor("\nmove ", kReplyTimeoutMs)) << engine.Output();
  ASSERT_TRUE(engine.WaitFor("\n", kReplyTimeoutMs));
  *move = LastMove(engine.Output());
  if (!ponderEnd.empty()) {
    ASSERT_TRUE(engine.WaitFor(ponderEnd, kReplyTimeoutMs)) << engine.Output();
    ASSERT_TRUE(engine.WaitFor("\n", kReplyTimeoutMs));
  }
  engine.Send("hint\n");
  ASSERT_TRUE(engine.WaitFor("Hint: ", kReplyTimeoutMs)) << engine.Output();
  ASSERT_TRUE(engine.WaitFor("\n", kReplyTimeoutMs));
  static const std::regex hint(R"(Hint: ([a-h][1-8][a-h][1-8][qrbn]?)\n)");
  std::smatch found;
  const std::string output = engine.Output();
  ASSERT_TRUE(std::regex_search(output, found, hint)) << output;
  *expected = found[1];
}

TEST(StrongXboard, PingAndThreadsAreOfferedInTheStrongModeOnly) {
  const struct {
    std::vector<std::string> arguments;
    const char* ping;
    bool smp;
  } cases[] = {{{}, "feature ping=0\n", false},
               {kStrong, "feature ping=1\n", kMostSearchThreads > 1}};
  for (const auto& c : cases) {
    const EngineRun run = RunEngine("xboard\nprotover 2\nquit\n", c.arguments);
    EXPECT_TRUE(Contains(run.output, c.ping)) << run.output;
    EXPECT_EQ(Contains(run.output, "feature smp=1\n"), c.smp) << run.output;
  }
}

// A pong comes once everything sent before the ping is done: at once when idle, after
// the move the line before asked for, and at once while pondering or analysing (with
// helper threads beside the search, which stop with it).
TEST(StrongXboard, PongsComeInOrder) {
  EngineSession engine(kStrong);
  ASSERT_TRUE(engine.Started());
  engine.Send("xboard\nprotover 2\nnew\ncores 2\nping 1\n");
  EXPECT_TRUE(engine.WaitFor("pong 1\n", kReplyTimeoutMs)) << engine.Output();
  engine.Send("hard\nst 1\ne2e4\nping 2\n");
  ASSERT_TRUE(engine.WaitFor("pong 2\n", kReplyTimeoutMs)) << engine.Output();
  const std::string afterMove = engine.Output();
  EXPECT_LT(afterMove.find("\nmove "), afterMove.find("pong 2\n")) << afterMove;
  // Pondering has no end of its own: only an answer while it runs can come.
  engine.Send("ping 3\n");
  EXPECT_TRUE(engine.WaitFor("pong 3\n", kReplyTimeoutMs)) << engine.Output();
  engine.Send("force\nanalyze\nping 4\n");
  EXPECT_TRUE(engine.WaitFor("pong 4\n", kReplyTimeoutMs)) << engine.Output();
  engine.Send("exit\nquit\n");
  EXPECT_EQ(engine.Finish(kReplyTimeoutMs), 0) << engine.Output();
}

// A line sent with the move that starts the engine's turn is read while it thinks and
// answered after its move, also when the ponder search that follows ends by itself (sd)
// before it looks at its input.
TEST(StrongXboard, PingSentWithTheMoveIsAnsweredAfterPonderingEndsByItself) {
  EngineSession engine(kStrong);
  ASSERT_TRUE(engine.Started());
  engine.Send("xboard\nprotover 2\nnew\nhard\nsd 2\nping 1\n");
  ASSERT_TRUE(engine.WaitFor("pong 1\n", kReplyTimeoutMs)) << engine.Output();
  engine.Send("e2e4\nping 2\n");
  ASSERT_TRUE(engine.WaitFor("\nmove ", kReplyTimeoutMs)) << engine.Output();
  EXPECT_TRUE(engine.WaitFor("pong 2\n", kReplyTimeoutMs)) << engine.Output();
  engine.Send("quit\n");
  EXPECT_EQ(engine.Finish(kReplyTimeoutMs), 0);
}

// A middlegame, white to move. White has no check and nothing that reaches a7 or a6, so
// a7a6 is a legal answer to any move of the engine's.
constexpr const char* kMiddlegame =
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8";
// An hour for the game: the turn's share is minutes, so a move that waits for its clock
// cannot pass for one that came on "?".
constexpr const char* kLongClock = "level 0 60 0\ntime 360000\notim 360000\n";
// The wait for a move after "?": generous for a busy machine, far below the turn's share.
constexpr int kMoveNowMs = 5000;

// "?" while the engine thinks on its own turn: it moves at once with what it has found, a
// line behind the "?" is carried out after the move, and the game goes on (no force
// mode); with helper threads too, which stop with the search.
TEST(StrongXboard, MoveNowPlaysAtOnceAndTheGameGoesOn) {
  for (const char* threads : {"", "cores 2\n"}) {
    SCOPED_TRACE(*threads ? threads : "one thread");
    EngineSession engine(kStrong);
    ASSERT_TRUE(engine.Started());
    engine.Send(std::string("xboard\nprotover 2\nnew\npost\n") + threads + kLongClock +
                "setboard " + kMiddlegame + "\nping 1\n");
    ASSERT_TRUE(engine.WaitFor("pong 1\n", kReplyTimeoutMs)) << engine.Output();
    engine.Send("go\n");
    ASSERT_TRUE(engine.WaitFor("\n 1 ", kReplyTimeoutMs)) << engine.Output();
    ASSERT_TRUE(engine.WaitFor("\n", kReplyTimeoutMs));
    engine.Send("?\nping 5\n");
    ASSERT_TRUE(engine.WaitFor("\nmove ", kMoveNowMs)) << engine.Output();
    ASSERT_TRUE(engine.WaitFor("\n", kReplyTimeoutMs));
    const std::string first = LastMove(engine.Output());
    EXPECT_TRUE(LegalGame(first, kMiddlegame)) << engine.Output();
    EXPECT_TRUE(engine.WaitFor("pong 5\n", kReplyTimeoutMs)) << engine.Output();
    // A short clock for the next turn, which must come.
    engine.Send("time 300\notim 300\na7a6\n");
    ASSERT_TRUE(engine.WaitFor("\nmove ", kReplyTimeoutMs)) << engine.Output();
    ASSERT_TRUE(engine.WaitFor("\n", kReplyTimeoutMs));
    EXPECT_TRUE(LegalGame(first + " a7a6 " + LastMove(engine.Output()), kMiddlegame))
        << engine.Output();
    engine.Send("quit\n");
    EXPECT_EQ(engine.Finish(kReplyTimeoutMs), 0);
  }
}

// "?" after the engine's move, when it is not thinking, leaves the strong mode playing:
// the opponent's move is answered. (The default mode's force mode after "?" is pinned
// with the other turns of the protocol tests.)
TEST(StrongXboard, MoveNowWhileIdleChangesNothing) {
  EngineSession engine(kStrong);
  ASSERT_TRUE(engine.Started());
  engine.Send("xboard\nprotover 2\nnew\nst 1\ngo\n");
  ASSERT_TRUE(engine.WaitFor("\nmove ", kReplyTimeoutMs)) << engine.Output();
  ASSERT_TRUE(engine.WaitFor("\n", kReplyTimeoutMs));
  const std::string first = LastMove(engine.Output());
  engine.Send("?\nping 1\n");
  ASSERT_TRUE(engine.WaitFor("pong 1\n", kReplyTimeoutMs)) << engine.Output();
  // No first move of white's reaches a7 or a6.
  engine.Send("a7a6\n");
  ASSERT_TRUE(engine.WaitFor("\nmove ", kReplyTimeoutMs)) << engine.Output();
  ASSERT_TRUE(engine.WaitFor("\n", kReplyTimeoutMs));
  EXPECT_TRUE(LegalGame(first + " a7a6 " + LastMove(engine.Output()))) << engine.Output();
  engine.Send("quit\n");
  EXPECT_EQ(engine.Finish(kReplyTimeoutMs), 0);
}

// The opponent plays the expected reply (a hit: the ponder search becomes the turn's) or
// another move (a miss: a fresh search); either way the engine's answer is legal in the
// real game.
TEST(StrongXboard, PonderHitAndMissAnswerTheRealPosition) {
  for (const bool hit : {true, false}) {
    SCOPED_TRACE(hit ? "hit" : "miss");
    EngineSession engine(kStrong);
    ASSERT_TRUE(engine.Started());
    std::string first, expected;
    PlayFirstMove(engine, &first, &expected);
    if (HasFatalFailure()) return;
    // a2a3 is legal after any first move of black's and is never the expected reply
    // here (the test gives up on that one game rather than calling it a hit).
    if (!hit && expected == "a2a3") continue;
    const std::string reply = hit ? expected : "a2a3";
    engine.Send("time 1000\notim 1000\n" + reply + "\n");
    ASSERT_TRUE(engine.WaitFor("\nmove ", kReplyTimeoutMs)) << engine.Output();
    ASSERT_TRUE(engine.WaitFor("\n", kReplyTimeoutMs));
    const std::string second = LastMove(engine.Output());
    EXPECT_TRUE(LegalGame("e2e4 " + first + " " + reply + " " + second)) << engine.Output();
    engine.Send("quit\n");
    EXPECT_EQ(engine.Finish(kReplyTimeoutMs), 0);
  }
}

// Lines that come after a hit, while the search goes on as the engine's turn, wait for
// its move and are then carried out.
TEST(StrongXboard, LinesAfterAHitFollowTheMove) {
  const struct {
    const char* name;
    std::string send;   // right after the expected reply
    std::string reply;  // what must follow the engine's move
  } cases[] = {
      {"ping", "ping 7\n", "pong 7\n"},
      {"quit", "quit\n", "torvane terminating!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineSession engine(kStrong);
    ASSERT_TRUE(engine.Started());
    std::string first, expected;
    PlayFirstMove(engine, &first, &expected);
    if (HasFatalFailure()) return;
    engine.Send(expected + "\n" + c.send);
    ASSERT_TRUE(engine.WaitFor("\nmove ", kReplyTimeoutMs)) << engine.Output();
    EXPECT_TRUE(engine.WaitFor(c.reply, kReplyTimeoutMs)) << engine.Output();
    // The end of the input ends a process that is still there.
    EXPECT_EQ(engine.Finish(kReplyTimeoutMs), 0);
  }
}

// A ponder search that has ended by itself (its depth reached, a mate found) before the
// opponent plays the expected reply: the hit still gets the engine's move, legal in the
// real game, without a "?".
TEST(StrongXboard, HitAfterThePonderSearchEndedIsAnswered) {
  constexpr const char* kMateInTwo = "7k/8/5K2/8/8/8/8/R7 w - - 0 1";
  const struct {
    const char* name;
    std::string setUp;
    std::string turn;
    std::string fen;        // the game's start, empty for the initial position
    std::string before;     // the moves before the engine's first
    std::string ponderEnd;  // the start of the ponder search's last thinking line
  } cases[] = {
      {"depth reached", "sd 3\n", "e2e4\n", "", "e2e4", "\n 3 "},
      {"mate found", std::string(kClock) + "setboard " + kMateInTwo + "\n", "go\n", kMateInTwo, "",
       "\n 1 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineSession engine(kStrong);
    ASSERT_TRUE(engine.Started());
    std::string first, expected;
    PlayFirstMove(engine, &first, &expected, c.setUp, c.turn, c.ponderEnd);
    if (HasFatalFailure()) return;
    engine.Send(expected + "\n");
    ASSERT_TRUE(engine.WaitFor("\nmove ", kReplyTimeoutMs)) << engine.Output();
    ASSERT_TRUE(engine.WaitFor("\n", kReplyTimeoutMs));
    const std::string second = LastMove(engine.Output());
    EXPECT_TRUE(LegalGame(c.before + " " + first + " " + expected + " " + second, c.fen))
        << engine.Output();
    engine.Send("quit\n");
    EXPECT_EQ(engine.Finish(kReplyTimeoutMs), 0);
  }
}

// Commands that change the game stop the pondering and act on the real game, not on
// the position pondered.
TEST(StrongXboard, GameCommandsDuringPonderingActOnTheGame) {
  const struct {
    const char* name;
    std::string send;             // after the engine's first move, while it ponders
    bool engineMoves;             // the engine plays again (its move is checked)
    std::string game;             // the game before that move (with {first} for the engine's move)
    const char* turn = "e2e4\n";  // what asks for the engine's first move
  } cases[] = {
      {"force", "force\na2a3\n", false, ""},
      {"new", "new\nforce\ne2e4\ne7e5\n", false, ""},
      {"undo", "undo\n", true, "e2e4"},
      {"remove, then a move", "remove\nd2d4\n", true, "d2d4"},
      // With the engine white, black is to move when the game ends: no move of its own,
      // and black's move is one of the real game.
      {"result, then force", "result 0-1 {White resigns}\nforce\na7a6\n", false, "", "go\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineSession engine(kStrong);
    ASSERT_TRUE(engine.Started());
    std::string first, expected;
    PlayFirstMove(engine, &first, &expected, kClock, c.turn);
    if (HasFatalFailure()) return;
    const size_t movesBefore = engine.Output().size();
    engine.Send(c.send + "ping 9\n");
    ASSERT_TRUE(engine.WaitFor("pong 9\n", kReplyTimeoutMs)) << engine.Output();
    const std::string after = engine.Output().substr(movesBefore);
    EXPECT_FALSE(Contains(after, "Illegal move")) << after;
    EXPECT_FALSE(Contains(after, "Error")) << after;
    if (c.engineMoves) {
      ASSERT_TRUE(Contains(after, "\nmove ")) << after;
      EXPECT_TRUE(LegalGame(c.game + " " + LastMove(after))) << after;
    } else {
      EXPECT_FALSE(Contains(after, "\nmove ")) << after;
    }
    engine.Send("quit\n");
    EXPECT_EQ(engine.Finish(kReplyTimeoutMs), 0);
  }
  // quit ends the process at once, pondering or not.
  EngineSession engine(kStrong);
  ASSERT_TRUE(engine.Started());
  std::string first, expected;
  PlayFirstMove(engine, &first, &expected);
  if (HasFatalFailure()) return;
  engine.Send("quit\n");
  EXPECT_EQ(engine.Finish(kReplyTimeoutMs), 0) << engine.Output();
}

}  // namespace
