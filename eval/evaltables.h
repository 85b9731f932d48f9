// Material values, piece-square tables and the game phase, prepared once per search.
#pragma once

#include <cstdint>

#include "engine/board.h"

extern uint16_t pieceValue[128];
// Piece-square tables per colour and kind (0 pawn .. 5 king), indexed by square.
extern int16_t evalTable[2][6][kSquareLimit];
extern int structureScore;
extern int endgameReached;
extern int raisedPawnValue;
// 1000 / pawn value (at least 1): the divisor of the scaled piece-square tables.
extern int tableScale;

void SetPieceValues();
void ScalePieceSquareTables();
void AnalyseMaterial();
// Switches to the endgame once both sides' material is 5000 or less.
void CheckGamePhase();
void FillEvalTables();
void SumEvalTables();
