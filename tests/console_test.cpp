// The engine's standard input and output as a GUI meets them, black-box: replies arrive
// while the engine waits for its next line, and CR LF line ends read like LF. The same
// cases run on Linux and, cross-built, on Windows (under wine).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "blackbox.h"
#include "process.h"

namespace {

// Long enough for a wine process on a busy machine, short enough to fail a hung wait.
constexpr int kReplyTimeoutMs = 20000;

// A GUI writes a command and waits for its reply with the engine's standard input
// still open; a reply left in an output buffer would never come.
TEST(Console, RepliesArriveWhileTheEngineWaitsForInput) {
  struct Exchange {
    const char* what;
    std::string send;
    std::string reply;  // must come before any further input
  };
  const std::vector<Exchange> exchanges = {
      {"the feature list", "xboard\nprotover 2\n", "feature done=1\n"},
      {"a pong", "ping 7\n", "pong 7\n"},
      {"an error for an unknown command", "new\nforce\ne2e4\nfoo!\n",
       "Error (unknown command): foo!\n"},
      {"the engine's move", "new\nsd 2\ngo\n", "\nmove "},
      {"the reply to the opponent's move", "force\nnew\ne2e4\nsd 3\ngo\n", "\nmove "},
  };
  EngineSession engine;
  ASSERT_TRUE(engine.Started());
  for (const Exchange& exchange : exchanges) {
    SCOPED_TRACE(exchange.what);
    engine.Send(exchange.send);
    EXPECT_TRUE(engine.WaitFor(exchange.reply, kReplyTimeoutMs)) << engine.Output();
  }
  engine.Send("quit\n");
  EXPECT_EQ(engine.Finish(kReplyTimeoutMs), 0) << engine.Output();
}

// Searches with standard input a pipe that the GUI keeps open: nothing is waiting on it,
// so each search runs to its own end, and a command sent while one runs without end stops
// it. A check for waiting input that answers yes for an empty pipe cut the first short
// (or left it stalled in a read until the next line came) and hid the second.
TEST(Console, SearchesOnAnOpenPipeEndOnlyWhenTheyShould) {
  struct Exchange {
    std::string send;
    std::string reply;  // must come before any further input
  };
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<Exchange> exchanges;
  };
  const std::vector<Case> cases = {
      {"UCI go depth reaches its depth",
       {},
       {{"uci\nisready\n", "readyok\n"},
        {"position startpos\ngo depth 6\n", "\ninfo depth 6 "},
        {"", "\nbestmove "}}},
      {"UCI go infinite runs until stop",
       {},
       {{"uci\nposition startpos moves e2e4\ngo infinite\n", "\ninfo depth 5 "},
        {"stop\n", "\nbestmove "}}},
      {"xboard analysis goes deeper until the next command",
       {},
       {{"xboard\nprotover 2\nnew\npost\nanalyze\n", "\n 5 "}, {"exit\nping 3\n", "pong 3\n"}}},
      {"the strong mode's move at sd comes from its full depth, and ? cuts a long one short",
       {"-strong"},
       {{"xboard\nprotover 2\nnew\npost\nsd 5\ngo\n", "\n 5 "},
        {"", "\nmove "},
        {"new\nsd 60\nst 1000\ngo\n", "\n 4 "},
        {"?\n", "\nmove "}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineSession engine(c.arguments);
    ASSERT_TRUE(engine.Started());
    for (const Exchange& exchange : c.exchanges) {
      engine.Send(exchange.send);
      EXPECT_TRUE(engine.WaitFor(exchange.reply, kReplyTimeoutMs)) << engine.Output();
    }
    engine.Send("quit\n");
    EXPECT_EQ(engine.Finish(kReplyTimeoutMs), 0) << engine.Output();
  }
}

// The output with the position key that the diagrams show masked: it is drawn from a
// seed taken from the clock.
std::string WithoutKeys(const std::string& output) {
  static const std::regex key(R"(\t\([0-9a-f]+,)");
  return std::regex_replace(output, key, "\t(KEY,");
}

// WinBoard on Windows ends its lines in CR LF; so may a script typed on Windows. Each
// script gives the same output with either line end.
TEST(Console, CrLfLineEndsReadAsLf) {
  // No searches: the position keys, and with them the table's collisions and statistics,
  // are drawn anew in every process.
  const std::vector<std::string> scripts = {
      "xboard\nprotover 2\nnew\nforce\ne2e4\ne7e5\nping 3\nquit\n",
      "new\nforce\ng1f3\nd7d5\nundo\nremove\ng1f3\nfoo!\ne9e5\nquit\n",
      "new\nlevel 40 5 0\ntime 30000\notim 30000\nsd 2\nst 5\nname someone\npost\nquit\n",
      "new\nedit\n#\nKe1\nPe2\nc\nke8\npd7\n.\nping 4\nquit\n",
  };
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script);
    std::string crlf;
    for (char c : script) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const EngineRun lf = RunEngine(script);
    const EngineRun windows = RunEngine(crlf);
    EXPECT_EQ(lf.exitCode, 0);
    EXPECT_EQ(windows.exitCode, 0);
    EXPECT_EQ(WithoutKeys(windows.output), WithoutKeys(lf.output));
  }
}

}  // namespace
