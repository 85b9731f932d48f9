// Game end: resignation, draw claims, the score report and draw offers.
#pragma once

#include "eval/evaltables.h"

extern int resignCount;
extern int futileAnnounced;
extern int userDrawOffers;
extern int drawOffered;
extern int futilePosition;
extern int insufficientMaterial;
extern int repetitionDraw;
extern int fiftyMoveDraw;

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
