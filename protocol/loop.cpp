// The process's command loop, the engine's turn and the set-up of a new game.
#include "protocol/loop.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#endif

#include "config/settings.h"
#include "engine/makemove.h"
#include "engine/movetext.h"
#include "engine/position.h"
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
bool analysisIdle;
FILE* inputStream = stdin;

namespace {

// Input read ahead while an analysis searches: the start of the line that stopped it.
// ReadInputLine hands it out first.
char pendingInput[kLineSize];
size_t pendingLength;
bool pendingComplete;

}  // namespace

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

// Appends one character read from the input to the read-ahead, dropping what does not fit
// (a long line is cut as ReadInputLine cuts it). Returns false at end of input.
static bool ReadAhead() {
  const int c = fgetc(inputStream);
  if (c == EOF) return false;
  if (pendingLength < kLineSize - 1) pendingInput[pendingLength++] = static_cast<char>(c);
  if (c == '\n') pendingComplete = true;
  return true;
}

bool ReadInputLine(char* line) {
  // Byte by byte rather than fgets: a NUL byte would hide from strlen how much of a long
  // line was read, and the rest of the line would come back as a command of its own.
  // A line the analysis read ahead, whole or in part, comes first.
  size_t length = pendingLength;
  memcpy(line, pendingInput, length);
  const bool complete = pendingComplete;
  pendingLength = 0;
  pendingComplete = false;
  if (complete) {
    line[length] = '\0';
    return true;
  }
  int c = fgetc(inputStream);
  if (c == EOF && length == 0) {
    line[0] = '\0';
    return false;
  }
  // A line longer than the buffer is cut: the rest up to its newline is dropped.
  for (; c != EOF; c = fgetc(inputStream)) {
    if (length < kLineSize - 1) line[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  line[length] = '\0';
  return true;
}

// True when a read from the input would not block: bytes are waiting or the input has
// ended. Standard input is unbuffered, so no byte hides in the stream's own buffer.
static bool InputReady() {
  const int fd = fileno(inputStream);
  if (fd < 0) return !feof(inputStream);  // a stream in memory (tests) is always ready
#ifdef _WIN32
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD available = 0;
  if (PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return available > 0;
  // Not a pipe: a console or a file, which signals when input is there.
  return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
#else
  pollfd waiting{fd, POLLIN, 0};
  return poll(&waiting, 1, 0) > 0;
#endif
}

bool AnalysisInterrupted() {
  // Reads what has arrived; a "." (a request for a status line) is dropped and the
  // analysis goes on, any other line stops it and waits for the command loop.
  if (pendingComplete) return true;
  while (InputReady()) {
    if (!ReadAhead()) return true;  // the end of input stops the analysis too
    if (!pendingComplete) continue;
    if (pendingInput[0] == '.' && strspn(pendingInput + 1, " \t\r\n") == pendingLength - 1) {
      pendingLength = 0;
      pendingComplete = false;
      continue;
    }
    return true;
  }
  return false;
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
  // Step 1. One line; empty lines and lines of blanks only are ignored.
  if (!ReadInputLine(inputLine)) return 1;
  // Any command lets a finished analysis start again, on whatever the command left.
  analysisIdle = false;
  if (inputLine[0] == '\n') return 0;
  char word[kLineSize];
  const bool hasWord = sscanf(inputLine, "%255s", word) == 1;
  if (!hasWord) return 0;
  // Step 2. The prompt outside xboard mode, then dispatch the word.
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

// One analysis search of the side to move: deeper and deeper until the depth limit, a
// forced result or the next command; the game is left as it is and no move is announced.
static void AnalyseTurn() {
  const EvalPreparation preparation = PrepareEvaluation(sideToMove, true);
  ApplyMaterialVerdict(preparation.verdict);
  StartTurnClock();
  limits.searchDeadline = INT_MAX;
  limits.hardDeadline = INT_MAX;
  limits.interrupted = AnalysisInterrupted;
  printf("\n");  // the blank line that goes with the recomputed sums
  RunSearch(limits.depthLimit, &bestMove, &lastScore);
  limits.interrupted = nullptr;
  movesLeft = movesPerSession - moveCount;
  analysisIdle = true;
}

int EngineTurn() {
  // A game that has filled the history's room is not played on: neither the engine's
  // move nor the search lines above it could be recorded.
  if (history.ply >= kMaxGamePly) {
    printf("Error (game too long): %d plies\n", history.ply);
    LeavePlay();
    if (analyzeMode) analysisIdle = true;
    return 0;
  }
  if (analyzeMode) {
    AnalyseTurn();
    return 0;
  }
  // Step 1. Evaluation for the game phase.
  const EvalPreparation preparation = PrepareEvaluation(engineSide, false);
  ApplyMaterialVerdict(preparation.verdict);
  AnnounceGamePhase(preparation.endgameNow);
  // Step 2. The deadline, then the tables with the blank line of their sums.
  StartTurnClock();
  printf("\n");
  // Step 3. Search; no move means mate or stalemate, which RunSearch has handled.
  RunSearch(limits.depthLimit, &bestMove, &lastScore);
  movesLeft = movesPerSession - moveCount;
  if (bestMove.from == 0) return 0;
  // Step 4. Resignation and draw claims.
  if (CheckResignation()) return EndGame();
  if (CheckDrawClaims()) return EndGame();
  // Step 5. The move in coordinate notation, the board before it, the score report (with
  // the move in the engine's own text form).
  char coordinates[kCoordinateTextSize];
  FormatCoordinateText(bestMove, coordinates);
  printf("move %s\n", coordinates);
  FormatMoveText(bestMove, commandWord, OwnTextForm());
  PrintBoard();
  ReportScore();
  // Step 6. A mate in one is announced and not played on the internal board.
  if (lastScore == kMate - 1) {
    printf("computer mates\n");
    engineSide = kBlack;
    forceMode = 1;
    return 0;
  }
  // Step 7. A draw offer when due, then the move on the internal board.
  OfferDraw();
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
  // A result belongs to a game; an analysis of a stalemate only ends its search.
  if (report.stalemate && !analyzeMode) printf("1/2-1/2 {Stalemate}\n");
  if (report.leavePlay) LeavePlay();
}

bool EnginesTurn() {
  // An analysis runs until it has finished or a command came; a game's turn comes when
  // the engine is to move and not in force mode.
  return gameReady && (analyzeMode ? !analysisIdle : engineSide == sideToMove && !forceMode);
}

void ClearReadAhead() {
  pendingLength = 0;
  pendingComplete = false;
}

int CommandLoop() {
  forceMode = 1;
  for (;;) {
    const int ended = EnginesTurn() ? EngineTurn() : ReadCommand();
    ReportPositionFault();
    if (ended) return 1;
  }
}
