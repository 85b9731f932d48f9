// Placeholder until the search lands.
#include "search/output.h"
void PrintPath(const PathMove*) {}
void PrintThinkingLine(int, int16_t, const PathMove*) {}
void PrintNodeStatistics(double) {}
void PrintTableStatistics() {}
void PrintGeneratorStatistics() {}
