// The engine's turn: a game move with its reports, or one analysis search.
#include "protocol/turn.h"

#include <climits>
#include <cstdio>

#include "config/settings.h"
#include "driver/request.h"
#include "engine/makemove.h"
#include "engine/movetext.h"
#include "eval/evaltables.h"
#include "protocol/clock.h"
#include "protocol/display.h"
#include "protocol/gameend.h"
#include "protocol/input.h"
#include "protocol/ponder.h"
#include "protocol/session.h"
#include "search/game.h"
#include "search/search.h"

// Ends the game (and with it the process): the loop returns after this.
static int EndGame() {
  play.engineSide = kBlack;
  play.forceMode = 1;
  return 1;
}

// One analysis search of the side to move: deeper and deeper until the depth limit, a
// forced result or the next command; the game is left as it is and no move is announced.
static void AnalyseTurn() {
  const EvalPreparation preparation = PrepareEvaluation(position.sideToMove, true);
  ApplyMaterialVerdict(preparation.verdict);
  StartTurnClock();
  limits.searchDeadline = INT_MAX;
  limits.hardDeadline = INT_MAX;
  limits.interrupted = AnalysisInterrupted;
  printf("\n");  // the blank line that goes with the recomputed sums
  RunSearch(&lastSearch.bestMove, &lastSearch.lastScore);
  limits.interrupted = nullptr;
  timeControl.movesLeft = timeControl.movesPerSession - play.moveCount;
  play.analysisIdle = true;
}

int EngineTurn() {
  // A game that has filled the history's room is not played on: neither the engine's
  // move nor the search lines above it could be recorded.
  if (history.ply >= kMaxGamePly) {
    printf("Error (game too long): %d plies\n", history.ply);
    LeavePlay();
    if (modes.analyzeMode) play.analysisIdle = true;
    return 0;
  }
  if (modes.analyzeMode) {
    AnalyseTurn();
    return 0;
  }
  // Step 1. Evaluation for the game phase.
  const EvalPreparation preparation = PrepareEvaluation(play.engineSide, false);
  ApplyMaterialVerdict(preparation.verdict);
  AnnounceGamePhase(preparation.endgameNow);
  // Step 2. The deadline, then the tables with the blank line of their sums.
  if (settings.strongMode)
    StartStrongTurnClock();
  else
    StartTurnClock();
  printf("\n");
  // Step 3. Search, unless a ponder hit has searched already; no move means mate or
  // stalemate, which RunSearch has handled.
  if (!TakePonderResult(&lastSearch.bestMove, &lastSearch.lastScore, &lastSearch.ponderMove)) {
    // The strong mode moves at once on "?"; the default mode reads nothing while it
    // thinks, and takes "?" after its move.
    if (settings.strongMode) limits.interrupted = MoveNowRequested;
    RunSearch(&lastSearch.bestMove, &lastSearch.lastScore);
    limits.interrupted = nullptr;
  }
  timeControl.movesLeft = timeControl.movesPerSession - play.moveCount;
  if (lastSearch.bestMove.from == 0) return 0;
  // Step 4. Resignation and draw claims.
  if (CheckResignation()) return EndGame();
  if (CheckDrawClaims()) return EndGame();
  // Step 5. The move in coordinate notation, the board before it, the score report (with
  // the move in the engine's own text form).
  char coordinates[kCoordinateTextSize];
  FormatCoordinateText(lastSearch.bestMove, coordinates);
  printf("move %s\n", coordinates);
  FormatMoveText(lastSearch.bestMove, input.commandWord, OwnTextForm());
  PrintBoard();
  ReportScore();
  // Step 6. A mate in one is announced and not played on the internal board.
  if (lastSearch.lastScore == kMate - 1) {
    printf("computer mates\n");
    play.engineSide = kBlack;
    play.forceMode = 1;
    return 0;
  }
  // Step 7. A draw offer when due, then the move on the internal board.
  OfferDraw();
  MakeMove(lastSearch.bestMove, OwnTextForm());
  // A repetition or fifty-move draw completed by the engine's own move is claimed now.
  if (ClaimDrawAfterMove()) return EndGame();
  return 0;
}

void RunSearch(Move* move, int16_t* score) {
  // The search always plays for the side to move.
  play.engineSide = position.sideToMove;
  // The strong clock hears of each iteration of a game's search.
  limits.iterationDone = settings.strongMode && !modes.analyzeMode ? StrongIterationDone : nullptr;
  const SearchResult result =
      RunSearchRequest(SearchRequest{settings.strongMode != 0, limits, OwnSearchOptions(), *score});
  *move = result.bestMove;
  *score = result.score;
  lastSearch.ponderMove = result.report.ponderMove;
  const SearchReport& report = result.report;
  // A result belongs to a game; an analysis of a stalemate only ends its search.
  if (report.stalemate && !modes.analyzeMode) printf("1/2-1/2 {Stalemate}\n");
  if (report.leavePlay) LeavePlay();
}

bool EnginesTurn() {
  // An analysis runs until it has finished or a command came; a game's turn comes when
  // the engine is to move and not in force mode.
  return play.gameReady &&
         (modes.analyzeMode ? !play.analysisIdle
                            : play.engineSide == position.sideToMove && !play.forceMode);
}
