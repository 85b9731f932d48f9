// Placeholder until the game-end rules land.
#include "protocol/gameend.h"
int resignCount;
int futileAnnounced;
int userDrawOffers;
int drawOffered;
int futilePosition;
int insufficientMaterial;
int repetitionDraw;
int fiftyMoveDraw;
bool CheckResignation() { return false; }
bool CheckDrawClaims() { return false; }
void ReportScore() {}
void OfferDraw() {}
void AnswerDrawOffer() {}
