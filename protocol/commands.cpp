// The command interpreter: one table of protocol words in dispatch order, and the
// move rule for every word the table does not take.
#include "protocol/commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/settings.h"
#include "engine/keys.h"
#include "protocol/clock.h"
#include "protocol/display.h"
#include "protocol/gameend.h"
#include "protocol/loop.h"
#include "protocol/moveinput.h"
#include "search/search.h"

char opponentName[256];
int blackMovesFirst;
int postThinking = 1;

namespace {

// Lower-case letters that occur in no coordinate move, and the digits 9 and 0.
constexpr const char* kNoMoveCharacters = "ijklmopstuvwxyz90";

// True once new has set up the tables and keys of a game.
bool gameSetUp;

// True while the commands since the last black have all been force. xboard marks a
// set-up position as black to move with black (followed by force) right before edit
// when it has no white pawn on a2 to play a2a3 with.
bool blackPending;

// Commands that act on the position wait for a game: before the first new, or after
// an edit that left no playable position, they are refused and change nothing.
bool RequireGame() {
  if (gameReady) return true;
  if (gameSetUp)
    printf("Error (no playable position): %s\n", commandWord);
  else
    printf("Error (no game, send new first): %s\n", commandWord);
  return false;
}

// The first word after `word` on the input line into `into` (kLineSize bytes);
// false when the line does not begin with `word` or has no further word.
bool WordAfter(const char* word, char* into) {
  const char* rest = AfterWord(inputLine, word);
  return rest != nullptr && sscanf(rest, "%255s", into) == 1;
}

void NewGame() {
  // 1.-2. Settings, tables, keys, initial position; the engine plays black.
  InitGame();
  engineSide = kBlack;
  moveCount = 0;
  // 3. On an ICS, thank the opponent.
  if (icsMode) printf("tellics say Thanks for playing me!\n");
  // 4. All four castling rights, folded into the key of the current ply.
  history.castlingRights[history.ply] = kAllCastling;
  for (uint8_t right = 1; right <= 8; right = static_cast<uint8_t>(right << 1))
    XorKey(CurrentKey(), CastlingKey(right));
  MarkSetupComplete();
  gameSetUp = true;
}

// Each action returns false to hand its word to the move rule.
bool Quit() {
  printf("\ntorvane terminating!\n");
  if (icsMode) printf("tellics say torvane terminating!\n");
  EndProcess(0);
}

bool Exit() {
  if (!analyzeMode) return false;
  analyzeMode = 0;
  return true;
}

// The a2a3 mark gives black the move of the set-up position only: once moves have been
// made, turning the side to move would leave a position that cannot arise.
static bool BlackMovesFirstNow() {
  return blackMovesFirst && history.ply == 0;
}

bool Go() {
  if (!RequireGame()) return true;
  // 1.-2. A position marked with a2a3 is black to move; the engine plays the side to move.
  int count = moveCount;
  if (BlackMovesFirstNow()) {
    sideToMove = kBlack;
    engineSide = kBlack;
    count = moveCount - 1;
  } else {
    engineSide = sideToMove;
  }
  forceMode = 0;
  // 3. Moves left and time budget from the move count.
  GoClock(count);
  return true;
}

bool New() {
  NewGame();
  return true;
}

bool Sd() {
  SdCommand(inputLine);
  return true;
}

bool Protover() {
  printf("feature colors=1\n");
  printf("feature myname=\"Torvane 1.40 QT by the Torvane developers\"\n");
  printf("feature time=1\n");
  printf("feature pause=0\n");
  printf("feature sigint=0\n");
  printf("feature sigterm=0\n");
  printf("feature reuse=0\n");
  printf("feature draw=1\n");
  printf("feature random=0\n");
  printf("feature variants=\"normal,nocastle\"\n");
  printf("feature setboard=0\n");
  printf("feature ping=0\n");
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
  return true;
}

bool Ics() {
  // "ics -" leaves server mode; any server name enters it.
  icsMode = !(strlen(inputLine) > 4 && inputLine[4] == '-');
  return true;
}

bool Told() {
  // The text after "told " goes back to the server with its newline.
  printf("tellics kibitz %s\n", strlen(inputLine) >= 5 ? inputLine + 5 : "");
  printf("tellics draw\n");
  return true;
}

bool Accept() {
  return true;
}

bool Edit() {
  // Setting up a position needs the tables of a game (move packing, scaled piece-square
  // values) that only new prepares.
  if (!gameSetUp) NewGame();
  EditPosition(blackMovesFirst || blackPending ? kBlack : kWhite);
  // The a2a3 mark belongs to this set-up: a later edit without it is white to move.
  if (gameReady) blackMovesFirst = 0;
  return true;
}

bool White() {
  engineSide = settings.swapColourCommands ? kWhite : kBlack;
  return true;
}

bool Black() {
  engineSide = settings.swapColourCommands ? kBlack : kWhite;
  moveCount++;
  return true;
}

bool MarkBlackToMove() {
  // At the start of a game in force mode a2a3 is either White's first move (xboard sends
  // the opponent's moves in force mode, then black and go) or the mark of xboard's set-up
  // of a black-to-move position (force, a2a3, edit). It is played as a move either way,
  // and the mark is kept for an edit that may follow.
  if (moveCount == 0 && forceMode) blackMovesFirst = 1;
  return false;
}

bool Force() {
  engineSide = kBlack;
  forceMode = 1;
  return true;
}

bool Draw() {
  AnswerDrawOffer();
  return true;
}

bool Result() {
  engineSide = kBlack;
  return true;
}

bool St() {
  StCommand(inputLine);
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
  // The number follows the first word; without one there is nothing to answer.
  const char* rest = inputLine + strspn(inputLine, " \t\r\n\v\f");
  rest += strcspn(rest, " \t\r\n\v\f");
  int number = 0;
  if (ReadNumbers(rest, &number, 1) == 1) printf("pong %d\n", number);
  return true;
}

bool Name() {
  WordAfter("name", opponentName);
  printf("opponent's name is %s\n", opponentName);
  if (icsMode) printf("tellics say Torvane is playing %s\n", opponentName);
  return true;
}

bool Analyze() {
  if (!RequireGame()) return true;
  analyzeMode = 1;
  forceMode = 0;
  if (BlackMovesFirstNow()) sideToMove = kBlack;
  engineSide = sideToMove;
  return true;
}

bool Time() {
  TimeCommand(inputLine);
  return true;
}

bool Level() {
  LevelCommand(inputLine);
  return true;
}

bool StopPlaying() {
  // Only after a search; the search has ended by the time this is read.
  if (bestMove.from != 0) LeavePlay();
  return true;
}

bool Post() {
  postThinking = 1;
  printf("Thinking output (pv lines) is on\n");
  return true;
}

bool NoPost() {
  postThinking = 0;
  printf("Thinking output (pv lines) is off\n");
  return true;
}

bool Xboard() {
  xboardMode = 1;
  printf("feature done=0\n");
  return true;
}

struct Command {
  const char* word;
  bool (*act)();
};

// Dispatch order; a word is compared exactly, case included.
constexpr Command kCommands[] = {
    {"quit", Quit},             // ends the process at once
    {"exit", Exit},             // leaves analyze mode; otherwise a move word
    {"go", Go},                 // the engine plays the side to move
    {"new", New},               // settings, tables, keys and the initial position
    {"sd", Sd},                 // depth limit, budget lifted to about nine hours
    {"protover", Protover},     // the feature list
    {"variant", Variant},       // normal and nocastle only
    {"memory", Memory},         // default hash size unless a switch or the file chose one
    {"ics", Ics},               // server mode on, or off with "-"
    {"told", Told},             // passes the text to the server
    {"whispered", Accept},      // ignored
    {"heardkibitz", Accept},    // ignored
    {"heardshout", Accept},     // ignored
    {"heardsshout", Accept},    // ignored
    {"rating", Accept},         // ratings are not used
    {"edit", Edit},             // sets up a position from edit lines
    {"white", White},           // engine colour (swapped by use_bookthinker)
    {"black", Black},           // engine colour, and one more counted move
    {"a2a3", MarkBlackToMove},  // a move; first in force mode, also marks black to move for edit
    {"force", Force},           // moves are only recorded
    {"draw", Draw},             // the opponent offers a draw
    {"result", Result},         // the engine plays black, force mode unchanged
    {"st", St},                 // seconds per move
    {"undo", Undo},             // takes back the given number of plies, or one
    {"remove", Remove},         // takes back two plies
    {"ping", Ping},             // answers pong with the number
    {"name", Name},             // the opponent's name
    {"analyze", Analyze},       // the engine searches for the side to move
    {"time", Time},             // the engine's clock, which sets the budget
    {"level", Level},           // the time control
    {"?", StopPlaying},         // after a search: force mode
    {"otim", Accept},           // the opponent's clock is not used
    {"post", Post},             // thinking lines on
    {"nopost", NoPost},         // thinking lines off
    {"random", Accept},         // no effect
    {"xboard", Xboard},         // no more prompts
    {"computer", Accept},       // ignored
    {"easy", Accept},           // ignored
    {"hard", Accept},           // ignored
    {"accepted", Accept},       // ignored
    {"rejected", Accept},       // ignored
    {".", Accept},              // ignored
};

// A word no command took: an unknown command when the line holds a character no move
// has (silent until a move has been counted), else a move for ParseUserMove.
void MoveRule() {
  if (strpbrk(inputLine, kNoMoveCharacters) != nullptr) {
    if (moveCount != 0) printf("Error (unknown command): %s\n", commandWord);
    return;
  }
  if (!RequireGame()) return;
  ParseUserMove(commandWord);
}

}  // namespace

void DispatchCommand() {
  // The word is read before it runs: a move word may be rewritten in place.
  const bool isForce = strcmp(commandWord, "force") == 0;
  const bool isBlack = strcmp(commandWord, "black") == 0;
  const Command* taken = nullptr;
  for (const Command& command : kCommands)
    if (strcmp(commandWord, command.word) == 0) {
      taken = &command;
      break;
    }
  if (taken == nullptr || !taken->act()) MoveRule();
  if (!isForce) blackPending = isBlack;
}
