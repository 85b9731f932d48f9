// The lines real GUIs sent, replayed at their pace (long pauses cut short), and the
// replies each GUI relies on: moves it can read, no refusal for want of new, analysis
// that deepens without announcing moves, positions set up with the side it means.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "blackbox.h"
#include "engine/board.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "protocol/session.h"
#include "search/game.h"

namespace {

const char* const kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const kAfterE4Fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

std::vector<TimedLine> Session(const char* name) {
  return ReadSession(std::string(TORVANE_TEST_DATA) + "/gui-sessions/" + name);
}

// The words after "move " of every move line.
std::vector<std::string> MoveLines(const std::string& output) {
  std::vector<std::string> moves;
  for (const std::string& line : Lines(output))
    if (line.rfind("move ", 0) == 0) moves.push_back(line.substr(5));
  return moves;
}

// True when the moves of `game`, in coordinates, can be played one after another from the
// position `fen`.
bool IsLegalGame(const std::string& fen, const std::vector<std::string>& game) {
  char error[128];
  if (!SetupFromFen(fen.c_str(), error, sizeof error)) return false;
  for (const std::string& coordinates : game) {
    Move* list = nullptr;
    int count = 0;
    GenerateMoves(&list, &count);
    Move found{};
    for (int i = 0; i < count; i++) {
      char text[kCoordinateTextSize];
      FormatCoordinateText(list[i], text);
      if (coordinates == text) found = list[i];
    }
    if (count > 0) FreeMoveList(list);
    if (found.from == 0) return false;
    MakeMove(found, OwnTextForm());
  }
  return true;
}

// True when `coordinates` is a legal move of the position `fen`.
bool IsLegalIn(const std::string& fen, const std::string& coordinates) {
  return IsLegalGame(fen, {coordinates});
}

// The error lines of the output, in order.
std::vector<std::string> ErrorLines(const std::string& output) {
  std::vector<std::string> errors;
  for (const std::string& line : Lines(output))
    if (line.rfind("Error", 0) == 0) errors.push_back(line);
  return errors;
}

struct Thinking {
  int depth;
  std::string moves;
};

// The thinking lines, in order: depth and the moves that follow the node count.
std::vector<Thinking> ThinkingLines(const std::string& output) {
  std::vector<Thinking> lines;
  const std::regex thinking(R"(^ ?(\d+) -?\d+ \d+ \d+ (.*)$)");
  for (const std::string& line : Lines(output)) {
    std::smatch match;
    if (std::regex_match(line, match, thinking)) lines.push_back({std::stoi(match[1]), match[2]});
  }
  return lines;
}

// Every move of every thinking line is a coordinate word, blank-separated.
void ExpectCoordinateLines(const std::vector<Thinking>& lines) {
  const std::regex coordinates(R"(([a-h][1-8][a-h][1-8][qrbn]?)( [a-h][1-8][a-h][1-8][qrbn]?)*)");
  for (const Thinking& line : lines)
    EXPECT_TRUE(std::regex_match(line.moves, coordinates)) << line.moves;
}

TEST(GuiSessions, GnomeChessPlaysWithoutNew) {
  const EngineRun run = ReplayToEngine(Session("gnome-chess.txt"), 0.3);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(Contains(run.output, "Error")) << run.output;
  const std::vector<std::string> moves = MoveLines(run.output);
  ASSERT_EQ(moves.size(), 1u) << run.output;
  EXPECT_TRUE(IsLegalIn(kAfterE4Fen, moves[0])) << moves[0];
}

TEST(GuiSessions, EboardGetsAMoveItReads) {
  const EngineRun run = ReplayToEngine(Session("eboard.txt"), 0.3);
  EXPECT_EQ(run.exitCode, 0);
  const std::vector<std::string> moves = MoveLines(run.output);
  ASSERT_EQ(moves.size(), 1u) << run.output;
  EXPECT_TRUE(IsLegalIn(kAfterE4Fen, moves[0])) << moves[0];
  EXPECT_TRUE(ThinkingLines(run.output).empty()) << "eboard sent nopost";
}

TEST(GuiSessions, KnightsPlaysWhiteWithoutNew) {
  // go before any new, then a new and a go typed by hand: a white move each time.
  const EngineRun run = ReplayToEngine(Session("knights.txt"), 0.3, 120);
  EXPECT_EQ(run.exitCode, 0);
  // depth is no command of the protocol: answered as unknown, as fairymax answers it.
  EXPECT_EQ(ErrorLines(run.output), std::vector<std::string>{"Error (unknown command): depth"})
      << run.output;
  const std::vector<std::string> moves = MoveLines(run.output);
  ASSERT_EQ(moves.size(), 2u) << run.output;
  for (const std::string& move : moves) EXPECT_TRUE(IsLegalIn(kStartFen, move)) << move;
  // Knights sends no protover and no post, and reads the moves of thinking lines as the
  // user's own: it gets none.
  EXPECT_TRUE(ThinkingLines(run.output).empty()) << run.output;
}

// Knights sends its difficulty (depth, sd, memory) when the engine moves first and again
// whenever the level is changed during a game: in both modes each reply is a move of the
// game Knights shows, the table set up anew by memory leaving the game as it was.
TEST(GuiSessions, KnightsLevelChangedDuringAGame) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"-strong"}}) {
    SCOPED_TRACE(arguments.empty() ? "default mode" : "strong mode");
    const EngineRun run = ReplayToEngine(Session("knights-levels.txt"), 0.3, 60, arguments);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ErrorLines(run.output), std::vector<std::string>(3, "Error (unknown command): depth"))
        << run.output;
    const std::vector<std::string> moves = MoveLines(run.output);
    ASSERT_EQ(moves.size(), 3u) << run.output;
    EXPECT_TRUE(IsLegalGame(kStartFen, {moves[0], "e7e5", moves[1], "d7d6", moves[2]}))
        << run.output;
  }
}

