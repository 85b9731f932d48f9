// The search of the strong mode, which a user asks for: the same moves, limits, options,
// statistics and thinking lines as the default search, with its own evaluation, table,
// ordering and pruning.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/board.h"
#include "search/search.h"

// Finds the move of the side to move within `limits`: no iteration starts after
// limits.searchDeadline, the search stops wherever it is at limits.hardDeadline (or when
// limits.interrupted says so), and runs at most limits.depthLimit iterations. Gives the
// best move (from-square 0 for none) and its score from the side to move's view.
SearchReport StrongSearchRoot(Move* bestMove, int16_t* score);

// The static exchange value of a capture, in centipawns for the side that makes it:
// what it wins when both sides go on capturing on the target square with their least
// valuable piece while that pays.
int StaticExchange(const Move& move);

// Allocates the strong search's table now, when it is not there, rather than at the
// start of the next search (a front end that may wait before its first search).
void PrepareStrongTable();
// The bytes of one entry of the strong search's table, which a table size in megabytes
// is counted in.
size_t StrongTableEntryBytes();
// How full the strong search's table is, in thousandths (from a sample of its entries).
int StrongTablePermill();

// Frees the strong search's table (a process that runs many games, such as the fuzz
// target, frees what each allocated).
void ReleaseStrongTable();

// Forgets what earlier searches learnt: a new empty table at the current hash size, and
// the history and the killers cleared, so that the next search runs as the first of a
// process would (the bench, the opening generator).
void ResetStrongSearch();
