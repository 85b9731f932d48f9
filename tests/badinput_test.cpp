// Bad input of every kind, black-box: whatever a GUI, a chess server or a person at the
// console sends, the engine keeps running, keeps its game, and answers with at most a
// clear line per bad line; the next valid command works.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "blackbox.h"
#include "process.h"

using namespace std::string_literals;

namespace {

// A script is a frame around the bad lines: `before` sets up a game and ends with
// "ping 101", `after` starts with "ping 102" and then makes the engine move. The two
// pongs bracket the engine's reply to the bad lines; the diagram printed after its
// move line shows the position it moved from, which must be the one of the same frame
// run without the bad lines.
struct Frame {
  std::string before, after;
};

// Force mode after 1. e4 e5, white to move; the engine then plays white.
const Frame kForceFrame = {"xboard\nnew\nforce\ne2e4\ne7e5\nsd 1\nping 101\n", "ping 102\ngo\n"};
// A game outside force mode, the engine black, the opponent to move; e2e4 makes the
// engine answer.
const Frame kPlayFrame = {"xboard\nnew\nsd 1\nping 101\n", "ping 102\ne2e4\n"};
// Black to move outside force mode, the engine white, black's short castling blocked by
// its bishop and long castling legal; a8b8 makes the engine answer. White's only move,
// h2-h3, is the engine's first.
const Frame kCastlingFrame = {
    "xboard\nnew\nforce\nedit\n#\nKh1\nPh2\nc\nKe8\nRa8\nRh8\nBf8\nRg7\nPh4\n.\nsd 1\ngo\n"
    "ping 101\n",
    "ping 102\na8b8\n"};
// Inside edit mode, between the white and the black pieces; the reply includes the
// diagram that ends the edit.
const Frame kEditFrame = {"xboard\nnew\nforce\nsd 1\nping 101\nedit\n#\nKe1\nRh1\nPa2\n",
                          "c\nKe8\nPd7\n.\nping 102\ngo\n"};

std::string MaskKey(const std::string& text) {
  // Keys are drawn from the clock.
  return std::regex_replace(text, std::regex("\\t\\([0-9a-f]+,[0-9a-f]+\\)"), "\tKEY");
}

// The state line and diagram printed right after the first move line that follows
// `from`, key masked; empty when there is none.
std::string BoardAfterMoveLine(const std::string& output, size_t from) {
  const size_t move = output.find("\nmove ", from);
  if (move == std::string::npos) return "";
  const size_t state = output.find("TM\t", move);
  const std::string footer = "    A  B  C  D  E  F  G  H\n";
  const size_t end = output.find(footer, state);
  if (state == std::string::npos || end == std::string::npos) return "";
  return MaskKey(output.substr(state - 1, end + footer.size() - (state - 1)));
}

struct Outcome {
  std::string reply;  // what the engine wrote between the two pongs, key masked
  std::string board;  // the position the engine moved from after the bad lines
  int exitCode;
  std::string output;
};

Outcome Observe(const EngineRun& run) {
  const size_t start = run.output.find("pong 101\n");
  const size_t end = run.output.find("pong 102\n");
  Outcome outcome{"<pongs missing>", "", run.exitCode, run.output};
  if (start != std::string::npos && end != std::string::npos && start < end) {
    outcome.reply = MaskKey(run.output.substr(start + 9, end - start - 9));
    outcome.board = BoardAfterMoveLine(run.output, end);
  }
  return outcome;
}

Outcome RunFrame(const Frame& frame, const std::string& lines,
                 const std::string* settings = nullptr) {
  return Observe(RunEngine(frame.before + lines + frame.after, {}, settings, 60));
}

// The frame run with `lines` (usually none), remembered: the reference of many cases.
const Outcome& Reference(const Frame& frame, const std::string& lines = "") {
  static std::map<std::string, Outcome> runs;
  const std::string script = frame.before + lines + frame.after;
  auto found = runs.find(script);
  if (found == runs.end()) found = runs.emplace(script, RunFrame(frame, lines)).first;
  return found->second;
}

struct Case {
  const char* what;
  std::string lines;        // the bad lines
  std::string reply;        // the engine's whole answer to them
  std::string sameAs = "";  // lines that leave the same position (usually none)
};

// Checks every case of a table in `frame`: exit code 0 without time-out, exactly the
// expected reply (the reference's with the case's lines added), and the position before
// the engine's move unchanged.
void CheckCases(const Frame& frame, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome& reference = Reference(frame, c.sameAs);
    ASSERT_FALSE(reference.board.empty()) << reference.output;
    const Outcome bad = RunFrame(frame, c.lines);
    EXPECT_EQ(bad.exitCode, 0) << bad.output;
    // In edit mode the errors come before the diagram that ends the edit.
    std::string reply = reference.reply;
    const size_t diagram = reply.find("TM\t");
    reply.insert(diagram == std::string::npos ? reply.size() : diagram - 1, c.reply);
    EXPECT_EQ(bad.reply, reply);
    EXPECT_EQ(bad.board, reference.board) << bad.output;
  }
}

