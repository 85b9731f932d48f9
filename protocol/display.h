// Board diagram, taking moves back and setting up positions.
#pragma once

extern int positionEdited;

void PrintBoard();
void UndoMoves(const char* text);
void EditPosition();
void PlacePieceText(const char* text);
