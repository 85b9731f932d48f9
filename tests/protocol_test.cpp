// Protocol front end: the command table, move input, the clock and time budget.
// Sessions of the engine binary show the replies; the state that no reply shows
// (budget, depth, colours, the position after a typed move) is checked in-process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "blackbox.h"
#include "config/settings.h"
#include "engine/board.h"
#include "engine/keys.h"
#include "engine/perthread.h"
#include "engine/position.h"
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

const char* const kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const kFeatureLines =
    "feature colors=1\n"
    "feature myname=\"Torvane 1.40 QT by the Torvane developers\"\n"
    "feature time=1\n"
    "feature pause=0\n"
    "feature sigint=0\n"
    "feature sigterm=0\n"
    "feature reuse=0\n"
    "feature draw=1\n"
    "feature random=0\n"
    "feature variants=\"normal,nocastle\"\n"
    "feature setboard=1\n"
    "feature ping=0\n"
    "feature ics=1\n"
    "feature memory=1\n"
    "feature name=1\n"
    "feature analyze=1\n"
    "feature done=1\n";

// ---------------------------------------------------------------------------
// Sessions of the engine binary.

// The output written between "pong 900" and "pong 901": what `lines` printed,
// after `before` (both in xboard mode, so without prompts).
std::string RepliesTo(const std::string& before, const std::string& lines) {
  const EngineRun run = RunEngine("xboard\n" + before + "ping 900\n" + lines + "ping 901\nquit\n");
  EXPECT_EQ(run.exitCode, 0);
  const size_t start = run.output.find("pong 900\n");
  const size_t end = run.output.find("pong 901\n");
  if (start == std::string::npos || end == std::string::npos || end < start)
    return "<markers missing>\n" + run.output;
  return run.output.substr(start + 9, end - start - 9);
}

// A game in force mode with one counted move (black counts one), so that unknown
// words are answered; the engine never gets to move.
const char* const kCountedGame = "new\nforce\nblack\n";
const char* const kFreshGame = "new\nforce\n";

struct ReplyCase {
  const char* name;
  const char* before;
  const char* lines;
  const char* replies;
};

TEST(CommandReplies, EachCommandAnswersAsItShould) {
  const ReplyCase cases[] = {
      {"protover lists the seventeen features", "", "protover 2\n", kFeatureLines},
      {"protover ignores its version", "", "protover\n", kFeatureLines},
      {"xboard answers done=0", "", "xboard\n", "feature done=0\n"},
      {"sd prints the depth as read", kFreshGame, "sd 8\n", "\ndepth set to 8\n"},
      {"sd 300 prints 300", kFreshGame, "sd 300\n", "\ndepth set to 300\n"},
      {"sd without a number says nothing", kFreshGame, "sd\nsd deep\n", ""},
      {"ping answers its number", "", "ping 7\n", "pong 7\n"},
      {"ping without a number is not answered", "", "ping\nping seven\n", ""},
      {"post", "", "post\n", "Thinking output (pv lines) is on\n"},
      {"nopost", "", "nopost\n", "Thinking output (pv lines) is off\n"},
      {"variant normal and nocastle", "", "variant normal\nvariant nocastle\n", ""},
      {"other variants are refused", "", "variant crazyhouse\nvariant\n",
       "unknown variant\nunknown variant\n"},
      {"name outside ics", "", "name Bob\n", "opponent's name is Bob\n"},
      {"name on a server", "ics freechess.org\n", "name Bob Smith\n",
       "opponent's name is Bob\ntellics say Torvane is playing Bob\n"},
      {"ics - leaves server mode", "ics freechess.org\nics -\n", "name Bob\n",
       "opponent's name is Bob\n"},
      {"told goes back to the server", "", "told hello there\n",
       "tellics kibitz hello there\n\ntellics draw\n"},
      {"told without text", "", "told\n", "tellics kibitz \ntellics draw\n"},
      {"quiet commands", kCountedGame,
       "whispered hi\nheardkibitz hi\nheardshout hi\nheardsshout hi\nrating 2000 1800\n"
       "otim 100\nrandom\ncomputer\neasy\nhard\naccepted done\nrejected x\n.\nresult 1-0\n"
       "force\nwhite\nst 5\ntime 100\nlevel 40 5 0\nmemory 64\ncores 4\n?\n",
       ""},
      {"unknown words after a counted move", kCountedGame, "hint\nbk\nusermove e2e4\n",
       "Error (unknown command): hint\nError (unknown command): bk\n"
       "Error (unknown command): usermove\n"},
      {"unknown words before any counted move", kFreshGame, "foo\nuci\nhint\n",
       "Error (unknown command): foo\nError (unknown command): uci\n"
       "Error (unknown command): hint\n"},
      {"exit outside analyze mode is a word like any other", kCountedGame, "exit\n",
       "Error (unknown command): exit\n"},
      {"a move word with other text on the line", kCountedGame, "e2e4 now\n",
       "Error (unknown command): e2e4\n"},
      {"a word that matches no legal move is answered", kCountedGame, "h2h5\ne7e5\nabc\n",
       "Illegal move: h2h5\nIllegal move: e7e5\nIllegal move: abc\n"},
      {"so are words that cannot be moves", kCountedGame, "Nf3\nE2E4\n#\na\n",
       "Illegal move: Nf3\nIllegal move: E2E4\nIllegal move: #\nIllegal move: a\n"},
      {"undo with a word that is not a number", kFreshGame, "undo two\nundo 2x\n",
       "Error (undo needs a number of plies): two\nError (undo needs a number of plies): 2x\n"},
      {"undo with nothing to take back", kFreshGame, "undo\n", "Error: no moves to take back\n"},
      {"remove with nothing to take back", kFreshGame, "remove\n",
       "Error: no moves to take back\n"},
  };
  for (const ReplyCase& c : cases) EXPECT_EQ(RepliesTo(c.before, c.lines), c.replies) << c.name;
}

TEST(CommandReplies, DrawOfferIsAnswered) {
  // After new the score is 0 and no draw is on offer: the polite decline.
  EXPECT_TRUE(Contains(RepliesTo(kFreshGame, "draw\n"), "Torvane is still optimistic"));
}

TEST(CommandReplies, NewOnAServerThanksTheOpponentLast) {
  const std::string replies = RepliesTo("ics x\n", "new\n");
  const size_t table = replies.find("Initializing transposition table");
  const size_t thanks = replies.find("tellics say Thanks for playing me!\n");
  ASSERT_NE(table, std::string::npos) << replies;
  ASSERT_NE(thanks, std::string::npos) << replies;
  EXPECT_LT(table, thanks);
  EXPECT_EQ(thanks + strlen("tellics say Thanks for playing me!\n"), replies.size());
  EXPECT_FALSE(Contains(RepliesTo("", "new\n"), "tellics"));
}

TEST(CommandReplies, QuitOnAServerSaysGoodbyeTwice) {
  const EngineRun run = RunEngine("xboard\nics freechess.org\nping 1\nquit\nping 2\n");
  EXPECT_EQ(run.exitCode, 0);
  const size_t after = run.output.find("pong 1\n");
  ASSERT_NE(after, std::string::npos);
  EXPECT_EQ(run.output.substr(after + 7),
            "\ntorvane terminating!\ntellics say torvane terminating!\n");
}

