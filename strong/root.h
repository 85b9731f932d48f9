// The strong mode's search of a turn, which a user asks for: the same moves, limits,
// options, statistics and thinking lines as the default search, with its own evaluation,
// table, ordering and pruning.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "search/search.h"

// Finds the move of the side to move within `limits`: no iteration starts after
// limits.searchDeadline, the search stops wherever it is at limits.hardDeadline (or when
// limits.interrupted says so), and runs at most limits.depthLimit iterations. Gives the
// best move (from-square 0 for none) and its score from the side to move's view.
SearchReport StrongSearchRoot(Move* bestMove, int16_t* score);

// Forgets what earlier searches learnt: a new empty table at the current hash size, and
// the history and the killers cleared, so that the next search runs as the first of a
// process would (the bench, the opening generator).
void ResetStrongSearch();