std::string UnknownCommand(const std::string& word) {
  return "Error (unknown command): " + word + "\n";
}

// The answer to words that name no legal move: one line each, the position unchanged.
std::string Illegal(const std::vector<std::string>& words) {
  std::string reply;
  for (const std::string& word : words) reply += "Illegal move: " + word + "\n";
  return reply;
}

TEST(BadInput, OddLinesAndBytes) {
  const std::string x255(255, 'x');
  CheckCases(kForceFrame,
             {
                 // Lines are cut at 255 characters and the rest up to the newline is dropped:
                 // the tail never becomes a command of its own.
                 {"blanks, then a command past the cut", std::string(255, ' ') + "quit\n", ""},
                 {"a command, then another past the cut",
                  "ping 5" + std::string(300, ' ') + "ping 6\n", "pong 5\n"},
                 {"a word of thousands of characters", std::string(5000, 'x') + "\n",
                  UnknownCommand(x255)},
                 {"exactly 255 characters", x255 + "\nping 7\n", UnknownCommand(x255) + "pong 7\n"},
                 // A NUL byte ends the line as far as the commands can see; the rest of a long
                 // line is still dropped.
                 {"a NUL byte first, a command past the cut",
                  "\0"s + std::string(254, 'x') + "quit\n", ""},
                 {"NUL bytes inside words", "pi\0ng 7\nping\0 8\n"s, UnknownCommand("pi")},
                 {"NUL bytes in the middle of a long line",
                  "ping 9\0"s + std::string(1000, '\0') + "quit\nping 10\n", "pong 9\npong 10\n"},
                 // Bytes above 127 are no move and no command: words of them name no move.
                 {"non-ASCII words", "\xc3\xa9\xff\x80\ne2\xe4\n\xd9\xa3\n",
                  Illegal({"\xc3\xa9\xff\x80", "e2\xe4", "\xd9\xa3"})},
                 {"non-ASCII numbers", "ping \xd9\xa3\nsd \xef\xbc\x95\nundo \xff\n",
                  "Error (undo needs a number of plies): \xff\n"},
                 {"carriage returns", "ping 11\r\n\r\n", "pong 11\n"},
             });
}

TEST(BadInput, HugeAndNegativeNumbers) {
  // The last value of each group is the one that reaches the search.
  const std::string depth = "\ndepth set to ";
  CheckCases(
      kForceFrame,
      {
          {"sd", "sd 99999999999999999999\nsd 2147483648\nsd -2147483649\nsd 0\nsd -5\n",
           depth + "2147483647\n" + depth + "2147483647\n" + depth + "-2147483648\n" + depth +
               "0\n" + depth + "-5\n"},
          {"st", "st 99999999999999999999\nst -2147483649\nst 0\nst -5\nst 2147483648\n", ""},
          {"time",
           "time 99999999999999999999\ntime 2147483648\ntime 0\ntime -5\ntime -2147483649\n", ""},
          {"level, huge",
           "level 99999999999999999999 99999999999999999999 99999999999999999999\n"
           "time 2147483647\n",
           ""},
          {"level, negative", "level -2147483649 -5 -2147483649\ntime -2147483649\n", ""},
          {"level, zero and minutes", "level 0 0 0\nlevel 2147483648 0:99999999999999999999 -5\n",
           ""},
          {"ping",
           "ping 99999999999999999999\nping -5\nping 2147483648\nping -2147483649\nping 0\n",
           "pong 2147483647\npong -5\npong 2147483647\npong -2147483648\npong 0\n"},
          // Counts that cut to 16 bits are 0 or less: nothing is taken back.
          {"undo",
           "undo 99999999999999999999\nundo -5\nundo 2147483648\nundo -2147483649\nundo 0\n", ""},
          {"memory", "memory 99999999999999999999\nmemory -5\nmemory 2147483648\nmemory 0\n", ""},
      });
}