TEST(CommandReplies, PromptsEndWithXboard) {
  const EngineRun run = RunEngine("ping 1\nxboard\nping 2\nquit\n");
  EXPECT_TRUE(
      Contains(run.output, "\n> pong 1\n\n> feature done=0\npong 2\n\ntorvane terminating!\n"))
      << run.output;
}

// The name the engine shows (banner and myname) says which mode plays. The start-up look
// at the settings file's strong key prints nothing: apart from the name, every byte before
// new is what the engine prints without switch or file.
TEST(EngineName, SaysStrongOnlyInTheStrongMode) {
  const std::string script = "xboard\nprotover 2\nquit\n";
  const std::string banner = "\nTorvane chess engine v1.40 QT\n";
  const std::string myname = "feature myname=\"Torvane 1.40 QT by the Torvane developers\"\n";
  const EngineRun plain = RunEngine(script);
  ASSERT_TRUE(Contains(plain.output, banner)) << plain.output;
  ASSERT_TRUE(Contains(plain.output, kFeatureLines)) << plain.output;
  std::string strong = plain.output;
  strong.replace(strong.find(banner), banner.size(), "\nTorvane chess engine v1.40 QT strong\n");
  strong.replace(strong.find(myname), myname.size(),
                 "feature myname=\"Torvane 1.40 QT strong by the Torvane developers\"\n");
  // The strong mode offers ping, and threads where the build runs more than one.
  const std::string noPing = "feature ping=0\n";
  strong.replace(strong.find(noPing), noPing.size(),
                 kMostSearchThreads > 1 ? "feature ping=1\nfeature smp=1\n" : "feature ping=1\n");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* ini;  // null: no settings file
    bool strong;
  };
  const Case cases[] = {
      {"hash switch", {"-hash-64"}, nullptr, false},
      {"unknown switches", {"-Strong", "strong"}, nullptr, false},
      {"settings file without the key", {}, "*pawn_value 200\n*use_hashsize 64\n", false},
      {"the key at 0", {}, "*strong 0\n", false},
      {"-strong", {"-strong"}, nullptr, true},
      {"-strong beside a hash switch", {"-hash-128", "-strong"}, nullptr, true},
      {"the key, read at start-up", {}, "*strong 1\n", true},
      {"the switch over the key at 0", {"-strong"}, "*strong 0\n", true},
  };
  for (const Case& c : cases) {
    const std::string ini = c.ini ? c.ini : "";
    const EngineRun run = RunEngine(script, c.arguments, c.ini ? &ini : nullptr);
    EXPECT_EQ(run.exitCode, 0) << c.name;
    EXPECT_EQ(run.output, c.strong ? strong : plain.output) << c.name;
  }
}

TEST(CommandReplies, NewReadsTheSettingsFileEveryTime) {
  const std::string replies = RepliesTo("", "new\nnew\n");
  const std::string message = "\nNo torvane.ini file found - setting internal default values.\n\n";
  const size_t first = replies.find(message);
  ASSERT_NE(first, std::string::npos) << replies;
  EXPECT_NE(replies.find(message, first + 1), std::string::npos);
}

// Sessions in which the engine takes its turn: only how many moves it plays and how
// deep it thinks are compared, never which moves it chooses.
struct TurnCount {
  int moves;     // "move ..." lines
  int maxDepth;  // deepest thinking line, 0 when none was printed
  std::vector<std::string> moveTexts;
};

// In xboard mode with the protocol's second version unless `opening` says otherwise.
TurnCount CountTurns(const std::string& script, const std::string* ini = nullptr,
                     const std::string& opening = "xboard\nprotover 2\n") {
  const EngineRun run = RunEngine(opening + script + "quit\n", {}, ini, 20);
  EXPECT_EQ(run.exitCode, 0) << script;
  EXPECT_TRUE(Contains(run.output, "\ntorvane terminating!\n")) << script;
  TurnCount count{0, 0, {}};
  const std::regex thinking("^ ?([0-9]+) -?[0-9]+ [0-9]+ [0-9]+ ");
  for (const std::string& line : Lines(run.output)) {
    std::smatch match;
    if (line.rfind("move ", 0) == 0) {
      count.moves++;
      count.moveTexts.push_back(line.substr(5));
    } else if (std::regex_search(line, match, thinking)) {
      count.maxDepth = std::max(count.maxDepth, std::stoi(match[1]));
    }
  }
  return count;
}

TEST(EngineTurns, CommandsDecideWhenTheEngineMoves) {
  struct Case {
    const char* name;
    const char* ini;
    const char* script;
    int moves;
  };
  const Case cases[] = {
      {"go plays at once", nullptr, "new\nsd 1\ngo\n", 1},
      {"the opponent's move is answered", nullptr, "new\nsd 1\ne2e4\n", 1},
      {"force records moves only", nullptr, "new\nforce\nsd 1\ne2e4\ne7e5\n", 0},
      {"black gives the engine white", nullptr, "new\nsd 1\nblack\n", 1},
      {"white leaves the engine black", nullptr, "new\nsd 1\nwhite\n", 0},
      {"white with bookthinker gives the engine white", "*use_bookthinker 1\n",
       "new\nsd 1\nwhite\n", 1},
      {"black with bookthinker leaves the engine black", "*use_bookthinker 1\n",
       "new\nsd 1\nblack\n", 0},
      {"result gives the engine black, force mode unchanged", nullptr,
       "new\nsd 1\ngo\nresult 1-0\n", 2},
      {"result in force mode", nullptr, "new\nforce\nsd 1\ne2e4\nresult\n", 0},
      {"? after a search stops play", nullptr, "new\nsd 1\ngo\n?\ne7e5\n", 1},
      {"without ? the engine answers", nullptr, "new\nsd 1\ngo\ne7e5\n", 2},
      {"? before any search changes nothing", nullptr, "new\nsd 1\n?\ne2e4\n", 1},
      {"analyze announces no move", nullptr, "new\nforce\nsd 1\nanalyze\n", 0},
      {"exit leaves the engine in force mode", nullptr, "new\nsd 1\nanalyze\nexit\n", 0},
      {"a second new starts again", nullptr, "new\nsd 1\ngo\nnew\nsd 1\ne2e4\n", 2},
      {"go before new sets a game up and plays", nullptr, "sd 1\ngo\n", 1},
  };
  for (const Case& c : cases) {
    const std::string file = c.ini ? c.ini : "";
    EXPECT_EQ(CountTurns(c.script, c.ini ? &file : nullptr).moves, c.moves) << c.name;
  }
}

TEST(EngineTurns, DepthLimitReachesTheSearchClamped) {
  struct Case {
    const char* sd;
    int maxDepth;
  };
  // Eight bits (258 is 2, 300 would be 44), then 1..96: 0 and the negative ones search depth 1.
  const Case cases[] = {{"sd 2", 2},   {"sd 258", 2}, {"sd 0", 1},
                        {"sd 200", 1}, {"sd -7", 1},  {"sd 256", 1}};
  for (const Case& c : cases) {
    const TurnCount count = CountTurns(std::string("new\n") + c.sd + "\ngo\n");
    EXPECT_EQ(count.moves, 1) << c.sd;
    EXPECT_EQ(count.maxDepth, c.maxDepth) << c.sd;
  }
  const TurnCount quiet = CountTurns("new\nnopost\nsd 2\ngo\n");
  EXPECT_EQ(quiet.moves, 1);
  EXPECT_EQ(quiet.maxDepth, 0);
  const TurnCount loud = CountTurns("new\nnopost\npost\nsd 2\ngo\n");
  EXPECT_EQ(loud.maxDepth, 2);
}

