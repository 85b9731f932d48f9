// The strong mode's node functions: the principal variation search and the quiescence
// search below it, on the record of strong/state.h and the table of strong/table.h.
#pragma once

// The score of the current position searched `depth` plies deep within (alpha, beta),
// `ply` plies from the root; the root (ply 0) records its best move in strong.rootBest.
// `nullAllowed` is false right after a passed move.
int Search(int depth, int alpha, int beta, int ply, bool nullAllowed);
// The captures (every move in check) of the current position until it is quiet.
int Quiesce(int alpha, int beta, int ply);
// Whether the side to move is in check.
bool InCheck();
// Fills the table of late-move reductions by depth and move number, once.
void EnsureReductions();
