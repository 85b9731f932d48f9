// Configuration: the switches and the settings file. Sessions of the engine
// binary show the messages and the table size; the stored values are checked in-process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "blackbox.h"
#include "config/settings.h"
#include "process.h"

namespace {

// ReadSwitches on the command line "torvane ARGUMENTS".
void ReadSwitchesOf(const std::vector<std::string>& arguments) {
  // The first word stands for the program's name, as in main's argv. It must not be a name that
  // itself turns on the strong mode, or the cases without -strong would fail.
  std::vector<std::string> words = {"torvane"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `words`, so that vector must stay unchanged and alive
  // until ReadSwitches returns. No null pointer ends the array; the count alone marks its end.
  for (std::string& word : words) argv.push_back(word.data());
  ReadSwitches(static_cast<int>(argv.size()), argv.data());
}

// These three texts are matched byte for byte, including the blanks before their newlines, so a
// change in the engine's wording or spacing has to be repeated here.
const std::string kMissing = "\nNo torvane.ini file found - setting internal default values.\n\n";
const std::string kFound = "\ntorvane.ini found. Loading values....   \n\n";
const std::string kDone = "\ndone. \n\n";

// What `new` prints between the loading message and "done" (or the missing-file
// message), with the settings file `ini` (none when null) and the arguments given.
std::string LoadingMessages(const std::string* ini) {
  const EngineRun run = RunEngine("xboard\nnew\nquit\n", {}, ini);
  EXPECT_EQ(run.exitCode, 0);
  if (Contains(run.output, kMissing)) return kMissing;
  const size_t start = run.output.find(kFound);
  // The search for the end begins at the loading message, so an earlier match cannot be taken for
  // it. When that message is absent, the 0 only gives find a valid start, as the next line returns
  // the placeholder anyway.
  const size_t end = run.output.find(kDone, start == std::string::npos ? 0 : start);
  if (start == std::string::npos || end == std::string::npos) return "<no loading messages>";
  // With nothing printed between the two messages, the length is 0 and the result is an empty
  // string, which the cases expect for files that report no value.
  return run.output.substr(start + kFound.size(), end - start - kFound.size());
}

TEST(SettingsFile, MessagesOnNew) {
  struct Case {
    const char* name;
    const char* ini;
    std::string messages;
  };
  // A middlegame pawn value is stored less 20, so 130 prints 110 while the endgame's 120 prints
  // 120. At the lower limit the subtraction must stop at -2147483648 instead of wrapping. In the
  // entry without its value, *pawn_value consumes the word "*knight_value", which reads as 0 and
  // is stored as -20; the 300 left over has no star and is passed over, and reading resumes at
  // *bishop_value.
  const Case cases[] = {
      {"no file", nullptr, kMissing},
      {"empty file", "", ""},
      {"pawn stored 20 below the file's value", "*pawn_value 100\n",
       "\n[torvane] pawn value   = 80\n"},
      {"a value stored as 0 prints nothing", "*pawn_value 20\n*knight_value 0\n", ""},
      {"every key in file order",
       "*king_value_endgame 3300\n*queen_value_endgame 920\n*rook_value_endgame 520\n"
       "*bishop_value_endgame 320\n*knight_value_endgame 315\n*pawn_value_endgame 120\n"
       "*king_value 3300\n*queen_value 950\n*rook_value 510\n*bishop_value 330\n"
       "*knight_value 320\n*pawn_value 130\n*use_bookthinker 1\n*use_hashsize 128\n",
       "\n[torvane] end king val   = 3300\n\n[torvane] end queen val  = 920\n"
       "\n[torvane] end rook val   = 520\n\n[torvane] end bishop val = 320\n"
       "\n[torvane] end knight val = 315\n\n[torvane] end pawn val   = 120\n"
       "\n[torvane] king value   = 3300\n\n[torvane] queen value  = 950\n"
       "\n[torvane] rook value   = 510\n\n[torvane] bishop value = 330\n"
       "\n[torvane] knight value = 320\n\n[torvane] pawn value   = 110\n"
       "\n[torvane] using bookthinker selected\n\n[torvane] using hashsize 128mb selected\n"},
      {"bookthinker 0", "*use_bookthinker 0\n", ""},
      {"strong mode", "*strong 1\n", "\n[torvane] using strong mode selected\n"},
      {"strong 0", "*strong 0\n", ""},
      {"hash size 0", "*use_hashsize 0\n", ""},
      {"unsupported hash size", "*use_hashsize 100\n",
       "\n[torvane] using hashsize 100mb selected\n[torvane] hash size selected not supported\n"
       "[torvane] using default 32mb hash size\n"},
      {"comments and entries without a star", "# comment\npawn_value 200\n; rook_value 3\n", ""},
      {"unknown keys and capitals", "*foo 5\n*Rook_value 6\n*rook_value 7\n",
       "\n[torvane] rook value   = 7\n"},
      {"a value that is no number", "*knight_value abc\n", ""},
      {"value with sign and trailing text", "*queen_value -950x\n",
       "\n[torvane] queen value  = -950\n"},
      {"blanks between star and key", "*   rook_value\n\t 600\n",
       "\n[torvane] rook value   = 600\n"},
      {"no final newline", "*rook_value 600", "\n[torvane] rook value   = 600\n"},
      {"a key at the end of the file", "*rook_value 600 *queen_value",
       "\n[torvane] rook value   = 600\n"},
      {"an entry without its value takes the next word",
       "*pawn_value\n*knight_value 300\n*bishop_value 310\n",
       "\n[torvane] pawn value   = -20\n\n[torvane] bishop value = 310\n"},
      {"a long value saturates", "*queen_value 99999999999999999999999\n",
       "\n[torvane] queen value  = 2147483647\n"},
      {"a low pawn value cannot overflow", "*pawn_value -99999999999999999999\n",
       "\n[torvane] pawn value   = -2147483648\n"},
  };
  for (const Case& c : cases) {
    const std::string file = c.ini ? c.ini : "";
    // No file and an empty file give different messages, so a null `ini` must be passed on as null
    // and not as the address of the empty string.
    EXPECT_EQ(LoadingMessages(c.ini ? &file : nullptr), c.messages) << c.name;
  }
}

TEST(SettingsFile, HostileFilesCannotHurtTheReader) {
  struct Case {
    const char* name;
    // A std::string and not a char pointer, because some contents hold NUL bytes, where a C string
    // would end. For the same reason the cases append '\0' as a single character.
    std::string ini;
    std::string messages;
  };
  const std::string rook = "\n[torvane] rook value   = 600\n";
  // Each case holds a good *rook_value 600 entry, whose message proves that the reader got through
  // the damage around it. The 10000 digits must be consumed as one value: it saturates to
  // 2147483647, and the entry after it is still read and printed.
  const Case cases[] = {
      {"binary bytes around an entry",
       std::string("\xff\x01*\x7f\x80 ") + '\0' + '\0' + "\n*rook_value 600\n\xfe" + '\0', rook},
      {"a NUL inside a key", std::string("*rook_value") + '\0' + "x 700\n*rook_value 600\n", rook},
      {"a key longer than its buffer", std::string("*").append(5000, 'k') + " 5\n*rook_value 600\n",
       rook},
      {"a value longer than its buffer",
       "*rook_value " + std::string(10000, '6') + "\n*rook_value 600\n",
       "\n[torvane] rook value   = 2147483647\n" + rook},
      {"a star-only tail", "*rook_value 600\n" + std::string(100000, '*'), rook},
      {"a large file of comment", std::string(3 << 20, 'c') + "\n*rook_value 600\n", rook},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadingMessages(&c.ini), c.messages) << c.name;
}

// The table size is announced at every new: 2^hashBits entries of 40 bytes.
std::string TableLine(const char* ini, const std::vector<std::string>& arguments) {
  const std::string file = ini ? ini : "";
  const EngineRun run = RunEngine("xboard\nnew\nquit\n", arguments, ini ? &file : nullptr);
  const size_t start = run.output.find("Initializing transposition table (");
  if (start == std::string::npos) return "<no table line>";
  // Adding 1 keeps the closing bracket in the result, as Entries writes it too.
  return run.output.substr(start, run.output.find(')', start) + 1 - start);
}

// Builds the text that TableLine cuts out of the output, so both must follow the engine's wording.
// For 1L << 19 it holds "(524288 entries * 40)".
std::string Entries(long entries) {
  return "Initializing transposition table (" + std::to_string(entries) + " entries * 40)";
}

TEST(HashSize, SwitchesAndFilePrecedence) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* ini;
    long entries;
  };
  // Each doubling of the size adds one bit: 32 gives 2^19 = 524288 entries and 256 gives 2^22 =
  // 4194304. A known hash switch swallows the argument after it, so "-hash-128 -hash-32" stays at
  // 2^21, whereas with an "x" between them the second switch is read and replaces the first. An
  // unsupported size in the file does not keep the switch's size but goes back to 2^19.
  const Case cases[] = {
      {"default", {}, nullptr, 1L << 19},
      {"-hash-32", {"-hash-32"}, nullptr, 1L << 19},
      {"-hash-64", {"-hash-64"}, nullptr, 1L << 20},
      {"-hash-128", {"-hash-128"}, nullptr, 1L << 21},
      {"-hash-256", {"-hash-256"}, nullptr, 1L << 22},
      {"the argument after a switch is skipped", {"-hash-128", "-hash-32"}, nullptr, 1L << 21},
      {"a later switch counts", {"-hash-128", "x", "-hash-64"}, nullptr, 1L << 20},
      {"unknown switches are ignored", {"-hash-512", "-HASH-64", "hash-64"}, nullptr, 1L << 19},
      {"an unknown switch does not skip", {"-x", "-hash-64"}, nullptr, 1L << 20},
      {"the file overrides a switch", {"-hash-256"}, "*use_hashsize 64\n", 1L << 20},
      {"an unsupported size falls back to 32 MB", {"-hash-256"}, "*use_hashsize 100\n", 1L << 19},
      {"size 0 leaves the switch", {"-hash-256"}, "*use_hashsize 0\n", 1L << 22},
      {"file alone", {}, "*use_hashsize 256\n", 1L << 22},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TableLine(c.ini, c.arguments), Entries(c.entries)) << c.name;
}

