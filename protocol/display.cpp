// Placeholder until the board display lands.
#include "protocol/display.h"
int positionEdited;
void PrintBoard() {}
void UndoMoves(const char*) {}
void EditPosition() {}
void PlacePieceText(const char*) {}
