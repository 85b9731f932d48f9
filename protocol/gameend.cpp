// Resignation, draw claims, the score report, draw offers and the answer to the
// opponent's offers, with the lines for the chess server.
#include "protocol/gameend.h"

#include <climits>
#include <cstdio>

#include "engine/board.h"
#include "protocol/input.h"
#include "protocol/session.h"

GameEndState gameEnd;

void ResetGameEnd() {
  gameEnd = GameEndState{};
}

void ApplyMaterialVerdict(const MaterialVerdict& verdict) {
  if (verdict.insufficientMaterial) gameEnd.insufficientMaterial = 1;
  if (verdict.futilePosition) gameEnd.drawOffered = gameEnd.futilePosition = 1;
}

void AnnounceGamePhase(bool switched) {
  if (switched) printf("\n[Torvane] endgame reached\n");
}

int GameRepetitionCount() {
  return 1 + EarlierOccurrences(INT_MAX);
}

int PliesSinceIrreversible() {
  return history.ply - history.lastIrreversiblePly[history.ply];
}

// Sets the two rule flags from the game position at the current ply. The search
// writes the same flags for its own lines, so they are recomputed here.
static void FindRuleDraws() {
  gameEnd.repetitionDraw = GameRepetitionCount() >= 3;
  gameEnd.fiftyMoveDraw = PliesSinceIrreversible() >= kFiftyMovePlies;
}

static bool ClaimDraw(const char* reason) {
  printf("1/2-1/2 {%s}\n", reason);
  printf("game is a draw\n");
  return true;
}

// The repetition and fifty-move claims, in that order.
static bool ClaimRuleDraw() {
  FindRuleDraws();
  if (gameEnd.repetitionDraw) return ClaimDraw("Draw by three-fold repetition");
  if (gameEnd.fiftyMoveDraw) return ClaimDraw("Draw by fifty move rule");
  return false;
}

bool CheckResignation() {
  // A position that is drawn by rule is claimed below, never resigned.
  FindRuleDraws();
  if (gameEnd.insufficientMaterial || gameEnd.repetitionDraw || gameEnd.fiftyMoveDraw) return false;
  if (lastSearch.lastScore >= kResignThreshold) {
    gameEnd.resignCount = 0;
    return false;
  }
  printf("[torvane] score is %d | concede score is -%d\n", lastSearch.lastScore, -kResignThreshold);
  if (modes.icsMode)
    printf("tellics whisper [torvane] score is %d | concede score is -%d\n", lastSearch.lastScore,
           -kResignThreshold);
  if (++gameEnd.resignCount < kResignAfter) return false;
  printf(play.engineSide == kWhite ? "0-1 {White resigns}\n" : "1-0 {Black resigns}\n");
  printf("resign\n");
  if (modes.icsMode) printf("tellics say I resign\n");
  return true;
}

bool CheckDrawClaims() {
  if (gameEnd.insufficientMaterial) return ClaimDraw("Draw by insufficient material");
  return ClaimRuleDraw();
}

bool ClaimDrawAfterMove() {
  return ClaimRuleDraw();
}

void ReportScore() {
  if (modes.icsMode) printf("tellics whisper kibitz %s\n", input.commandWord);
  const double pawns = lastSearch.lastScore / 100.0;
  // A score of 0 is written -0.00 and a negative one +-1.50: the sign is only a
  // marker of "not zero".
  printf("\nbest move score = %s%0.2f\n", lastSearch.lastScore != 0 ? "+" : "-", pawns);
  if (modes.icsMode) printf("tellics whisper kibitz best move score = %0.2f\n", pawns);
}

static void PrintDrawOffer() {
  printf("\noffer draw\n");
  if (modes.icsMode) printf("tellics say offer draw\n");
}

void OfferDraw() {
  if (play.moveCount >= 240 && lastSearch.lastScore <= 0 && !gameEnd.drawOffered) {
    PrintDrawOffer();
    gameEnd.drawOffered = 1;
  } else if (gameEnd.futilePosition && !gameEnd.futileAnnounced) {
    printf("\n[Torvane] futile position\n");
    PrintDrawOffer();
    gameEnd.futileAnnounced = 1;
  }
  // Late in the game the offer may be repeated.
  if (play.moveCount == 300 || play.moveCount == 320 || play.moveCount == 340 ||
      play.moveCount == 360 || play.moveCount == 380)
    gameEnd.drawOffered = 0;
}

void AnswerDrawOffer() {
  if (gameEnd.drawOffered || lastSearch.lastScore <= kAcceptDrawAt) {
    printf("\nTorvane accepts your offer!\n");
    PrintDrawOffer();
    return;
  }
  // An interface reads any line holding both "offer" and "draw" as the engine's own
  // offer, and one it has just made itself as an agreed draw: under an interface
  // the decline leaves out "offer".
  const char* declined = modes.xboardMode ? "draw declined!" : "draw offer declined!";
  gameEnd.userDrawOffers++;
  if (gameEnd.userDrawOffers <= 4) {
    printf("\n%s\n", declined);
    printf("Torvane is still optimistic about it's chances\n");
    printf("to win!\n");
    if (modes.icsMode) {
      printf("tellics say %s\n", declined);
      printf("tellics say still optimistic about my chances\n");
    }
  } else if (gameEnd.userDrawOffers <= 9) {
    printf("\n%s\n", declined);
    printf("Will you stop asking me for a draw! Do you think\n");
    printf("I'm stupid or something? - you are going to lose sucker!\n");
  } else {
    gameEnd.userDrawOffers = 0;  // the tenth goes unanswered and the cycle starts again
  }
}