TEST(HashSize, MemoryCommandOnlyWithoutSwitchOrFileSize) {
  // memory would reset to 32 MB at the edit's table set-up; a switch or a supported
  // use_hashsize takes the command away.
  const auto afterMemory = [](const std::vector<std::string>& arguments, const char* ini) {
    const std::string file = ini ? ini : "";
    const EngineRun run =
        RunEngine("xboard\nnew\nmemory 256\nedit\n.\nquit\n", arguments, ini ? &file : nullptr);
    // The search runs from the end because `new` has already announced a table; the last
    // announcement is the one that tells whether the memory command had an effect.
    const size_t last = run.output.rfind("Initializing transposition table (");
    if (last == std::string::npos) return std::string("<no table line>");
    return run.output.substr(last, run.output.find(')', last) + 1 - last);
  };
  // The expected counts, 2^20 and 2^21, differ from both the 2^19 of a reset to 32 MB and the 2^22
  // of 256 MB, so a memory command that got through would show either way.
  EXPECT_EQ(afterMemory({"-hash-64"}, nullptr), Entries(1L << 20));
  EXPECT_EQ(afterMemory({}, "*use_hashsize 128\n"), Entries(1L << 21));
}

// ---------------------------------------------------------------------------
// In-process: the stored values.

class SettingsState : public testing::Test {
 protected:
  void SetUp() override {
    // `settings` is a global that all tests in this process share. The copy is put back in
    // TearDown, so that no test of this fixture depends on which ran before it, and cases within a
    // test also start again from it.
    saved_ = settings;
    dir_ = MakeScratchDirectory("torvane-config");
  }
  void TearDown() override {
    settings = saved_;
    RemoveScratchDirectory(dir_);
  }
  // Reads `text` as a settings file, output discarded.
  void Read(const std::string& text) {
    const std::string path = dir_ + "/torvane.ini";
    // Opening the file truncates it, so a second Read in the same test sees only its own text.
    // What stays from an earlier Read is the state in `settings`, which this method does not
    // reset.
    std::ofstream(path, std::ios::binary) << text;
    // Text still waiting in the stdio buffer would otherwise be written after the redirection and
    // end up in the capture.
    fflush(stdout);
    testing::internal::CaptureStdout();
    ReadSettings(path.c_str());
    fflush(stdout);
    // The text is dropped, but the call is needed: it ends the capture and gives standard output
    // back, and another capture cannot start before that.
    testing::internal::GetCapturedStdout();
  }
  EngineSettings saved_;
  std::string dir_;
};