// Thinking lines come at the console and to a GUI of the protocol's second version
// unless it sends nopost; a GUI of the first version (xboard without protover, as
// Knights and GNOME Chess send) gets them only after post.
TEST(EngineTurns, ThinkingLinesFollowTheProtocolVersion) {
  struct Case {
    const char* opening;
    bool thinking;
  };
  const Case cases[] = {{"", true},
                        {"xboard\n", false},
                        {"xboard\nprotover 2\n", true},
                        {"xboard\nprotover 1\n", false},
                        {"xboard\npost\n", true},
                        {"xboard\nnopost\nprotover 2\n", false},
                        {"post\nxboard\n", true}};
  for (const Case& c : cases) {
    const TurnCount count = CountTurns("new\nsd 2\ngo\n", nullptr, c.opening);
    EXPECT_EQ(count.moves, 1) << c.opening;
    EXPECT_EQ(count.maxDepth, c.thinking ? 2 : 0) << c.opening;
  }
}

TEST(EngineTurns, A2a3MakesBlackMoveFirst) {
  // The engine's move is black's: its from-square is on rank 7 or 8.
  const TurnCount count = CountTurns("new\nforce\na2a3\nsd 1\ngo\n");
  ASSERT_EQ(count.moves, 1);
  const char rank = count.moveTexts[0][1];
  EXPECT_TRUE(rank == '7' || rank == '8') << count.moveTexts[0];
}

// xboard's order when the opponent opens 1.a3 and the engine plays black: force, a2a3,
// black, go. The move is played, so the opponent's next move (a3a4) is legal too.
TEST(EngineTurns, OpponentsFirstMoveA3IsPlayed) {
  const TurnCount count = CountTurns("xboard\nnew\nforce\na2a3\nblack\nsd 2\ngo\na3a4\n");
  ASSERT_EQ(count.moves, 2);
  const char rank = count.moveTexts[0][1];
  EXPECT_TRUE(rank == '7' || rank == '8') << count.moveTexts[0];
}

TEST(EngineTurns, ExitLeavesAnalyzeMode) {
  // In analyze mode exit is a command; afterwards it is a word like any other. The
  // analysis before it prints thinking lines, never a move.
  const std::string replies = RepliesTo("new\nforce\nblack\nsd 1\nanalyze\n", "exit\nexit\n");
  EXPECT_TRUE(Contains(replies, " 1 ")) << replies;
  EXPECT_FALSE(Contains(replies, "\nmove ")) << replies;
  const std::string error = "Error (unknown command): exit\n";
  EXPECT_EQ(replies.find(error), replies.size() - error.size()) << replies;
}

// Many GUIs never send new: the first command that concerns a game sets the game up as
// new does (settings file, table), then acts; what the commands before it set stays.
TEST(BeforeNew, CommandsThatNeedAGameSetOneUp) {
  for (const char* word :
       {"go", "analyze", "undo", "remove", "e2e4", "force", "st 2", "setboard"}) {
    const std::string replies = RepliesTo("", std::string(word) + "\nquit\n");
    EXPECT_TRUE(Contains(replies, "No torvane.ini file found")) << word << replies;
    EXPECT_TRUE(Contains(replies, "Initializing transposition table")) << word;
    EXPECT_FALSE(Contains(replies, "no game")) << word;
  }
  // Commands that concern no game leave it unset until one that does.
  EXPECT_EQ(RepliesTo("", "hint\npost\nping 3\n"),
            "Error (unknown command): hint\nThinking output (pv lines) is on\npong 3\n");
  // GNOME Chess: st, force, a move and go play one move within the budget st set.
  const TurnCount gnome = CountTurns("random\nsd 2\nforce\ne2e4\ngo\n");
  EXPECT_EQ(gnome.moves, 1);
  EXPECT_EQ(gnome.maxDepth, 2);
  // Knights: the human's first move is answered at once, as after new.
  EXPECT_EQ(CountTurns("sd 1\nlevel 0 0 1\ne2e4\n").moves, 1);
}

TEST(BeforeNew, EditSetsTheGameUpFirst) {
  const std::string replies = RepliesTo("", "edit\n#\nKe1\nc\nKe8\n.\n");
  EXPECT_TRUE(Contains(replies, "No torvane.ini file found")) << replies;
  EXPECT_TRUE(Contains(replies, "Initializing transposition table"));
  EXPECT_FALSE(Contains(replies, "Error"));
}

TEST(BeforeNew, AnEditWithoutKingsLeavesNoGameToPlay) {
  const std::string replies =
      RepliesTo("new\nforce\nedit\n#\nPe2\n.\n", "e2e4\ngo\nundo\nping 3\n");
  EXPECT_EQ(replies,
            "Error (no playable position): e2e4\nError (no playable position): go\n"
            "Error (no playable position): undo\npong 3\n");
  // A later edit needs no new: the settings file is not read again.
  const std::string again = RepliesTo("new\nforce\nedit\n#\n.\n", "edit\nKe1\nc\nKe8\n.\n");
  EXPECT_FALSE(Contains(again, "torvane.ini")) << again;
  EXPECT_TRUE(Contains(again, "Initializing transposition table")) << again;
}

TEST(LongLines, TheRestOfALongLineIsDropped) {
  // 300 characters: the "ping 77" lies beyond the 255 that are read.
  const std::string line = "name " + std::string(280, 'A') + " ping 77\n";
  const std::string replies = RepliesTo("", line + "ping 78\n");
  EXPECT_EQ(replies, "opponent's name is " + std::string(250, 'A') + "\npong 78\n");
}

// Moves reach the board: texts of the moves taken back name what was played.
TEST(TypedMoves, PromotionLetterChoosesThePiece) {
  // White Ke1 and Pe7, black Ka5; after the promotion and a black king move, only a
  // knight on e8 can go to f6 and only a queen on e8 can go to e5.
  const std::string setUp = "new\nforce\nedit\n#\nKe1\nPe7\nc\nKa5\n.\n";
  const std::string knight = RepliesTo(setUp, "e7e8n\na5b6\ne8f6\nundo\n");
  EXPECT_TRUE(Contains(knight, "e8-f6")) << knight;
  const std::string queen = RepliesTo(setUp, "e7e8\na5b6\ne8e5\nundo\n");
  EXPECT_TRUE(Contains(queen, "e8-e5")) << queen;
  // A knight cannot go to e5: the move taken back is black's.
  const std::string notQueen = RepliesTo(setUp, "e7e8n\na5b6\ne8e5\nundo\n");
  EXPECT_TRUE(Contains(notQueen, "a5-b6")) << notQueen;
}

