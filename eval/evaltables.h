// Material values, piece-square tables and the game phase, prepared once per search
// (the tables themselves, pieceValue and evalTable, live with the position).
#pragma once

#include <cstdint>

#include "engine/board.h"

// The game phase and the figures the evaluation tables were prepared with.
struct EvalState {
  int structureScore;
  int endgameReached;
  int raisedPawnValue;
  // 1000 / pawn value (at least 1): the divisor of the scaled piece-square tables.
  int tableScale = 1;
};
extern EvalState evalState;

// What the material count says about a draw: no side can mate (in the endgame), or
// the material left is too even for either side to win (the engine then offers a
// draw). The front end owns the draw flags these set.
struct MaterialVerdict {
  bool insufficientMaterial;
  bool futilePosition;
};

// The evaluation for a search by the engine playing `own`: the material analysis, the
// game-phase check and the tables of the phase with their sums. The front end acts on
// the verdict and announces a switch to the endgame.
struct EvalPreparation {
  MaterialVerdict verdict;
  bool endgameNow;  // the phase switched to the endgame with this preparation
};
EvalPreparation PrepareEvaluation(int own, bool analyzing);

void SetPieceValues();
void ScalePieceSquareTables();
// Structure score of the engine's colour `own`, the draw verdict, the piece values for
// the phase and the scaled tables.
MaterialVerdict AnalyseMaterial(int own);
// Switches to the endgame once both sides' material is 5000 or less (never while
// analysing); true when it switched now.
bool CheckGamePhase(bool analyzing);
// The twelve tables of the current phase, then the sums.
void FillEvalTables();
// pieceSquareSum of both colours recomputed from the tables.
void SumEvalTables();