TEST_F(SettingsState, DefaultsAndFileValues) {
  // The defaults are checked before any Read, while `settings` is still as the test found it. The
  // other tests' expected numbers, such as 19 hash bits, rest on these values.
  const EngineSettings d = settings;
  EXPECT_EQ(d.pawnValue, 100);
  EXPECT_EQ(d.knightValue, 300);
  EXPECT_EQ(d.bishopValue, 305);
  EXPECT_EQ(d.rookValue, 500);
  EXPECT_EQ(d.queenValue, 900);
  EXPECT_EQ(d.kingValue, 3200);
  EXPECT_EQ(d.pawnValueEndgame, 110);
  EXPECT_EQ(d.knightValueEndgame, 310);
  EXPECT_EQ(d.bishopValueEndgame, 315);
  EXPECT_EQ(d.rookValueEndgame, 510);
  EXPECT_EQ(d.queenValueEndgame, 910);
  EXPECT_EQ(d.kingValueEndgame, 3200);
  EXPECT_EQ(d.hashBits, 19);
  EXPECT_EQ(d.memoryCommandAllowed, 1);
  EXPECT_EQ(d.swapColourCommands, 0);
  EXPECT_EQ(d.strongMode, 0);

  // The pawn's 100 is stored as 80. "abc" reads as 0 and replaces the knight's 300, so a value
  // that is no number does not leave the old one in place.
  Read("*pawn_value 100\n*knight_value abc\n*king_value_endgame 4000\n");
  EXPECT_EQ(settings.pawnValue, 80);
  EXPECT_EQ(settings.knightValue, 0);
  EXPECT_EQ(settings.kingValueEndgame, 4000);
  EXPECT_EQ(settings.bishopValue, 305);  // not in the file: unchanged
  EXPECT_EQ(settings.queenValueEndgame, 910);

  // A missing file changes nothing.
  const EngineSettings before = settings;
  testing::internal::CaptureStdout();
  ReadSettings((dir_ + "/absent.ini").c_str());
  testing::internal::GetCapturedStdout();
  // The state before the missing file held 80 and 4000, not the defaults of 100 and 3200, so a
  // reader that went back to the defaults would fail here as well as one that stored something
  // new.
  EXPECT_EQ(settings.pawnValue, before.pawnValue);
  EXPECT_EQ(settings.kingValueEndgame, before.kingValueEndgame);
}

