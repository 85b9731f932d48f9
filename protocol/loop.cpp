// The process's command loop, the engine's turn and the set-up of a new game.
#include "protocol/loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/settings.h"
#include "engine/makemove.h"
#include "engine/movetext.h"
#include "eval/evaltables.h"
#include "protocol/clock.h"
#include "protocol/commands.h"
#include "protocol/display.h"
#include "protocol/gameend.h"
#include "protocol/moveinput.h"
#include "search/game.h"
#include "search/search.h"
#include "search/ttable.h"

uint8_t engineSide;
int forceMode;
int analyzeMode;
int icsMode;
int xboardMode;
int moveCount;
int16_t lastScore;
Move bestMove;
char inputLine[kLineSize];
char commandWord[kLineSize];
bool gameReady;
FILE* inputStream = stdin;

void PrintBanner() {
  printf("\nTorvane chess engine v%s\n", "1.40 QT");
  printf("------------------------------\n");
  printf("Search and evaluation by the Torvane developers, 2026\n");
  printf("WinBoard/xboard protocol support, last updated December 2026\n");
}

void ReportAllocations() {
  printf("Allocated move lists: %d\n", allocatedMoveLists);
  printf("Allocated path moves: %d\n", allocatedPathMoves);
}

void LeavePlay() {
  engineSide = kBlack;
  stopSearch = 1;
  forceMode = 1;
}

void (*endProcessHook)(int code);

[[noreturn]] void EndProcess(int code) {
  fflush(stdout);
  if (endProcessHook) endProcessHook(code);
  exit(code);
}

[[noreturn]] static void EndOnFailedAllocation() {
  printf("ERROR: malloc van ptr mislukt\n");
  EndProcess(0);
}

void InstallFailureHandlers() {
  allocationFailureHandler = EndOnFailedAllocation;
}

MoveTextForm OwnTextForm() {
  return MoveTextForm{engineSide, forceMode != 0};
}

SearchOptions OwnSearchOptions() {
  return SearchOptions{analyzeMode != 0,    postThinking != 0, icsMode != 0,
                       positionEdited != 0, forceMode != 0,    false};
}

void ReportPositionFault() {
  if (pieceCodeFault.selector == nullptr) return;
  // The two selectors have always written their complaint differently.
  const bool keys = strcmp(pieceCodeFault.selector, "GetHashTable") == 0;
  printf(keys ? "ERROR: wrong piece %d in %s\n" : "Error: wrong piece %d in %s\n",
         pieceCodeFault.piece, pieceCodeFault.selector);
  pieceCodeFault = PieceCodeFault{};
  LeavePlay();
}

bool ReadInputLine(char* line) {
  // Byte by byte rather than fgets: a NUL byte would hide from strlen how much of a long
  // line was read, and the rest of the line would come back as a command of its own.
  int c = fgetc(inputStream);
  if (c == EOF) {
    line[0] = '\0';
    return false;
  }
  // A line longer than the buffer is cut: the rest up to its newline is dropped.
  size_t length = 0;
  for (; c != EOF; c = fgetc(inputStream)) {
    if (length < kLineSize - 1) line[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  line[length] = '\0';
  return true;
}

void PrepareEmptyGame() {
  if (!BeginGameSetUp(true)) {
    printf("\nERROR: nrTtBits must be at least %d.\n", kMinTableBits);
    EndProcess(0);
  }
}

void InitGame() {
  ReadSettings("torvane.ini");
  PrepareEmptyGame();
  SetupInitialPosition();
  FinishGameSetUp();
  ignoreEmptyMove = 1;
  forceMode = 0;
  limits.depthLimit = 80;
  moveCount = 0;
  timeBudget = 0;
  movesLeftTenth = 0;
  gameReady = true;
}

int ReadCommand() {
  // 1.-2. One line; empty lines and lines of blanks only are ignored.
  if (!ReadInputLine(inputLine)) return 1;
  if (inputLine[0] == '\n') return 0;
  char word[kLineSize];
  const bool hasWord = sscanf(inputLine, "%255s", word) == 1;
  if (!hasWord) return 0;
  // 3.-4. The prompt outside xboard mode, then dispatch the word.
  if (!xboardMode) printf("\n> ");
  memcpy(commandWord, word, sizeof word);
  DispatchCommand();
  return 0;
}

// Ends the game (and with it the process): the loop returns after this.
static int EndGame() {
  engineSide = kBlack;
  forceMode = 1;
  return 1;
}

int EngineTurn() {
  // A game that has filled the history's room is not played on: neither the engine's
  // move nor the search lines above it could be recorded.
  if (history.ply >= kMaxGamePly) {
    printf("Error (game too long): %d plies\n", history.ply);
    LeavePlay();
    return 0;
  }
  // 1.-4. Evaluation for the game phase, the deadline, the tables.
  const EvalPreparation preparation = PrepareEvaluation(engineSide, analyzeMode != 0);
  ApplyMaterialVerdict(preparation.verdict);
  AnnounceGamePhase(preparation.endgameNow);
  StartTurnClock();
  printf("\n");  // the blank line that goes with the recomputed sums
  // 5.-7. Search; no move means mate or stalemate, which RunSearch has handled.
  RunSearch(limits.depthLimit, &bestMove, &lastScore);
  movesLeft = movesPerSession - moveCount;
  if (bestMove.from == 0) return 0;
  // 8.-9. Resignation and draw claims.
  if (!analyzeMode && CheckResignation()) return EndGame();
  if (CheckDrawClaims()) return EndGame();
  // 10.-12. The move, the board before it, the score report.
  FormatMoveText(bestMove, commandWord, OwnTextForm());
  printf("move %s\n", commandWord);
  PrintBoard();
  ReportScore();
  // 13. A mate in one is announced and not played on the internal board.
  if (lastScore == kMate - 1) {
    printf("computer mates\n");
    engineSide = kBlack;
    forceMode = 1;
    return 0;
  }
  // 14.-15. A draw offer when due, then the move on the internal board.
  if (!analyzeMode) OfferDraw();
  MakeMove(bestMove, OwnTextForm());
  // A repetition or fifty-move draw completed by the engine's own move is claimed now.
  if (ClaimDrawAfterMove()) return EndGame();
  return 0;
}

void RunSearch(int8_t depth, Move* move, int16_t* score) {
  // The search always plays for the side to move.
  engineSide = sideToMove;
  searchOptions = OwnSearchOptions();
  const SearchReport report = SearchRoot(depth, move, score);
  if (report.stalemate) printf("1/2-1/2 {Stalemate}\n");
  if (report.leavePlay) LeavePlay();
}

int CommandLoop() {
  forceMode = 1;
  for (;;) {
    const bool enginesTurn = gameReady && engineSide == sideToMove && !forceMode;
    const int ended = enginesTurn ? EngineTurn() : ReadCommand();
    ReportPositionFault();
    if (ended) return 1;
  }
}
