// Game end: resignation, draw claims, the score report and draw offers.
#pragma once

#include "eval/evaltables.h"

// What the game's end depends on: the resignation count, the draw flags and offers.
// Flags once raised stay raised for the process (one game per process).
struct GameEndState {
  int resignCount = 0;
  int futileAnnounced = 0;
  int userDrawOffers = 0;
  int drawOffered = 0;
  int futilePosition = 0;
  int insufficientMaterial = 0;
  int repetitionDraw = 0;
  int fiftyMoveDraw = 0;
};
extern GameEndState gameEnd;
void ResetGameEnd();

constexpr int kResignThreshold = -900;
constexpr int kResignAfter = 3;  // consecutive searches below the threshold
constexpr int kAcceptDrawAt = -300;
constexpr int kFiftyMovePlies = 100;

// Raises the draw flags the material analysis found reasons for (they are never
// lowered): no mating material, or material too even for either side to win, which
// makes the engine offer a draw.
void ApplyMaterialVerdict(const MaterialVerdict& verdict);
// Announces the switch to the endgame when `switched`.
void AnnounceGamePhase(bool switched);

// Each returns true when the game has ended.
bool CheckResignation();
bool CheckDrawClaims();
void ReportScore();
void OfferDraw();
void AnswerDrawOffer();

// How often the current game position has occurred since the last capture or pawn
// move, counting the current occurrence (same side to move, rights and en-passant
// state). Reads only the game's own history below the current ply.
int GameRepetitionCount();
// Plies played since the last capture or pawn move (or since the set-up).
int PliesSinceIrreversible();
// Run right after the engine's own move has been made: claims the draw when that
// move completed a three-fold repetition or the fifty-move rule. True when the game
// has ended.
bool ClaimDrawAfterMove();