// PyChess below its top strength sends sd with the strength, and in a timed game a clock of
// its own for the engine: in both modes the depth holds through level, time and setboard.
TEST(GuiSessions, PyChessStrengthCapsTheDepth) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"-strong"}}) {
    SCOPED_TRACE(arguments.empty() ? "default mode" : "strong mode");
    const EngineRun run = ReplayToEngine(Session("pychess-strength.txt"), 0.3, 60, arguments);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(ErrorLines(run.output).empty()) << run.output;
    const std::vector<std::string> moves = MoveLines(run.output);
    ASSERT_EQ(moves.size(), 1u) << run.output;
    EXPECT_TRUE(IsLegalGame("rnbqkbnr/ppp1pppp/8/3p4/7P/8/PPPPPPP1/RNBQKBNR w KQkq - 0 2",
                            {"g2g4", moves[0]}))
        << moves[0];
    const std::vector<Thinking> lines = ThinkingLines(run.output);
    ASSERT_FALSE(lines.empty()) << run.output;
    ExpectCoordinateLines(lines);
    for (const Thinking& line : lines) EXPECT_LE(line.depth, 8) << line.moves;
  }
}

TEST(GuiSessions, ScidAnalysisShowsLinesAndNoMove) {
  const EngineRun run = ReplayToEngine(Session("scid-analysis.txt"), 1.0);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ErrorLines(run.output), std::vector<std::string>{"Error (unknown command): ponder"})
      << run.output;
  EXPECT_TRUE(MoveLines(run.output).empty()) << run.output;
  const std::vector<Thinking> lines = ThinkingLines(run.output);
  ExpectCoordinateLines(lines);
  // Two analyses, the second after e2e4: its lines begin with a black move.
  ASSERT_FALSE(lines.empty());
  // A root move that takes the lead repeats its iteration's depth: an analysis starts
  // where the depth falls back to 1.
  int starts = 0;
  for (size_t i = 0; i < lines.size(); i++)
    starts += lines[i].depth == 1 && (i == 0 || lines[i - 1].depth != 1);
  EXPECT_EQ(starts, 2) << run.output;
  EXPECT_TRUE(IsLegalIn(kAfterE4Fen, lines.back().moves.substr(0, 4))) << lines.back().moves;
  int deepest = 0;
  for (const Thinking& line : lines) deepest = std::max(deepest, line.depth);
  EXPECT_GE(deepest, 5) << "a second of analysis goes past depth 5";
}