TEST(BadInput, CommandsWithoutArguments) {
  CheckCases(kForceFrame,
             {
                 {"clock, depth, ping and accepted commands",
                  "sd\nst\ntime\nlevel\nping\nmemory\notim\nrating\nresult\nics\n", ""},
                 {"trailing blanks", "sd \nping \nlevel  \nname \n", "opponent's name is \n"},
                 {"name", "name\n", "opponent's name is \n"},
                 {"variant", "variant\n", "unknown variant\n"},
                 {"undo takes back one ply", "undo\ne7e5\n", "Undoing move 1... e7-e5 \n"},
                 {"undo with a word", "undo two\n", "Error (undo needs a number of plies): two\n"},
             });
}

// The command word is found after leading blanks, but the arguments are read only from a
// line that begins with the word: such a line gives its command none.
TEST(BadInput, CommandsOnLinesThatStartWithBlanks) {
  const std::string noFen =
      "tellusererror Illegal position (FEN needs at least the placement "
      "and the side to move): \n";
  CheckCases(kForceFrame, {
                              {"setboard with a FEN after a blank",
                               " setboard 7k/8/8/8/8/8/8/K7 w - - 0 1\n", noFen},
                              {"setboard alone after a tab", "\tsetboard\n", noFen},
                              {"clock and depth after blanks", " sd 5\n  st 3\n\ttime 100\n", ""},
                          });
}

TEST(BadInput, MalformedMovesInForceMode) {
  CheckCases(kForceFrame,
             {
                 {"characters no move has", "e2e9\ni2i4\n0-0\ne7e8x\ne7e8k\ne7e8p\n",
                  UnknownCommand("e2e9") + UnknownCommand("i2i4") + UnknownCommand("0-0") +
                      UnknownCommand("e7e8x") + UnknownCommand("e7e8k") + UnknownCommand("e7e8p")},
                 // The rest name no legal move: each is answered and changes nothing.
                 {"short, long and capital words", "e2\ne\ne2e4e4e4\nE2E4\nD2D4\n",
                  Illegal({"e2", "e", "e2e4e4e4", "E2E4", "D2D4"})},
                 {"dashes and letter castling", "--\nO-O\nO-O-O\ne2-e4\nd2-d4\n",
                  Illegal({"--", "O-O", "O-O-O", "e2-e4", "d2-d4"})},
                 {"illegal moves", "e1g1\ne1c1\ne8g8\nd7d5\ne4e5\nh2h5\n",
                  Illegal({"e1g1", "e1c1", "e8g8", "d7d5", "e4e5", "h2h5"})},
                 {"a word of 250 characters", "e2e4" + std::string(246, 'e') + "\n",
                  Illegal({"e2e4" + std::string(246, 'e')})},
             });
}

TEST(BadInput, MalformedMovesOutsideForceMode) {
  CheckCases(kPlayFrame,
             {
                 {"characters no move has", "e2e9\ni2i4\n0-0\ne7e8x\ne7e8k\ne7e8p\n",
                  UnknownCommand("e2e9") + UnknownCommand("i2i4") + UnknownCommand("0-0") +
                      UnknownCommand("e7e8x") + UnknownCommand("e7e8k") + UnknownCommand("e7e8p")},
                 {"capital and dashed words", "E2E4\n--\nO-O\nO-O-O\ne2-e5\n",
                  Illegal({"E2E4", "--", "O-O", "O-O-O", "e2-e5"})},
                 {"castling words while castling is illegal", "e1g1\ne1c1\ne8g8\ne8c8\n",
                  Illegal({"e1g1", "e1c1", "e8g8", "e8c8"})},
                 {"illegal and black moves", "e2e5\ne7e5\nh2h5\ng1g3\n",
                  Illegal({"e2e5", "e7e5", "h2h5", "g1g3"})},
                 {"a word of 250 characters", "e2e5" + std::string(246, 'e') + "\n",
                  Illegal({"e2e5" + std::string(246, 'e')})},
             });
}

TEST(BadInput, CastlingWordsThatNameNoCastling) {
  CheckCases(kCastlingFrame,
             {
                 {"short castling while only long castling is legal", "e8g8\n", Illegal({"e8g8"})},
                 {"the other side's castling words", "e1g1\ne1c1\n", Illegal({"e1g1", "e1c1"})},
             });
}

