// The command interpreter: one table of protocol words in dispatch order, and the
// move rule for every word the table does not take.
#include "protocol/commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/settings.h"
#include "engine/movetext.h"
#include "engine/perthread.h"
#include "protocol/clock.h"
#include "protocol/gameend.h"
#include "protocol/input.h"
#include "protocol/moveinput.h"
#include "protocol/session.h"
#include "protocol/setup.h"
#include "search/game.h"
#include "search/search.h"

namespace {

// Lower-case letters that occur in no coordinate move, and the digits 9 and 0.
constexpr const char* kNoMoveCharacters = "ijklmopstuvwxyz90";

// Many GUIs never send new: the first command that concerns a game finds one set up
// exactly as new sets it up, and then acts on it.
void EnsureGame() {
  if (!play.gameSetUp) NewGame();
}

// Commands that act on the position need a playable one: after an edit that left none
// they are refused and change nothing.
bool RequireGame() {
  EnsureGame();
  if (play.gameReady) return true;
  printf("Error (no playable position): %s\n", input.commandWord);
  return false;
}

// The first word after `word` on the input line into `into` (kLineSize bytes);
// false when the line does not begin with `word` or has no further word.
bool WordAfter(const char* word, char* into) {
  const char* rest = AfterWord(input.inputLine, word);
  return rest != nullptr && sscanf(rest, "%255s", into) == 1;
}

// Each action returns false to hand its word to the move rule.
bool Quit() {
  printf("\ntorvane terminating!\n");
  if (modes.icsMode) printf("tellics say torvane terminating!\n");
  EndProcess(0);
}

bool Exit() {
  if (!modes.analyzeMode) return false;
  modes.analyzeMode = 0;
  // Back to the state the GUI put the engine in before analyze, force mode: left out
  // of it, the engine would start to play a move the GUI never asked for.
  play.engineSide = kBlack;
  play.forceMode = 1;
  return true;
}

bool Go() {
  if (!RequireGame()) return true;
  // Step 1. The engine plays the side to move.
  play.engineSide = position.sideToMove;
  play.forceMode = 0;
  // Step 2. Moves left and time budget from the move count.
  GoClock(play.moveCount);
  return true;
}

bool New() {
  NewGame();
  return true;
}

bool Sd() {
  SdCommand(input.inputLine);
  return true;
}

bool Protover() {
  // A GUI of the protocol's second version reads thinking lines it has not asked for
  // (ChessX shows them without post), so they come back on unless post or nopost chose.
  int version = 0;
  ReadNumbers(AfterWord(input.inputLine, "protover"), &version, 1);
  if (version >= 2 && !modes.postChosen) modes.postThinking = 1;
  printf("feature colors=1\n");
  printf("feature myname=\"Torvane %s%s by the Torvane developers\"\n", kVersionText, NameSuffix());
  printf("feature time=1\n");
  printf("feature pause=0\n");
  printf("feature sigint=0\n");
  printf("feature sigterm=0\n");
  printf("feature reuse=0\n");
  printf("feature draw=1\n");
  printf("feature random=0\n");
  printf("feature variants=\"normal,nocastle\"\n");
  printf("feature setboard=1\n");
  // Only the strong mode offers ping: the default mode's features stay as they were.
  printf("feature ping=%d\n", settings.strongMode ? 1 : 0);
  // Nor threads: the default mode announces no smp feature, and its cores changes nothing;
  // nor does a build that runs one search thread (torvane.exe on Windows), where cores
  // could give no more.
  if (settings.strongMode && kMostSearchThreads > 1) printf("feature smp=1\n");
  printf("feature ics=1\n");
  printf("feature memory=1\n");
  printf("feature name=1\n");
  printf("feature analyze=1\n");
  printf("feature done=1\n");
  return true;
}

bool Variant() {
  char name[kLineSize];
  const bool named = WordAfter("variant", name);
  if (!named || (strcmp(name, "normal") != 0 && strcmp(name, "nocastle") != 0))
    printf("unknown variant\n");
  return true;
}

bool Memory() {
  // The size given is not used; the default takes effect at the next table set-up.
  if (settings.memoryCommandAllowed) settings.hashBits = kDefaultHashBits;
  // The strong mode sizes its table by it, and sets it up now, off any move's clock.
  int megabytes = 0;
  if (settings.strongMode && ReadNumbers(AfterWord(input.inputLine, "memory"), &megabytes, 1) == 1)
    SizeStrongTable(megabytes);
  return true;
}

bool Cores() {
  // The strong search's threads, within what this build runs; a line without a number or
  // the default mode changes nothing.
  int count = 0;
  if (settings.strongMode && ReadNumbers(AfterWord(input.inputLine, "cores"), &count, 1) == 1)
    modes.searchThreads = std::clamp(count, 1, kMostSearchThreads);
  return true;
}

bool Hint() {
  // The strong mode names the reply it expects; elsewhere the word is no command.
  if (!settings.strongMode) return false;
  if (lastSearch.ponderMove.from != 0) {
    char text[kCoordinateTextSize];
    FormatCoordinateText(lastSearch.ponderMove, text);
    printf("Hint: %s\n", text);
  }
  return true;
}

bool Hard() {
  modes.ponder = 1;
  return true;
}

bool Easy() {
  modes.ponder = 0;
  return true;
}

bool Ics() {
  // "ics -" leaves server mode; any server name enters it.
  modes.icsMode = !(strlen(input.inputLine) > 4 && input.inputLine[4] == '-');
  return true;
}

bool Told() {
  // The text after "told " goes back to the server with its newline.
  printf("tellics kibitz %s\n", strlen(input.inputLine) >= 5 ? input.inputLine + 5 : "");
  printf("tellics draw\n");
  return true;
}

bool Accept() {
  return true;
}

bool Edit() {
  // Setting up a position needs the tables of a game (move packing, scaled piece-square
  // values) that new prepares. The side to move stays as it is, unless the GUI has just
  // marked the position as black to move.
  EnsureGame();
  EditPosition(play.blackPending ? kBlack : position.sideToMove);
  return true;
}

bool SetBoard() {
  EnsureGame();
  // A line that starts with blanks has no arguments read, as for the clock commands.
  const char* fen = AfterWord(input.inputLine, "setboard");
  if (fen == nullptr) fen = "";
  fen += strspn(fen, " \t");
  char text[kLineSize];
  snprintf(text, sizeof text, "%.*s", static_cast<int>(strcspn(fen, "\r\n")), fen);
  SetUpFenPosition(text);
  return true;
}

bool White() {
  play.engineSide = settings.swapColourCommands ? kWhite : kBlack;
  return true;
}

bool Black() {
  play.engineSide = settings.swapColourCommands ? kBlack : kWhite;
  play.moveCount++;
  return true;
}

bool Force() {
  play.engineSide = kBlack;
  play.forceMode = 1;
  return true;
}

bool Draw() {
  AnswerDrawOffer();
  return true;
}

bool Result() {
  play.engineSide = kBlack;
  // The game is over: the strong mode plays none of it, whoever is to move. (The default
  // mode keeps its old way, which gives the engine black with force mode as it was, and
  // so a move when black is to move.)
  if (settings.strongMode) play.forceMode = 1;
  return true;
}

bool St() {
  StCommand(input.inputLine);
  return true;
}

bool Undo() {
  if (!RequireGame()) return true;
  char word[kLineSize] = "";
  if (!WordAfter("undo", word)) {
    UndoMoves("");
    return true;
  }
  // Only a whole number counts as a number of plies; anything else takes nothing back.
  char* end = nullptr;
  const long long plies = strtoll(word, &end, 10);
  if (end == word || *end != '\0') {
    printf("Error (undo needs a number of plies): %s\n", word);
    return true;
  }
  char count[16];
  snprintf(count, sizeof count, "%d", ClampToInt(plies));
  UndoMoves(count);
  return true;
}

bool Remove() {
  if (!RequireGame()) return true;
  UndoMoves("2");
  return true;
}

bool Ping() {
  AnswerPing(input.inputLine);
  return true;
}

bool Name() {
  WordAfter("name", modes.opponentName);
  printf("opponent's name is %s\n", modes.opponentName);
  if (modes.icsMode) printf("tellics say Torvane is playing %s\n", modes.opponentName);
  return true;
}

bool Analyze() {
  if (!RequireGame()) return true;
  modes.analyzeMode = 1;
  play.forceMode = 0;
  play.engineSide = position.sideToMove;
  return true;
}

bool Time() {
  TimeCommand(input.inputLine);
  return true;
}

bool Level() {
  LevelCommand(input.inputLine);
  return true;
}

bool StopPlaying() {
  // The strong mode's search takes "?" while it runs; one that comes when the engine is
  // not thinking has nothing to hurry.
  if (settings.strongMode) return true;
  // Only after a search; the search has ended by the time this is read.
  if (lastSearch.bestMove.from != 0) LeavePlay();
  return true;
}

bool Post() {
  modes.postThinking = 1;
  modes.postChosen = 1;
  printf("Thinking output (pv lines) is on\n");
  return true;
}

bool NoPost() {
  modes.postThinking = 0;
  modes.postChosen = 1;
  printf("Thinking output (pv lines) is off\n");
  return true;
}

bool Xboard() {
  modes.xboardMode = 1;
  // A GUI that speaks only the protocol's first version (no protover follows) gets
  // thinking lines only after post: Knights reads their moves as the user's own.
  if (!modes.postChosen) modes.postThinking = 0;
  printf("feature done=0\n");
  return true;
}

// Whether a command concerns a game: before the first game such a command sets one up
// (see EnsureGame) and then acts, so that what it sets is not undone by the set-up.
enum class Scope { kAny, kGame };

struct Command {
  const char* word;
  bool (*act)();
  Scope scope;
};

// Dispatch order; a word is compared exactly, case included.
constexpr Command kCommands[] = {
    {"quit", Quit, Scope::kAny},           // ends the process at once
    {"exit", Exit, Scope::kAny},           // leaves analyze mode; otherwise a move word
    {"go", Go, Scope::kGame},              // the engine plays the side to move
    {"new", New, Scope::kAny},             // settings, tables, keys and the initial position
    {"sd", Sd, Scope::kGame},              // depth limit, budget lifted to about nine hours
    {"protover", Protover, Scope::kAny},   // the feature list
    {"variant", Variant, Scope::kAny},     // normal and nocastle only
    {"memory", Memory, Scope::kAny},       // the strong table's size; else the default hash size
    {"ics", Ics, Scope::kAny},             // server mode on, or off with "-"
    {"told", Told, Scope::kAny},           // passes the text to the server
    {"whispered", Accept, Scope::kAny},    // ignored
    {"heardkibitz", Accept, Scope::kAny},  // ignored
    {"heardshout", Accept, Scope::kAny},   // ignored
    {"heardsshout", Accept, Scope::kAny},  // ignored
    {"rating", Accept, Scope::kAny},       // ratings are not used
    {"edit", Edit, Scope::kGame},          // sets up a position from edit lines
    {"setboard", SetBoard, Scope::kGame},  // sets up the position a FEN gives
    {"white", White, Scope::kGame},        // engine colour (swapped by use_bookthinker)
    {"black", Black, Scope::kGame},        // engine colour, and one more counted move
    {"force", Force, Scope::kGame},        // moves are only recorded
    {"draw", Draw, Scope::kAny},           // the opponent offers a draw
    {"result", Result, Scope::kGame},      // the engine plays black; strong: force mode
    {"st", St, Scope::kGame},              // seconds per move
    {"undo", Undo, Scope::kGame},          // takes back the given number of plies, or one
    {"remove", Remove, Scope::kGame},      // takes back two plies
    {"ping", Ping, Scope::kAny},           // answers pong with the number
    {"cores", Cores, Scope::kAny},         // the strong search's threads
    {"name", Name, Scope::kAny},           // the opponent's name
    {"analyze", Analyze, Scope::kGame},    // the engine analyses the side to move
    {"time", Time, Scope::kGame},          // the engine's clock, which sets the budget
    {"level", Level, Scope::kGame},        // the time control
    {"?", StopPlaying, Scope::kAny},       // force mode after a search; strong: move now
    {"otim", Accept, Scope::kAny},         // the opponent's clock is not used
    {"post", Post, Scope::kAny},           // thinking lines on
    {"nopost", NoPost, Scope::kAny},       // thinking lines off
    {"random", Accept, Scope::kAny},       // no effect
    {"xboard", Xboard, Scope::kAny},       // no more prompts
    {"computer", Accept, Scope::kAny},     // ignored
    {"hint", Hint, Scope::kAny},           // the expected reply (the strong mode)
    {"easy", Easy, Scope::kAny},           // no pondering
    {"hard", Hard, Scope::kAny},           // pondering (the strong mode)
    {"accepted", Accept, Scope::kAny},     // ignored
    {"rejected", Accept, Scope::kAny},     // ignored
    {".", Accept, Scope::kAny},            // ignored
};

// The one answer to a word that is neither a command of the table nor a move.
void UnknownCommand() {
  printf("Error (unknown command): %s\n", input.commandWord);
}

// A word no command took: an unknown command when the line holds a character no move
// has, else a move, answered when it names no legal move of the position.
void MoveRule() {
  if (strpbrk(input.inputLine, kNoMoveCharacters) != nullptr) {
    UnknownCommand();
    return;
  }
  if (!RequireGame()) return;
  char typed[kLineSize];
  memcpy(typed, input.commandWord, sizeof typed);
  const MoveWordResult result = ParseUserMove(input.commandWord);
  // The castling bonus wraps as the 16-bit score does.
  lastSearch.lastScore = static_cast<int16_t>(lastSearch.lastScore + result.scoreBonus);
  if (!result.taken) printf("Illegal move: %s\n", typed);
}

}  // namespace

void DispatchCommand() {
  // The word is read before it runs: a move word may be rewritten in place.
  const bool isForce = strcmp(input.commandWord, "force") == 0;
  const bool marksBlack =
      strcmp(input.commandWord, "black") == 0 || strcmp(input.commandWord, "a2a3") == 0;
  const Command* taken = nullptr;
  for (const Command& command : kCommands)
    if (strcmp(input.commandWord, command.word) == 0) {
      taken = &command;
      break;
    }
  if (taken != nullptr && taken->scope == Scope::kGame) EnsureGame();
  if (taken == nullptr || !taken->act()) MoveRule();
  if (!isForce) play.blackPending = marksBlack;
}