TEST(GuiSessions, ChessXFindsSetboardAnnounced) {
  const EngineRun run = ReplayToEngine(Session("chessx-analysis.txt"), 0.3);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Contains(run.output, "\nfeature setboard=1\n"));
  EXPECT_TRUE(Contains(run.output, "\nfeature analyze=1\n"));
  // The accepted and rejected lines get no answer.
  const size_t done = run.output.find("feature done=1\n");
  ASSERT_NE(done, std::string::npos);
  EXPECT_EQ(run.output.substr(done), "feature done=1\n\ntorvane terminating!\n");
}

TEST(GuiSessions, PyChessGameKeepsBlackToMoveThroughEveryEdit) {
  const EngineRun run = ReplayToEngine(Session("pychess-game.txt"), 0.3);
  EXPECT_EQ(run.exitCode, 0);
  // Seven set-ups, each with black to move, whether a2a3 was legal there or not; the
  // first is the only one where it was.
  int diagrams = 0;
  for (const std::string& line : Lines(run.output)) {
    if (line.rfind("WTM\t", 0) == 0 || line.rfind("BTM\t", 0) == 0) {
      diagrams++;
      if (diagrams <= 7) {
        EXPECT_EQ(line.substr(0, 3), "BTM") << "set-up " << diagrams;
      }
    }
  }
  EXPECT_GE(diagrams, 7) << run.output;
  EXPECT_FALSE(Contains(run.output, "Illegal move: h7h6")) << run.output;
  // Then h7h6, white and go: the engine plays white in the position PyChess shows.
  const std::vector<std::string> moves = MoveLines(run.output);
  ASSERT_EQ(moves.size(), 1u) << run.output;
  EXPECT_TRUE(
      IsLegalIn("rnbqkb1r/1p3pp1/p2p1n1p/4p3/4P3/2N1BN2/PPP2PPP/R2QKB1R w KQkq - 0 9", moves[0]))
      << moves[0];
}

// For each move played, the first move of the last thinking line before it: what the GUI
// showed when the move came.
std::vector<std::pair<std::string, std::string>> LinesBeforeMoves(const std::string& output) {
  std::vector<std::pair<std::string, std::string>> pairs;
  const std::regex thinking(R"(^ ?\d+ -?\d+ \d+ \d+ (\S+))");
  std::string shown;
  for (const std::string& line : Lines(output)) {
    std::smatch match;
    if (std::regex_search(line, match, thinking)) shown = match[1];
    if (line.rfind("move ", 0) == 0) {
      pairs.emplace_back(line.substr(5), shown);
      shown.clear();
    }
  }
  return pairs;
}

// xboard under -st: in both modes each move is the one the last thinking line shows,
// also when the best move changed late in an iteration or the clock cut one short.
TEST(GuiSessions, XboardStShowsTheMovePlayedLast) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"-strong"}}) {
    SCOPED_TRACE(arguments.empty() ? "default mode" : "strong mode");
    const EngineRun run = ReplayToEngine(Session("xboard-st.txt"), 1.3, 60, arguments);
    EXPECT_EQ(run.exitCode, 0);
    const auto pairs = LinesBeforeMoves(run.output);
    EXPECT_GE(pairs.size(), 3u) << run.output;
    for (const auto& [move, shown] : pairs) EXPECT_EQ(shown, move) << run.output;
  }
}

TEST(GuiSessions, PyChessAnalysisDeepensWithoutMoves) {
  // PyChess let the analysis run 2.9 s; all of it, so that a busy machine (or wine) still
  // gets past depth 5.
  const EngineRun run = ReplayToEngine(Session("pychess-analysis.txt"), 3.0);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(MoveLines(run.output).empty()) << run.output;
  // The empty board PyChess sends after exit is refused, quoted (PyChess then shows no
  // dialog), and changes nothing.
  EXPECT_TRUE(Contains(run.output,
                       "tellusererror Illegal position (FEN needs exactly one king per "
                       "side): 8/8/8/8/8/8/8/8 w - - 0 1\n"));
  const std::vector<Thinking> lines = ThinkingLines(run.output);
  ExpectCoordinateLines(lines);
  ASSERT_FALSE(lines.empty());
  EXPECT_GE(lines.back().depth, 5) << run.output;
  EXPECT_TRUE(IsLegalIn(kStartFen, lines.back().moves.substr(0, 4)));
}

}  // namespace