TEST_F(SettingsState, EachMaterialKeyStoresItsOwnValue) {
  struct Case {
    const char* key;
    // A pointer to member lets one loop set and compare any of the twelve fields by way of the
    // table.
    int EngineSettings::*field;
    int stored;  // from the file's value 777
  };
  // 777 was chosen to fit all rows: neither it nor the pawn's 757, which is 777 less 20, equals a
  // default, so a key that stores nothing is noticed.
  const Case cases[] = {
      {"pawn_value", &EngineSettings::pawnValue, 757},
      {"knight_value", &EngineSettings::knightValue, 777},
      {"bishop_value", &EngineSettings::bishopValue, 777},
      {"rook_value", &EngineSettings::rookValue, 777},
      {"queen_value", &EngineSettings::queenValue, 777},
      {"king_value", &EngineSettings::kingValue, 777},
      {"pawn_value_endgame", &EngineSettings::pawnValueEndgame, 777},
      {"knight_value_endgame", &EngineSettings::knightValueEndgame, 777},
      {"bishop_value_endgame", &EngineSettings::bishopValueEndgame, 777},
      {"rook_value_endgame", &EngineSettings::rookValueEndgame, 777},
      {"queen_value_endgame", &EngineSettings::queenValueEndgame, 777},
      {"king_value_endgame", &EngineSettings::kingValueEndgame, 777},
  };
  for (const Case& c : cases) {
    settings = saved_;
    Read(std::string("*") + c.key + " 777\n");
    EngineSettings expected = saved_;
    expected.*c.field = c.stored;
    // After each key all twelve fields are compared, not just its own. A key that writes to the
    // wrong field, or to a second one such as the endgame twin, therefore fails too.
    for (const Case& other : cases)
      EXPECT_EQ(settings.*other.field, expected.*other.field) << c.key << " then " << other.key;
  }
}

TEST_F(SettingsState, BookthinkerOnlyEverSetsTheSwap) {
  Read("*use_bookthinker 1\n");
  EXPECT_EQ(settings.swapColourCommands, 1);
  // This second read works on the state left by the first, with no reset between them, so the 1
  // that remains shows that a 0 in the file does not clear the field.
  Read("*use_bookthinker 0\n");
  EXPECT_EQ(settings.swapColourCommands, 1);
}

