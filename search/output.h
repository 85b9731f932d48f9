// Thinking lines, the server copy, printed lines of moves and the statistics lines.
#pragma once

#include <cstdint>

#include "engine/board.h"

void PrintPath(const PathMove* line);
void PrintThinkingLine(int depth, int16_t score, const PathMove* root);
// The node line, the table line (when the table is on) and the generator line.
void PrintNodeStatistics(double elapsedSeconds);
void PrintTableStatistics();
void PrintGeneratorStatistics();
