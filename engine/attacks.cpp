// Placeholder until move generation lands.
#include "engine/attacks.h"
uint8_t checkCount;
Checker checkers[2];
int16_t pinDirection[kBoardCells];
void AnalyseChecks() {}
bool IsSquareAttacked(Square, int) { return false; }