// The strong mode: the switch and the key turn it on, the key set to 0 turns off only what
// a file turned on, and -strong takes no argument (nor is it skipped after a hash switch).
TEST_F(SettingsState, StrongSwitchThenFile) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* ini;
    int switchMode;  // strongMode after the switches
    int fileMode;    // after the file
    int hashBits;
  };
  // A hash switch swallows its next argument except when that is -strong: "-hash-128 -strong"
  // gives both 21 bits and the strong mode. The key's value is read as a number, so "yes" counts
  // as 0. With the switch given, *strong 0 leaves the mode at 1, although the same entry turns off
  // a mode that came from the file.
  const Case cases[] = {
      {"default", {}, "", 0, 0, 19},
      {"-strong", {"-strong"}, "", 1, 1, 19},
      {"-strong leaves the next argument to be read", {"-strong", "-hash-64"}, "", 1, 1, 20},
      {"-strong right after a hash switch counts", {"-hash-128", "-strong"}, "", 1, 1, 21},
      {"-strong matched exactly", {"-Strong", "strong", "--strong", "-strong1"}, "", 0, 0, 19},
      {"the key alone", {}, "*strong 1\n", 0, 1, 19},
      {"any value but 0 is on", {}, "*strong 7\n", 0, 1, 19},
      {"the key at 0", {}, "*strong 0\n", 0, 0, 19},
      {"the key is no number", {}, "*strong yes\n", 0, 0, 19},
      {"the last entry counts", {}, "*strong 1\n*strong 0\n", 0, 0, 19},
      {"the switch wins over the key at 0", {"-strong"}, "*strong 0\n", 1, 1, 19},
      {"switch and key", {"-strong"}, "*strong 1\n", 1, 1, 19},
  };
  for (const Case& c : cases) {
    settings = saved_;
    ReadSwitchesOf(c.arguments);
    // The switches are checked before the file is read, because Read may change the mode and would
    // hide what they did.
    EXPECT_EQ(settings.strongMode, c.switchMode) << c.name;
    EXPECT_EQ(settings.hashBits, c.hashBits) << c.name;
    Read(c.ini);
    EXPECT_EQ(settings.strongMode, c.fileMode) << c.name;
  }
}

// The program's own name chooses the strong mode: torvane-strong (a link), or a copy
// named torvane-strong.exe on Windows, in any letter case and any folder.
TEST_F(SettingsState, ProgramNamedTorvaneStrongPlaysTheStrongMode) {
  const struct {
    std::string program;
    int mode;
  } cases[] = {{"torvane-strong", 1},
               {"/usr/games/torvane-strong", 1},
               {"C:\\Chess\\Torvane\\TORVANE-STRONG.EXE", 1},
               {"./torvane-strong.exe", 1},
               {"torvane", 0},
               {"/usr/games/torvane", 0},
               {"torvane-strong2", 0},
               {"torvane-strong.exe.bak", 0},
               {"strong", 0},
               {"", 0}};
  for (const auto& c : cases) {
    settings = saved_;
    // ReadSwitches takes char pointers that are not const, so it gets a copy of the table's
    // constant string.
    std::string program = c.program;
    char* argv[] = {program.data()};
    // With a count of 1 there are no switches to read, so the mode can come only from the name.
    ReadSwitches(1, argv);
    EXPECT_EQ(settings.strongMode, c.mode) << c.program;
    EXPECT_EQ(settings.strongSwitch, c.mode) << c.program;
  }
  settings = saved_;
}

TEST_F(SettingsState, StrongKeyHoldsUntilAFileChangesIt) {
  // The file is read at every new: a file without the key leaves the mode as it was.
  const struct {
    const char* ini;
    int mode;
  } games[] = {{"*strong 1\n", 1}, {"*pawn_value 120\n", 1}, {"*strong 0\n", 0}, {"", 0}};
  // The games share one state on purpose, and their order matters: 1 is set, kept by a file
  // without the key, cleared by *strong 0, and the empty file then keeps the 0. A reset inside the
  // loop would make the second game fail.
  for (const auto& game : games) {
    Read(game.ini);
    EXPECT_EQ(settings.strongMode, game.mode) << game.ini;
  }
}