TEST(TypedMoves, GameMovesStopAtTheLongestGame) {
  // Knights out and back: 4 plies a round, kMaxGamePly plies in all.
  std::string script = "xboard\nnew\nforce\n";
  for (int ply = 0; ply < kMaxGamePly; ply += 4) script += "g1f3\ng8f6\nf3g1\nf6g8\n";
  script += "ping 1\ng1f3\nping 2\nf3g1\ng1f3\nping 3\ngo\nping 4\nquit\n";
  const EngineRun run = RunEngine(script);
  EXPECT_EQ(run.exitCode, 0);
  const size_t start = run.output.find("pong 1\n");
  ASSERT_NE(start, std::string::npos) << run.output.substr(0, 2000);
  EXPECT_EQ(run.output.substr(start),
            "pong 1\nError (game too long): g1f3\npong 2\nIllegal move: f3g1\n"
            "Error (game too long): g1f3\npong 3\n"
            "Error (game too long): 6000 plies\npong 4\n\ntorvane terminating!\n");
}

// No line, however malformed, crashes the engine or stops the next valid command.
TEST(MalformedInput, EveryLineLeavesAWorkingEngine) {
  const std::vector<std::string> lines = {" ",
                                          "\t\t",
                                          "sd",
                                          "sd abc",
                                          "sd 99999999999999999999",
                                          "sd -99999999999",
                                          "level",
                                          "level a b c",
                                          "level 99999999999 99999999999 99999999999",
                                          "time",
                                          "time -",
                                          "time 99999999999999",
                                          "st",
                                          "st 99999999999999999999",
                                          "st -99999999999",
                                          "undo",
                                          "undo 99999999999999999999",
                                          "undo -5",
                                          "ping",
                                          "ping 99999999999999999999",
                                          "name",
                                          "variant",
                                          "ics",
                                          "told",
                                          "protover",
                                          "\x01\x02\xff\xfe",
                                          "e2e4e2e4e2e4e2e4e2e4e2e4",
                                          "a",
                                          "#",
                                          "-",
                                          "--------",
                                          "e7e8n",
                                          "e2-",
                                          "?",
                                          "exit",
                                          ".",
                                          "usermove",
                                          "edit",
                                          "Ke1",
                                          ".",
                                          "remove",
                                          std::string(1000, 'e'),
                                          std::string(600, ' ') + "ping 1",
                                          "new",
                                          "force",
                                          "e2e4",
                                          "e7e5",
                                          "undo 99",
                                          "a2a3",
                                          "black",
                                          "white",
                                          "result *",
                                          "force"};
  std::string script = "new\nforce\n";
  for (const std::string& line : lines) script += line + "\n";
  script += "xboard\nping 5\nquit\n";
  const EngineRun run = RunEngine(script);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Contains(run.output, "pong 5\n\ntorvane terminating!\n"));
}

// ---------------------------------------------------------------------------
// In-process: commands on the engine's globals.

// Sends one input line through the dispatch, as ReadCommand does.
void Send(const std::string& line) {
  snprintf(input.inputLine, sizeof input.inputLine, "%s\n", line.c_str());
  input.commandWord[0] = '\0';
  sscanf(input.inputLine, "%255s", input.commandWord);
  DispatchCommand();
}

