// Thinking lines, the server copy, printed lines of moves, the statistics lines, and the
// stop on a stored move that is not legal, which is reported first.
#pragma once

#include <cstdint>

#include "engine/board.h"

void PrintPath(const PathMove* line);
void PrintThinkingLine(int depth, int16_t score, const PathMove* root);
// The node line, the table line (when the table is on) and the generator line.
void PrintNodeStatistics(double elapsedSeconds);
void PrintTableStatistics();
void PrintGeneratorStatistics();
// An early-stop remark ("--> Shortest mate found, stop searching"), when thinking is posted.
void PrintRemark(const char* remark);
void PrintWarning(const char* warning);
// "Illegal move: %s" for a stored move that is not legal where it was found, and with
// `withError` the error line that stops play.
void PrintIllegalTableMove(const char* text, bool withError);
// The blank line that goes with every recomputation of the piece-square sums.
void PrintSumsLine();
// A stored move that is not legal where it was found: reports it (with the error line
// when `withError`), stops the search with its texts in force-mode form and counts
// illegalTableMoves; the report of the search then tells the front end to stop playing.
void StopOnIllegalTableMove(const Move& move, bool withError);