TEST_F(SettingsState, StartUpReadsOnlyTheStrongKeyAndPrintsNothing) {
  struct Case {
    const char* ini;  // null: no file
    int mode;
  };
  // The third file also names a pawn value of 500 and a hash size of 256. Reading those keys here
  // would store 480 and 22 bits, which the comparisons with `saved_` below would catch. With
  // several strong entries the last one decides, and its 3 is stored as 1.
  const Case cases[] = {{nullptr, 0},
                        {"", 0},
                        {"*strong 1\n*pawn_value 500\n*use_hashsize 256\n", 1},
                        {"*rook_value 7\n*strong 0\n", 0},
                        {"*strong 1\n*strong 0\n*strong 3\n", 1}};
  const std::string path = dir_ + "/torvane.ini";
  for (const Case& c : cases) {
    settings = saved_;
    // Removing the last case's file lets a null case find none wherever it stands in the table.
    // When there is no file yet, the call fails without harm and its result is ignored.
    unlink(path.c_str());
    if (c.ini) std::ofstream(path, std::ios::binary) << c.ini;
    fflush(stdout);
    testing::internal::CaptureStdout();
    ReadStrongSetting(path.c_str());
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << (c.ini ? c.ini : "no file");
    const char* name = c.ini ? c.ini : "no file";
    EXPECT_EQ(settings.strongMode, c.mode) << name;
    // The other keys of the file wait for new.
    EXPECT_EQ(settings.pawnValue, saved_.pawnValue) << name;
    EXPECT_EQ(settings.rookValue, saved_.rookValue) << name;
    EXPECT_EQ(settings.hashBits, saved_.hashBits) << name;
    EXPECT_EQ(settings.memoryCommandAllowed, saved_.memoryCommandAllowed) << name;
  }
}

TEST_F(SettingsState, HashSwitchesThenFile) {
  struct Case {
    std::vector<std::string> arguments;
    const char* ini;
    int switchBits;  // hashBits and nrTtBits after the switches
    int hashBits;    // after the file
    int memoryAllowed;
  };
  // The memory command is lost after a known hash switch or a supported size in the file, even
  // when the size stays the same: *use_hashsize 32 leaves 19 bits but still gives 0. An
  // unsupported 100 does not take it away by itself, nor does it bring it back after -hash-64,
  // though the bits fall from 20 to 19.
  const Case cases[] = {
      {{}, "", 19, 19, 1},
      {{"-hash-256"}, "*use_hashsize 64\n", 22, 20, 0},
      {{"-hash-256"}, "", 22, 22, 0},
      {{"-hash-128", "-hash-32"}, "", 21, 21, 0},
      {{"-hash-512"}, "", 19, 19, 1},
      {{}, "*use_hashsize 100\n", 19, 19, 1},
      {{"-hash-64"}, "*use_hashsize 100\n", 20, 19, 0},
      {{}, "*use_hashsize 32\n", 19, 19, 0},
  };
  for (const Case& c : cases) {
    settings = saved_;
    ReadSwitchesOf(c.arguments);
    EXPECT_EQ(settings.hashBits, c.switchBits) << c.ini;
    // The switches must set both fields alike. After the file is read, only hashBits is compared.
    EXPECT_EQ(settings.nrTtBits, c.switchBits) << c.ini;
    Read(c.ini);
    EXPECT_EQ(settings.hashBits, c.hashBits) << c.ini;
    EXPECT_EQ(settings.memoryCommandAllowed, c.memoryAllowed) << c.ini;
  }
}

TEST(SettingValue, ReadsLikeADecimalNumber) {
  struct Case {
    const char* text;
    int value;
  };
  // Leading blanks and one sign are accepted, and reading stops at the first character that is no
  // digit, so "12abc" gives 12 and "0x10" gives the 0 before the x. Text without leading digits
  // gives 0, and numbers beyond the range of int stop at its limits.
  const Case cases[] = {{"120", 120},
                        {"  -35", -35},
                        {"+7", 7},
                        {"12abc", 12},
                        {"abc", 0},
                        {"", 0},
                        {"0x10", 0},
                        {"*knight_value", 0},
                        {"99999999999", INT_MAX},
                        {"-99999999999", INT_MIN}};
  for (const Case& c : cases) EXPECT_EQ(SettingValue(c.text), c.value) << c.text;
}

}  // namespace