std::string SendCaptured(const std::string& line) {
  fflush(stdout);
  testing::internal::CaptureStdout();
  Send(line);
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

void ResetTestState() {
  FixHashSeed(4242);
  ResetFrontEnd();
  settings.swapColourCommands = 0;
  settings.memoryCommandAllowed = 1;
  settings.hashBits = kDefaultHashBits;
  limits.depthLimit = 80;
}

class CommandState : public testing::Test {
 protected:
  void SetUp() override {
    ResetTestState();
    SendCaptured("new");
  }
};

TEST_F(CommandState, NewSetsUpTheGame) {
  EXPECT_TRUE(play.gameReady);
  EXPECT_EQ(position.sideToMove, kWhite);
  EXPECT_EQ(play.engineSide, kBlack);
  EXPECT_EQ(play.forceMode, 0);
  EXPECT_EQ(play.moveCount, 0);
  EXPECT_EQ(limits.depthLimit, 80);
  EXPECT_EQ(turnBudget.timeBudget, 0);
  EXPECT_EQ(moveInput.ignoreEmptyMove, 1);
  EXPECT_EQ(history.castlingRights[history.ply], kAllCastling);
  EXPECT_EQ(position.board[Sq("e1")], kKing | kWhite);
  char why[160];
  EXPECT_TRUE(PositionIsConsistent(why, sizeof why)) << why;
  // Two games in one process start alike.
  Send("sd 5");
  SendCaptured("new");
  EXPECT_EQ(limits.depthLimit, 80);
  EXPECT_EQ(turnBudget.timeBudget, 0);
  EXPECT_TRUE(PositionIsConsistent(why, sizeof why)) << why;
}

struct StateCase {
  const char* name;
  std::vector<std::string> lines;
  std::function<void()> before;
  int engineSide, forceMode, moveCount, sideToMove;
};

TEST_F(CommandState, ColoursModesAndCounts) {
  const auto none = [] {};
  const StateCase cases[] = {
      {"force", {"force"}, none, kBlack, 1, 0, kWhite},
      {"white", {"white"}, none, kBlack, 0, 0, kWhite},
      {"black counts a move", {"force", "black"}, none, kWhite, 1, 1, kWhite},
      {"white with bookthinker",
       {"white"},
       [] { settings.swapColourCommands = 1; },
       kWhite,
       0,
       0,
       kWhite},
      {"black with bookthinker",
       {"black"},
       [] { settings.swapColourCommands = 1; },
       kBlack,
       0,
       1,
       kWhite},
      {"result keeps force mode off", {"black", "result 1-0"}, none, kBlack, 0, 1, kWhite},
      {"result keeps force mode on", {"force", "black", "result"}, none, kBlack, 1, 1, kWhite},
      {"go plays the side to move", {"force", "go"}, none, kWhite, 0, 1, kWhite},
      {"go after two plies", {"force", "e2e4", "e7e5", "go"}, none, kWhite, 0, 2, kWhite},
      {"a2a3 in force mode is white's first move",
       {"force", "a2a3", "go"},
       none,
       kBlack,
       0,
       1,
       kBlack},
      {"a2a3 outside force mode is white's first move", {"a2a3"}, none, kBlack, 0, 1, kBlack},
      {"after a2a3 and a reply go plays white",
       {"force", "a2a3", "e7e5", "go"},
       none,
       kWhite,
       0,
       2,
       kWhite},
      {"a2a3 after a counted move is a move",
       {"force", "black", "a2a3"},
       none,
       kWhite,
       1,
       2,
       kBlack},
      {"analyze", {"force", "analyze"}, none, kWhite, 0, 0, kWhite},
      {"analyze after a2a3", {"force", "a2a3", "analyze"}, none, kBlack, 0, 1, kBlack},
      {"? before any search does nothing", {"?"}, none, kBlack, 0, 0, kWhite},
      {"? after a search stops play",
       {"black", "?"},
       [] { lastSearch.bestMove.from = Sq("e2"); },
       kBlack,
       1,
       1,
       kWhite},
  };
  for (const StateCase& c : cases) {
    ResetTestState();
    SendCaptured("new");
    c.before();
    for (const std::string& line : c.lines) SendCaptured(line);
    EXPECT_EQ(play.engineSide, c.engineSide) << c.name;
    EXPECT_EQ(play.forceMode, c.forceMode) << c.name;
    EXPECT_EQ(play.moveCount, c.moveCount) << c.name;
    EXPECT_EQ(position.sideToMove, c.sideToMove) << c.name;
  }
}

TEST_F(CommandState, AnalyzeModeAndExit) {
  Send("analyze");
  EXPECT_EQ(modes.analyzeMode, 1);
  SendCaptured("new");
  EXPECT_EQ(modes.analyzeMode, 1);  // new does not end it
  Send("exit");
  EXPECT_EQ(modes.analyzeMode, 0);
  // Left in force mode: the engine does not start a game move of its own.
  EXPECT_EQ(play.forceMode, 1);
  EXPECT_EQ(play.engineSide, kBlack);
}

TEST_F(CommandState, ServerModeAndMemory) {
  Send("ics freechess.org");
  EXPECT_EQ(modes.icsMode, 1);
  Send("ics -");
  EXPECT_EQ(modes.icsMode, 0);
  Send("ics");
  EXPECT_EQ(modes.icsMode, 1);

  settings.hashBits = 22;
  Send("memory 64");
  EXPECT_EQ(settings.hashBits, kDefaultHashBits);
  settings.hashBits = 22;
  settings.memoryCommandAllowed = 0;
  Send("memory 64");
  EXPECT_EQ(settings.hashBits, 22);
}

TEST_F(CommandState, PostAndName) {
  Send("nopost");
  EXPECT_EQ(modes.postThinking, 0);
  Send("post");
  EXPECT_EQ(modes.postThinking, 1);
  // The longest name a line can carry.
  EXPECT_EQ(SendCaptured("name " + std::string(300, 'N')),
            "opponent's name is " + std::string(250, 'N') + "\n");
}

// ---------------------------------------------------------------------------
// In-process: the clock and the time budget.

struct ClockCase {
  const char* name;
  int movesLeftBefore;
  std::vector<std::string> lines;
  int budget;
  int depth;
  int movesPerSession, increment, timeLeft;
};

TEST(Clock, CommandsSetBudgetAndDepth) {
  const ClockCase cases[] = {
      {"level then time", 0, {"level 40 5 0", "time 30000"}, 14000, 80, 40, 0, 30000},
      {"increment after a search", -10, {"level 0 2 12", "time 12000"}, 16999, 80, 0, 12, 12000},
      {"st", 0, {"st 10"}, 10000, 80, 40, 0, 0},
      {"time under st only reads the clock", 0, {"st 10", "time 30000"}, 10000, 80, 40, 0, 30000},
      {"level ends st", 0, {"st 10", "level 40 5 0", "time 30000"}, 14000, 80, 40, 0, 30000},
      {"sd ends st", 0, {"st 10", "sd 6", "time 30000"}, 14000, 6, 40, 0, 30000},
      {"short clock gives a negative budget", 0, {"time 1000"}, -500, 80, 40, 0, 1000},
      {"sd", 0, {"sd 6"}, kDepthOnlyBudget, 6, 40, 0, 0},
      {"sd 300 keeps eight bits", 0, {"sd 300"}, kDepthOnlyBudget, 44, 40, 0, 0},
      {"sd 96", 0, {"sd 96"}, kDepthOnlyBudget, 96, 40, 0, 0},
      {"sd 97 is clamped", 0, {"sd 97"}, kDepthOnlyBudget, 96, 40, 0, 0},
      {"sd 0 is clamped", 0, {"sd 0"}, kDepthOnlyBudget, 1, 40, 0, 0},
      {"sd 200 is negative in eight bits, clamped", 0, {"sd 200"}, kDepthOnlyBudget, 1, 40, 0, 0},
      {"sd -3 is clamped", 0, {"sd -3"}, kDepthOnlyBudget, 1, 40, 0, 0},
      {"time after sd sets the budget again", 0, {"sd 6", "time 30000"}, 14000, 6, 40, 0, 30000},
      {"level alone", 0, {"level 30 5 2", "level"}, 0, 80, 30, 2, 5},
      {"minutes:seconds keeps the increment",
       0,
       {"level 40 5 3", "level 30 0:30 7"},
       0,
       80,
       30,
       3,
       0},
      {"st alone keeps the budget", 0, {"st 10", "st", "st"}, 10000, 80, 40, 0, 0},
      {"time alone keeps the budget", 0, {"st 7", "time", "time x"}, 7000, 80, 40, 0, 0},
      {"sd alone keeps depth and budget", 0, {"sd 6", "st 3", "sd"}, 3000, 6, 40, 0, 0},
      {"numbers on a line that starts with blanks are not read", 0, {" st 10"}, 0, 80, 40, 0, 0},
      {"st overflow", 0, {"st 3000000"}, INT_MAX, 80, 40, 0, 0},
      {"st huge", 0, {"st 99999999999999999999"}, INT_MAX, 80, 40, 0, 0},
      {"st negative overflow", 0, {"st -3000000"}, INT_MIN, 80, 40, 0, 0},
      {"time with a huge increment",
       0,
       {"level 40 0 2147483647", "time 2147483647"},
       INT_MAX,
       80,
       40,
       INT_MAX,
       INT_MAX},
      {"time with a huge negative increment",
       0,
       {"level 40 0 -2147483648", "time -2147483648"},
       INT_MIN,
       80,
       40,
       INT_MIN,
       INT_MIN},
      {"moves per session are bounded",
       0,
       {"level 2147483647 1 0"},
       0,
       80,
       kMaxMovesPerSession,
       0,
       1},
  };
  for (const ClockCase& c : cases) {
    ResetTestState();
    timeControl.movesLeft = c.movesLeftBefore;
    testing::internal::CaptureStdout();
    for (const std::string& line : c.lines) Send(line);
    fflush(stdout);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(turnBudget.timeBudget, c.budget) << c.name;
    EXPECT_EQ(limits.depthLimit, c.depth) << c.name;
    EXPECT_EQ(timeControl.movesPerSession, c.movesPerSession) << c.name;
    EXPECT_EQ(timeControl.increment, c.increment) << c.name;
    EXPECT_EQ(timeControl.timeLeft, c.timeLeft) << c.name;
  }
}

TEST(Clock, GoTurnsPliesIntoTheMoveNumber) {
  struct Case {
    int count, budgetBefore;
    int moveCount, movesLeft, budget;
  };
  // Seven plies in force mode: 37 moves left, budget grows by 3, move number 4.
  const Case cases[] = {{7, 1000, 4, 37, 1003},
                        {0, 1000, 1, 0, 1000},
                        {-1, 1000, 0, 0, 1000},
                        {2, INT_MAX, 2, 39, INT_MAX},
                        {100, INT_MIN, 51, -10, INT_MIN}};
  for (const Case& c : cases) {
    ResetTestState();
    turnBudget.timeBudget = c.budgetBefore;
    GoClock(c.count);
    EXPECT_EQ(play.moveCount, c.moveCount) << c.count;
    EXPECT_EQ(timeControl.movesLeft, c.movesLeft) << c.count;
    EXPECT_EQ(turnBudget.timeBudget, c.budget) << c.count;
  }
}

TEST(Clock, GoCommandAddsItsTerm) {
  ResetTestState();
  SendCaptured("new");
  Send("force");
  for (int i = 0; i < 7; i++) Send("black");  // seven counted moves, side unchanged
  Send("st 2");
  Send("go");
  EXPECT_EQ(play.moveCount, 4);
  EXPECT_EQ(timeControl.movesLeft, 37);
  EXPECT_EQ(turnBudget.timeBudget, 2003);
}

// level's base is minutes, not a clock reading: after time 30000 (five minutes) the
// hard limit stays at half of those five minutes whatever level says next.
TEST(Clock, HardLimitComesOnlyFromTheClockReading) {
  ResetTestState();
  for (const char* script :
       {"time 30000\nlevel 40 5 0\nsd 6\n", "level 40 5 0\ntime 30000\nsd 6\n"}) {
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) SendCaptured(line);
    StartTurnClock();
    const int now = ProcessClock();
    EXPECT_GE(limits.hardDeadline, now + 149000) << script;
    EXPECT_LE(limits.hardDeadline, now + 150000) << script;
  }
}

