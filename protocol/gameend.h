// Game end: resignation, draw claims, the score report and draw offers.
#pragma once

extern int resignCount;
extern int futileAnnounced;
extern int userDrawOffers;
extern int drawOffered;
extern int futilePosition;
extern int insufficientMaterial;
extern int repetitionDraw;
extern int fiftyMoveDraw;

// Each returns true when the game has ended.
bool CheckResignation();
bool CheckDrawClaims();
void ReportScore();
void OfferDraw();
void AnswerDrawOffer();