TEST(BadInput, CastlingWordsWorkAfterARefusalOrATakeBack) {
  // After 1. e4 e5 2. Nf3 Nc6 3. Bc4 and any black answer by the engine, white can
  // castle short; the engine answers every castling, and the diagram after its last
  // move line shows white castled.
  const std::string opening = "force\ne2e4\ne7e5\ng1f3\nb8c6\nf1c4\nsd 1\ngo\n";
  const std::string castled = "1 | R :N: B :Q:   :R: K :::|\n";
  struct CastlingCase {
    const char* what;
    std::string script;
    int engineMoves;
  };
  for (const CastlingCase& c : std::vector<CastlingCase>{
           {"castling words refused at the start", "xboard\nnew\ne1g1\ne1c1\n" + opening + "e1g1\n",
            2},
           {"castling taken back", "xboard\nnew\n" + opening + "e1g1\nremove\ne1g1\n", 3},
       }) {
    SCOPED_TRACE(c.what);
    const EngineRun run = RunEngine(c.script, {}, nullptr, 60);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    int moves = 0;
    for (size_t at = run.output.find("\nmove "); at != std::string::npos;
         at = run.output.find("\nmove ", at + 1))
      moves++;
    EXPECT_EQ(moves, c.engineMoves) << run.output;
    const size_t lastMove = run.output.rfind("\nmove ");
    ASSERT_NE(lastMove, std::string::npos) << run.output;
    EXPECT_TRUE(Contains(BoardAfterMoveLine(run.output, lastMove), castled)) << run.output;
  }
}

TEST(BadInput, EditLines) {
  std::string sixteen;  // with the frame's three, sixteen white pieces
  for (const char* piece :
       {"Pb2", "Pc2", "Pd2", "Pe2", "Pf2", "Pg2", "Ph2", "Ra1", "Nb1", "Bc1", "Qd1", "Bf1", "Ng1"})
    sixteen += std::string(piece) + "\n";
  CheckCases(
      kEditFrame,
      {
          // Skipped without a message.
          {"empty, short and unknown lines", "\n \nK\nKe\nPa9\nXa1\nKz1\nZ\n#\n", ""},
          {"lower-case pieces", "ke2\npa3\nqd1\n", ""},
          {"an even number of colour changes", "c\nc\nc\nc\ncastle\ncc\n", ""},
          {"non-ASCII and NUL bytes",
           "K\xe9"
           "1\n\xc3\x89"
           "e2\n\0Pb3\nP\0b3\n"s,
           ""},
          {"a piece past the cut of a long line", std::string(300, '#') + "Pb3\n", ""},
          {"a piece past a NUL byte in a long line", "\0"s + std::string(254, '#') + "Pb3\n", ""},
          // Refused with a line; nothing is placed.
          {"an occupied square", "Pa2\nKe1x\n",
           "Error: wrong square in piece 'WPa2'\nError: wrong square in piece 'WKe1'\n"},
          {"a second king", "Kd1\n", "Error: second king in piece 'WKd1'\n"},
          {"a seventeenth piece", sixteen + "Nc3\n", "Error: too many pieces in piece 'WNc3'\n",
           sixteen},
      });
}

TEST(BadInput, EndOfInputInEditMode) {
  // The edit ends as "." would end it; the process then ends in order.
  struct EndCase {
    const char* what;
    std::string cut, whole;
  };
  const std::string start = "xboard\nnew\nforce\nedit\n#\nKe1\nc\n";
  for (const EndCase& c : std::vector<EndCase>{
           {"after a piece line", start + "Ke8\n", start + "Ke8\n.\n"},
           {"inside a piece line", start + "Ke8", start + "Ke8\n.\n"},
           {"right after edit", "xboard\nnew\nforce\nedit\n", "xboard\nnew\nforce\nedit\n.\n"},
       }) {
    SCOPED_TRACE(c.what);
    const EngineRun cut = RunEngine(c.cut, {}, nullptr, 60);
    const EngineRun whole = RunEngine(c.whole, {}, nullptr, 60);
    EXPECT_EQ(cut.exitCode, 0) << cut.output;
    EXPECT_EQ(MaskKey(cut.output), MaskKey(whole.output));
    EXPECT_TRUE(Contains(cut.output, "Allocated path moves: 0\n")) << cut.output;
  }
}