// Under st the search stops for good before the time a move is up, also when the GUI
// sends its time command before each move (xboard does, with the st time as the clock).
TEST(Clock, StTimeBoundsTheHardStop) {
  for (const char* script : {"st 3\n", "st 3\ntime 300\notim 300\n", "st 1\ntime 100\n"}) {
    ResetTestState();
    std::istringstream lines(script);
    int seconds = 0;
    for (std::string line; std::getline(lines, line);) {
      SendCaptured(line);
      if (line.rfind("st ", 0) == 0) seconds = std::stoi(line.substr(3));
    }
    const int before = ProcessClock();
    StartTurnClock();
    const int after = ProcessClock();
    EXPECT_GE(limits.searchDeadline, before + seconds * 1000) << script;
    EXPECT_LE(limits.hardDeadline, after + seconds * 1000 - kReplyMargin) << script;
    EXPECT_GE(limits.hardDeadline, before + seconds * 1000 - kReplyMargin) << script;
  }
}

TEST(Clock, TurnDeadlineAndDepthGuard) {
  ResetTestState();
  Send("time 1000000");  // whatever earlier tests told the clock, it is no limit here
  turnBudget.timeBudget = 5000;
  StartTurnClock();
  const int now = ProcessClock();
  EXPECT_GE(limits.searchDeadline, now + 4000);
  EXPECT_LE(limits.searchDeadline, now + 5000);

  // The hard stop: three budgets, at most half the clock once a time command gave it,
  // never less than the least search time.
  EXPECT_GE(limits.hardDeadline, now + 14000);
  EXPECT_LE(limits.hardDeadline, now + 15000);
  Send("time 2000");  // 20 s left: budget 0, the hard stop at the least search time
  StartTurnClock();
  EXPECT_LE(limits.hardDeadline, ProcessClock() + kLeastSearchTime);
  turnBudget.timeBudget = 9000;  // an increment larger than the clock: half the 20 s left
  StartTurnClock();
  EXPECT_LE(limits.hardDeadline, ProcessClock() + 10000);
  EXPECT_GE(limits.hardDeadline, ProcessClock() + 9000);

  turnBudget.timeBudget = INT_MAX;
  StartTurnClock();
  EXPECT_EQ(limits.searchDeadline, INT_MAX);

  turnBudget.timeBudget = INT_MIN;
  StartTurnClock();
  EXPECT_LT(limits.searchDeadline, ProcessClock());

  for (const int depth : {0, -56, 97, 127}) {
    limits.depthLimit = static_cast<int8_t>(depth);
    StartTurnClock();
    EXPECT_GE(limits.depthLimit, 1) << depth;
    EXPECT_LE(limits.depthLimit, 96) << depth;
  }
}

