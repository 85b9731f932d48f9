// Placeholder until the evaluation lands.
#include "eval/evaltables.h"
uint16_t pieceValue[128];
int16_t evalTable[2][6][kSquareLimit];
int structureScore;
int endgameReached;
int raisedPawnValue;
void SetPieceValues() {}
void ScalePieceSquareTables() {}
void AnalyseMaterial() {}
void CheckGamePhase() {}
void FillEvalTables() {}
void SumEvalTables() {}
