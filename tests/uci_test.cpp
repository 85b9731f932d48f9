// The UCI front end, black-box: sessions of the engine binary that begin with `uci`, and
// the lines each must answer with, in order.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "blackbox.h"
#include "engine/perthread.h"

namespace {

struct Case {
  const char* name;
  const char* input;  // the lines after `uci`
  // Patterns (regular expressions over whole lines) that must match lines of the output
  // in this order, other lines between them allowed.
  std::vector<const char*> expected;
  // A pattern no line after uciok may match.
  const char* forbidden = nullptr;
};

// Whether every pattern matches a line, in order; names the first that does not.
::testing::AssertionResult MatchesInOrder(const std::vector<std::string>& lines,
                                          const std::vector<const char*>& patterns) {
  size_t at = 0;
  for (const char* pattern : patterns) {
    const std::regex wanted(pattern);
    while (at < lines.size() && !std::regex_match(lines[at], wanted)) at++;
    if (at == lines.size()) return ::testing::AssertionFailure() << "no line for: " << pattern;
    at++;
  }
  return ::testing::AssertionSuccess();
}

// A black move from a position where black has only its home pieces and pawns ahead.
const char* const kBlackMove =
    "bestmove [a-h][5-8][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?";
const char* const kWhiteMove =
    "bestmove [a-h][1-4][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?";

// As many threads as the build runs (one where the records cannot be thread-local).
const std::string kThreadsOption =
    "option name Threads type spin default 1 min 1 max " + std::to_string(kMostSearchThreads);

const Case kCases[] = {
    {"Handshake",
     "isready\nquit\n",
     {"> ", "id name Torvane 1\\.40 QT strong", "id author the Torvane developers",
      "option name Hash type spin default 16 min 1 max 128", "option name Clear Hash type button",
      "option name Ponder type check default false",
      "option name MultiPV type spin default 1 min 1 max 64", kThreadsOption.c_str(),
      "option name Move Overhead type spin default 30 min 0 max 5000",
      "option name Search type combo default strong var strong var classic", "uciok", "readyok"}},
    {"SearchesToDepthWithInfoLines",
     "position startpos moves e2e4\ngo depth 4\n",
     {"info depth 1 seldepth [1-9]\\d* score cp -?\\d+ nodes \\d+ nps \\d+ hashfull \\d+ time "
      "\\d+ pv( [a-h][1-8][a-h][1-8])+",
      // The line of depth 4 reaches ply 4 at least.
      "info depth 4 seldepth ([4-9]|\\d\\d+) .*", kBlackMove}},
    {"MateInOneIsScoredAsMate",
     "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1\ngo depth 3\n",
     {"info depth 1 seldepth \\d+ score mate 1 .* pv d1d8", "bestmove d1d8"}},
    {"MatedSideHasNoMove",
     "position fen 7k/5KQ1/8/8/8/8/8/8 b - - 0 1\ngo depth 3\n",
     {"bestmove 0000"}},
    // The rook that castled stands on f1 and can move on.
    {"Castling",
     "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8 f1f8\ngo depth 1\n",
     {kBlackMove},
     "info string.*"},
    {"EnPassant",
     "position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6\ngo depth 1\n",
     {kBlackMove},
     "info string.*"},
    {"PromotionWithCheck",
     "position fen 8/P7/8/8/8/8/8/k6K w - - 0 1 moves a7a8q\ngo depth 1\n",
     {"bestmove a1b[12].*"}},
    {"HundredsOfMovesOfShuffling",
     nullptr,  // filled in below
     {kWhiteMove}},
    {"IllegalMoveKeepsThePositionBeforeTheCommand",
     "position startpos moves e2e4\nposition startpos moves d2d4 d7d5 e1e5\ngo depth 2\n",
     {"info string position refused, the previous one stays: illegal move 'e1e5' \\(move 3\\)",
      kBlackMove}},
    {"MalformedPositionsAreReported",
     "position startpos moves e2e4\nposition\nposition fen 8/8/8 w - - 0 1\nposition startpos "
     "e2e4\ngo depth 1\n",
     {"info string position needs startpos or fen, not ''",
      "info string position refused, the previous one stays: FEN .*",
      "info string position: 'e2e4' where moves was expected", kBlackMove}},
    {"BadOptionsAreReported",
     "setoption name Hash value lots\nsetoption name Threads value 0\nsetoption name Nope "
     "value 1\nsetoption Hash\nsetoption name ponder value maybe\nisready\n",
     {"info string option Hash: value 'lots' refused",
      "info string option Threads: value '0' refused", "info string unknown option 'Nope'",
      "info string setoption needs 'name'.*", "info string option ponder: value 'maybe' refused",
      "readyok"}},
    {"NonsenseGoStillAnswersALegalMove",
     "position startpos\ngo wtime -5 btime abc winc x movestogo 0 depth\ngo frobnicate\nstop\n",
     {"info string go: 'abc' after btime is not a number",
      "info string go: 'x' after winc is not a number", "info string go: no number after depth",
      kWhiteMove, "info string go: unknown word 'frobnicate'", kWhiteMove}},
    {"MultiPvGivesSeveralLines",
     "setoption name MultiPV value 3\nposition startpos\ngo depth 3\n",
     {"info depth 3 seldepth \\d+ multipv 1 .*", "info depth 3 seldepth \\d+ multipv 2 .*",
      "info depth 3 seldepth \\d+ multipv 3 .*", kWhiteMove}},
    {"SearchMovesLimitsTheRoot",
     "position startpos\ngo depth 3 searchmoves a2a3 h2h4\n",
     {"bestmove (a2a3|h2h4).*"},
     "info depth .* pv (?!a2a3|h2h4).*"},
    {"ClassicSearchUnderUci",
     "setoption name Search value classic\nposition startpos moves e2e4\ngo depth 3\n",
     {"info depth 3 score cp -?\\d+ nodes \\d+ nps \\d+ time \\d+ pv .*", kBlackMove},
     "(?!info|bestmove).+"},
    {"ClockGamesAnswerInTime",
     "position startpos\ngo wtime 1000 btime 1000 winc 10 binc 10\nposition startpos moves "
     "e2e4\ngo wtime 50 btime 50 movestogo 1\n",
     {kWhiteMove, kBlackMove}},
    {"NodesAndMovetimeEndTheSearch",
     "position startpos\ngo nodes 2000\ngo movetime 100\n",
     {kWhiteMove, kWhiteMove}},
    {"InfiniteAndPonderWaitForTheGui",
     "position startpos\ngo infinite\nisready\nstop\nposition startpos moves e2e4\ngo ponder "
     "wtime 1000 btime 1000\nponderhit\n",
     {"readyok", kWhiteMove, kBlackMove}},
    {"ThreadsSearchTogether",
     "setoption name Threads value 3\nposition startpos moves e2e4\ngo depth 8\nposition "
     "startpos\ngo infinite\nstop\n",
     {"info depth 8 seldepth \\d+ score cp -?\\d+ nodes \\d+ .*", kBlackMove, kWhiteMove},
     "info string (?!option Threads).*"},
    {"UnknownCommandsAreReported",
     "xyzzy\nucinewgame\nisready\n",
     {"info string unknown command 'xyzzy'", "readyok"}},
};

TEST(UciSessions, AnswerAsTheGuiExpects) {
  // A long game: the knights shuffle out and back, 400 plies.
  std::string shuffle = "position startpos moves";
  for (int i = 0; i < 50; i++) shuffle += " g1f3 g8f6 f3g1 f6g8";
  shuffle += "\ngo depth 2\n";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string input = std::string("uci\n") + (c.input ? c.input : shuffle.c_str());
    const EngineRun run = RunEngine(input);
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> lines = Lines(run.output);
    EXPECT_TRUE(MatchesInOrder(lines, c.expected)) << run.output;
    if (c.forbidden != nullptr) {
      const std::regex forbidden(c.forbidden);
      bool answered = false;
      for (const std::string& line : lines) {
        EXPECT_FALSE(answered && std::regex_match(line, forbidden)) << line;
        answered = answered || line == "uciok";
      }
    }
  }
}

// Every go gets exactly one bestmove, stop and isready included, also when input ends.
TEST(UciSessions, EachGoAnswersOnce) {
  const EngineRun run = RunEngine(
      "uci\nposition startpos\ngo depth 2\ngo infinite\nstop\nstop\ngo movetime 50\nisready\ngo "
      "infinite\n");
  int answers = 0;
  for (const std::string& line : Lines(run.output)) answers += line.rfind("bestmove ", 0) == 0;
  EXPECT_EQ(answers, 4) << run.output;
}

// An xboard session that mentions uci later is no UCI session.
TEST(UciSessions, OnlyAFirstUciChoosesUci) {
  const EngineRun run = RunEngine("xboard\nprotover 2\nuci\nquit\n");
  EXPECT_FALSE(Contains(run.output, "uciok"));
  EXPECT_FALSE(Contains(run.output, "id name"));
  EXPECT_TRUE(Contains(run.output, "feature done=1"));
}

}  // namespace