TEST(Clock, ProcessAndWallClocksAdvance) {
  const int process = ProcessClock();
  const double wall = WallClock();
  EXPECT_GE(process, 0);
  EXPECT_NEAR(wall, static_cast<double>(time(nullptr)), 2.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_GE(ProcessClock() - process, 30);
  EXPECT_GE(WallClock() - wall, 0.029);
}

// ---------------------------------------------------------------------------
// In-process: move input on positions from FEN.

class MoveInput : public testing::Test {
 protected:
  void SetUp() override { ResetTestState(); }

  // The position, with the engine playing the other side.
  void Position(const char* fen, int force) {
    char error[128] = "";
    ASSERT_TRUE(SetupFromFen(fen, error, sizeof error)) << error;
    ResetPlay();
    ResetMoveInput();
    ResetLastSearch();
    play.gameSetUp = play.gameReady = true;
    play.forceMode = force;
    play.engineSide = static_cast<uint8_t>(1 - position.sideToMove);
  }

  static MoveWordResult Type(const char* word) {
    char buffer[kLineSize];
    snprintf(buffer, sizeof buffer, "%s", word);
    return ParseUserMove(buffer);
  }
};

struct MoveCase {
  const char* name;
  const char* fen;
  int force;
  const char* word;
  const char* from;  // nullptr: no move is played
  const char* to;
  Piece arrives;  // the piece on `to` afterwards
};

TEST_F(MoveInput, WordsPlayTheMovesTheyName) {
  const char* const promotion = "k7/4P3/8/8/8/8/8/4K3 w - - 0 1";
  const char* const castling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const char* const castlingBlack = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
  const Piece wq = kQueen | kWhite, wn = kKnight | kWhite, wr = kRook | kWhite,
              wb = kBishop | kWhite;
  const MoveCase cases[] = {
      {"pawn push", kStartFen, 0, "e2e4", "e2", "e4", kPawn | kWhite},
      {"the same word for black", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0,
       "e2e4", nullptr, nullptr, 0},
      {"dashed word taken as written", kStartFen, 0, "e2-e4", "e2", "e4", kPawn | kWhite},
      {"force mode: coordinates", kStartFen, 1, "e2e4", "e2", "e4", kPawn | kWhite},
      {"force mode: a dashed word matches nothing", kStartFen, 1, "e2-e4", nullptr, nullptr, 0},
      {"capture typed without separator", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", 0, "e4d5", "e4",
       "d5", kPawn | kWhite},
      {"no such move", kStartFen, 0, "h2h5", nullptr, nullptr, 0},
      {"knight with its letter", kStartFen, 0, "Ng1f3", "g1", "f3", wn},
      {"knight with its letter in force mode", kStartFen, 1, "Ng1f3", "g1", "f3", wn},
      {"letter of another piece", kStartFen, 0, "Bg1f3", nullptr, nullptr, 0},
      {"letter without a legal move", kStartFen, 0, "Nb1d2", nullptr, nullptr, 0},
      {"short algebraic", kStartFen, 0, "Nf3", nullptr, nullptr, 0},
      {"capital squares", kStartFen, 0, "E2E4", nullptr, nullptr, 0},
      {"a lone letter", kStartFen, 0, "e", nullptr, nullptr, 0},
      {"promotion to a knight", promotion, 0, "e7e8n", "e7", "e8", wn},
      {"promotion to a knight, capital", promotion, 0, "e7e8N", "e7", "e8", wn},
      {"promotion to a rook", promotion, 0, "e7e8r", "e7", "e8", wr},
      {"promotion to a rook, capital", promotion, 0, "e7e8R", "e7", "e8", wr},
      {"promotion to a bishop", promotion, 0, "e7e8b", "e7", "e8", wb},
      {"promotion to a bishop, capital", promotion, 0, "e7e8B", "e7", "e8", wb},
      {"promotion to a queen", promotion, 0, "e7e8q", "e7", "e8", wq},
      {"promotion to a queen, capital", promotion, 0, "e7e8Q", "e7", "e8", wq},
      {"promotion without a letter", promotion, 0, "e7e8", "e7", "e8", wq},
      {"promotion in force mode", promotion, 1, "e7e8n", "e7", "e8", wn},
      {"dashed promotion", promotion, 0, "e7-e8n", "e7", "e8", wn},
      {"dashed promotion without a letter", promotion, 0, "e7-e8", "e7", "e8", wq},
      {"capturing promotion", "k2r4/4P3/8/8/8/8/8/4K3 w - - 0 1", 0, "e7d8r", "e7", "d8", wr},
      {"black promotion", "4k3/8/8/8/8/8/3p4/K7 b - - 0 1", 0, "d2d1n", "d2", "d1",
       kKnight | kBlack},
      {"white short castling", castling, 0, "e1g1", "e1", "g1", kKing | kWhite},
      {"white long castling", castling, 0, "e1c1", "e1", "c1", kKing | kWhite},
      {"black short castling", castlingBlack, 0, "e8g8", "e8", "g8", kKing | kBlack},
      {"black long castling", castlingBlack, 0, "e8c8", "e8", "c8", kKing | kBlack},
      {"castling in force mode", castling, 1, "e1g1", "e1", "g1", kKing | kWhite},
      {"long castling in force mode", castlingBlack, 1, "e8c8", "e8", "c8", kKing | kBlack},
      // With short castling blocked, e1g1 names no move: it must not play long castling.
      {"e1g1 when only long castling is legal", "r3k2r/8/8/8/8/8/8/R3KB1R w KQkq - 0 1", 0, "e1g1",
       nullptr, nullptr, 0},
  };
  for (const MoveCase& c : cases) {
    Position(c.fen, c.force);
    const uint16_t ply = history.ply;
    const uint8_t side = position.sideToMove;
    Type(c.word);
    if (c.from == nullptr) {
      EXPECT_EQ(history.ply, ply) << c.name;
      EXPECT_EQ(position.sideToMove, side) << c.name;
      EXPECT_EQ(play.moveCount, 0) << c.name;
      continue;
    }
    ASSERT_EQ(history.ply, ply + 1) << c.name;
    EXPECT_EQ(history.historyMove[ply].from, Sq(c.from)) << c.name;
    EXPECT_EQ(history.historyMove[ply].to, Sq(c.to)) << c.name;
    EXPECT_EQ(position.board[Sq(c.to)], c.arrives) << c.name;
    EXPECT_EQ(position.sideToMove, 1 - side) << c.name;
    EXPECT_EQ(play.moveCount, 1) << c.name;
    // The letters are back after every word.
    EXPECT_EQ(textLetters.pieceLetters[kKnight | kWhite], 'N') << c.name;
    char why[160];
    EXPECT_TRUE(PositionIsConsistent(why, sizeof why)) << c.name << ": " << why;
  }
}

TEST_F(MoveInput, AShortWordPlaysTheFirstMoveItBegins) {
  Position(kStartFen, 0);
  Type("e2");
  ASSERT_EQ(history.ply, 1);
  EXPECT_EQ(history.historyMove[0].from, Sq("e2"));
}

TEST_F(MoveInput, CastlingRightsRaiseTheScore) {
  struct Case {
    const char* name;
    const char* fen;
    int force;
    const char* word;
    int raise;
  };
  const Case cases[] = {
      {"both rights, any word", kStartFen, 0, "h2h5", 80},
      {"both rights, a legal move", kStartFen, 0, "e2e4", 80},
      {"rewritten as 0-0 after the first right", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0, "e1g1",
       40},
      {"black, long castling", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 0, "e8c8", 80},
      {"one right", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", 0, "h1h2", 40},
      {"no rights", "4k3/8/8/8/8/8/8/4K2R w - - 0 1", 0, "h1h2", 0},
      {"a dashed word", kStartFen, 0, "e2-e4", 0},
      {"force mode", kStartFen, 1, "e2e4", 0},
  };
  for (const Case& c : cases) {
    Position(c.fen, c.force);
    EXPECT_EQ(Type(c.word).scoreBonus, c.raise) << c.name;
  }
  // The move rule adds it to the last score, 16-bit, wrapping with the score, whether or
  // not the word named a move.
  Position(kStartFen, 0);
  lastSearch.lastScore = 32760;
  EXPECT_EQ(SendCaptured("h2h5"), "Illegal move: h2h5\n");
  EXPECT_EQ(lastSearch.lastScore, static_cast<int16_t>(32760 + 80));
}

TEST_F(MoveInput, CastlingWordsSetTheirTextFlags) {
  Position("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0);
  Type("e1g1");
  EXPECT_EQ(moveInput.whiteCastlingTextUsed, 1);
  EXPECT_EQ(moveInput.blackCastlingTextUsed, 0);
  play.engineSide = kWhite;  // the typed moves are always the opponent's
  Type("e8c8");
  EXPECT_EQ(moveInput.blackCastlingTextUsed, 1);
  EXPECT_EQ(position.board[Sq("c8")], kKing | kBlack);
  EXPECT_EQ(position.board[Sq("d8")], kRook | kBlack);
  EXPECT_EQ(position.board[Sq("f1")], kRook | kWhite);
}

TEST_F(MoveInput, EmptyWords) {
  // Outside force mode the first empty word after new is ignored, the next one stops play.
  Position(kStartFen, 0);
  fflush(stdout);
  testing::internal::CaptureStdout();
  Type("");
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(moveInput.ignoreEmptyMove, 0);
  EXPECT_EQ(play.forceMode, 0);
  testing::internal::CaptureStdout();
  Type("");
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: (move required)\n");
  EXPECT_EQ(play.forceMode, 1);
  EXPECT_EQ(play.engineSide, kBlack);
  EXPECT_EQ(searchRun.stopSearch, 1);
  EXPECT_EQ(history.ply, 0);
  // In force mode an empty word names no move (it would be a prefix of all of them).
  Position(kStartFen, 1);
  Type("");
  EXPECT_EQ(history.ply, 0);
  EXPECT_EQ(moveInput.ignoreEmptyMove, 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-up positions, and moves that name nothing on the board.

TEST(SetBoard, TakesTheFenWithItsSideRightsAndEnPassantSquare) {
  struct Case {
    const char* name;
    const char* fen;
    const char* lines;    // sent after the setboard, in force mode
    const char* replies;  // what they answer
  };
  const Case cases[] = {
      {"castling rights carried", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1\ne8c8\n", ""},
      {"no castling rights", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "e1g1\n", "Illegal move: e1g1\n"},
      {"the en-passant square", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4e3\n", ""},
      {"no en-passant square", "4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1", "d4e3\n",
       "Illegal move: d4e3\n"},
      {"black to move", kStartFen, "e7e5\n", "Illegal move: e7e5\n"},
  };
  for (const Case& c : cases) {
    const std::string replies =
        RepliesTo("new\nforce\n", std::string("setboard ") + c.fen + "\nping 1\n" + c.lines);
    const size_t pong = replies.find("pong 1\n");
    ASSERT_NE(pong, std::string::npos) << c.name << replies;
    EXPECT_FALSE(Contains(replies.substr(0, pong), "Error")) << c.name << replies;
    EXPECT_EQ(replies.substr(pong + 7), c.replies) << c.name;
  }
  // The engine then plays the side the FEN gives.
  const TurnCount black = CountTurns(
      "new\nforce\nsetboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\nsd "
      "1\ngo\n");
  ASSERT_EQ(black.moves, 1);
  EXPECT_TRUE(black.moveTexts[0][1] == '7' || black.moveTexts[0][1] == '8') << black.moveTexts[0];
}

TEST(SetBoard, ABadFenLeavesTheGameAsItWas) {
  const char* const bad[] = {
      "8/8/8/8/8/8/8/8 w - - 0 1",                                 // no kings (PyChess sends it)
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",  // no side to move
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",           // seven ranks
      "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1",                           // black in check, white to move
      "",
      "garbage",
  };
  for (const char* fen : bad) {
    // After 1. e4 in force mode: the refusal, then the game goes on from 1. e4.
    const std::string replies =
        RepliesTo("new\nforce\ne2e4\n", std::string("setboard ") + fen + "\nundo\n");
    const std::string refusal = "tellusererror Illegal position (";
    EXPECT_EQ(replies.rfind(refusal, 0), 0u) << fen << replies;
    EXPECT_TRUE(Contains(replies, std::string("): ") + fen + "\n")) << "the FEN is quoted";
    EXPECT_TRUE(Contains(replies, "\nUndoing move 1. e2-e4 \n")) << fen << replies;
    EXPECT_FALSE(Contains(replies, "Initializing transposition table")) << fen;
  }
}

// A move word that names no legal move leaves the position exactly as it was, also when
// it is a2a3, which xboard sends at the start of a game, in a set-up position with no
// pawn on a2; a refused edit line does not change that.
TEST(TypedMoves, A2a3WithoutAPawnOnA2IsRefused) {
  for (const char* edit : {"#\nKe1\nc\nKe8\nRa1\n.\n", "#\nKe1\nc\nKe1\nKe8\nRa1\n.\n"}) {
    const TurnCount count =
        CountTurns(std::string("new\nforce\nedit\n") + edit + "a2a3\nsd 2\ngo\n");
    ASSERT_EQ(count.moves, 1) << edit;
    // White is in check from the rook on a1: only a king move answers it.
    EXPECT_EQ(count.moveTexts[0].substr(0, 2), "e1") << edit;
    EXPECT_TRUE(Contains(RepliesTo(std::string("new\nforce\nedit\n") + edit, "a2a3\n"),
                         "Illegal move: a2a3\n"))
        << edit;
  }
}

// Analysis on the engine's own time: lines that deepen, no move announced, each command
// carried out as it arrives and the analysis going on from the position it leaves.
TEST(Analysis, DeepensAndFollowsTheCommands) {
  const std::vector<TimedLine> session = {
      {0.0, "xboard"}, {0.0, "post"}, {0.0, "analyze"}, {1.2, "e2e4"},
      {2.4, "."},      {3.0, "undo"}, {4.2, "exit"},    {4.3, "quit"},
  };
  const EngineRun run = ReplayToEngine(session, 2.0);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(Contains(run.output, "\nmove ")) << run.output;
  EXPECT_TRUE(Contains(run.output, "\ntorvane terminating!\n"));
  // Three analyses (start, after e2e4, after undo): "." does not start a fourth. Each
  // goes past depth 4, and the one after e2e4 gives black's moves.
  struct Analysis {
    int deepest = 0;
    std::string firstMove;
  };
  std::vector<Analysis> analyses;
  const std::regex thinking(R"(^ ?(\d+) -?\d+ \d+ \d+ ([a-h][1-8])\S*)");
  int lastDepth = 0;
  for (const std::string& line : Lines(run.output)) {
    std::smatch match;
    if (!std::regex_search(line, match, thinking)) continue;
    const int depth = std::stoi(match[1]);
    // A new leader at depth 1 adds a line of the same depth; an analysis starts at 1 again.
    if (depth == 1 && lastDepth != 1) analyses.push_back({});
    lastDepth = depth;
    if (analyses.empty()) continue;
    analyses.back().deepest = std::max(analyses.back().deepest, depth);
    analyses.back().firstMove = match[2];
  }
  ASSERT_EQ(analyses.size(), 3u) << run.output;
  for (const Analysis& analysis : analyses) EXPECT_GE(analysis.deepest, 5);
  EXPECT_TRUE(analyses[1].firstMove[1] == '7' || analyses[1].firstMove[1] == '8');
  EXPECT_TRUE(analyses[2].firstMove[1] == '1' || analyses[2].firstMove[1] == '2');
}

// Pipes and streams in memory as POSIX makes them.
#ifndef _WIN32
// A "." is told apart by the bytes of its own line: a shorter line read ahead before it
// (here "go", whose newline stands where the "." line's end would be read past) leaves
// bytes in the buffer that must not make the "." a command that stops the analysis.
TEST(Analysis, StatusRequestAfterAShortLineLetsTheAnalysisGoOn) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  FILE* reader = fdopen(ends[0], "r");
  ASSERT_NE(reader, nullptr);
  setvbuf(reader, nullptr, _IONBF, 0);
  ResetInput();
  input.inputStream = reader;
  const auto write = [&](const char* text) {
    ASSERT_EQ(::write(ends[1], text, strlen(text)), static_cast<ssize_t>(strlen(text)));
  };
  write("go\n");
  EXPECT_TRUE(AnalysisInterrupted());
  char line[kLineSize];
  ASSERT_TRUE(ReadInputLine(line));
  EXPECT_STREQ(line, "go\n");
  write(".\n");
  EXPECT_FALSE(AnalysisInterrupted());
  write(". \t\n");
  EXPECT_FALSE(AnalysisInterrupted());
  write(".x\n");
  EXPECT_TRUE(AnalysisInterrupted());
  ASSERT_TRUE(ReadInputLine(line));
  EXPECT_STREQ(line, ".x\n");
  ResetInput();
  fclose(reader);
  close(ends[1]);
}
// The end of the input stops an analysis, for a stream in memory (the tests' and the
// fuzzer's input) as for a pipe: otherwise an analysis begun on the last line would search
// with no deadline and nothing to stop it.
TEST(Analysis, EndOfAStreamInMemoryStopsIt) {
  char text[] = "analyze\n";
  FILE* stream = fmemopen(text, strlen(text), "r");
  ASSERT_NE(stream, nullptr);
  ResetInput();
  input.inputStream = stream;
  char line[kLineSize];
  ASSERT_TRUE(ReadInputLine(line));
  EXPECT_FALSE(ReadInputLine(line));  // the end has been met
  EXPECT_TRUE(AnalysisInterrupted());
  ResetInput();
  fclose(stream);
}
#endif