// A deterministic stream of bytes of every value.
std::string BinaryBytes(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

std::string Repeat(const std::string& text, size_t times) {
  std::string result;
  result.reserve(text.size() * times);
  for (size_t i = 0; i < times; i++) result += text;
  return result;
}

TEST(BadInput, SettingsFilesOfAnyShape) {
  // None of these files sets a value that differs from the defaults.
  struct SettingsCase {
    const char* what;
    std::string file;
  };
  const std::vector<SettingsCase> cases = {
      {"several MB of unknown entries", Repeat("*unknown_key 12345\n", 250000)},
      {"several MB of stars", std::string(4 << 20, '*')},
      {"several MB of binary bytes", BinaryBytes(4 << 20)},
      {"a very long key", std::string("*") + std::string(100000, 'k') + " 1\n*pawn_value" +
                              std::string(1000, '_') + " 500\n"},
      {"very long values", std::string("*unknown ") + std::string(100000, '9') +
                               "\n*knight_value 300" + std::string(10000, 'x') + "\n"},
      {"NUL bytes in keys and values", "*pawn_value\0 500\n*rook_value 500\0 9\n"s},
      {"an entry cut by the end of the file", "*queen_value"},
  };
  const Outcome& reference = Reference(kForceFrame);
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = RunFrame(kForceFrame, "", &c.file);
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 2000);
    EXPECT_TRUE(Contains(run.output, "torvane.ini found. Loading values....   \n\n"));
    EXPECT_TRUE(Contains(run.output, "\ndone. \n\n"));
    EXPECT_EQ(run.reply, "");
    EXPECT_EQ(run.board, reference.board) << run.output.substr(0, 2000);
  }
}

TEST(BadInput, SettingsWithExtremeValues) {
  // Values past the 32-bit range are cut to it; whatever they do to the evaluation,
  // the engine still plays a move on the game's position.
  const char* const keys[] = {"pawn_value",         "knight_value",         "bishop_value",
                              "rook_value",         "queen_value",          "king_value",
                              "pawn_value_endgame", "knight_value_endgame", "bishop_value_endgame",
                              "rook_value_endgame", "queen_value_endgame",  "king_value_endgame",
                              "use_hashsize",       "use_bookthinker"};
  for (const char* value :
       {"99999999999999999999", "-99999999999999999999", "2147483648", "-2147483649", "-5"}) {
    SCOPED_TRACE(value);
    std::string file;
    for (const char* key : keys)
      file.append("*").append(key).append(" ").append(value).append("\n");
    const Outcome run = RunFrame(kForceFrame, "", &file);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, "[torvane] hash size selected not supported\n"));
    // The board lines, past the material line that the values change.
    const std::string& expected = Reference(kForceFrame).board;
    EXPECT_FALSE(run.board.empty()) << run.output;
    if (!run.board.empty()) {
      EXPECT_EQ(run.board.substr(run.board.find('\n')), expected.substr(expected.find('\n')));
    }
  }
}

// RunEngine writes torvane.ini as a file; this runs the binary the same way in a scratch
// directory that `prepare` has set up.
EngineRun RunInPreparedDirectory(const std::string& input, void (*prepare)(const std::string&)) {
  const std::string dir = MakeScratchDirectory("torvane-bad");
  prepare(dir);
  const ProgramRun run = RunProgram(TORVANE_BINARY, {}, dir, input);
  RemoveScratchDirectory(dir);
  return EngineRun{run.output, run.exitCode};
}

#ifdef _WIN32
// Windows has no read permission to take away: mode 000 only makes the file read-only.
const bool kModeZeroReadable = true;
#else
// Root reads a file of mode 000 all the same.
const bool kModeZeroReadable = geteuid() == 0;
#endif

TEST(BadInput, UnreadableSettings) {
  struct UnreadableCase {
    const char* what;
    void (*prepare)(const std::string& dir);
    bool readable;  // whether the engine can read it after all
  };
  const std::vector<UnreadableCase> cases = {
      {"a directory",
       [](const std::string& dir) { std::filesystem::create_directory(dir + "/torvane.ini"); },
       false},
      {"a file of mode 000",
       [](const std::string& dir) {
         const std::string path = dir + "/torvane.ini";
         std::ofstream(path) << "*pawn_value 120\n";
         std::filesystem::permissions(path, std::filesystem::perms::none);
       },
       kModeZeroReadable},
  };
  const Frame& frame = kForceFrame;
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = Observe(RunInPreparedDirectory(frame.before + frame.after, c.prepare));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, c.readable ? "\ntorvane.ini found. Loading values....   \n\n"
                                                : "\nNo torvane.ini file found - setting internal "
                                                  "default values.\n\n"))
        << run.output;
    EXPECT_EQ(run.board, Reference(frame).board) << run.output;
  }
}

}  // namespace
