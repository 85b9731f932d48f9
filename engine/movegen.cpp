// Placeholder until move generation lands.
#include "engine/movegen.h"
#include <cstdlib>
int promotionGenerated;
void GenerateMoves(Move**, int* count) { *count = 0; }
void GenerateCaptures(Move**, int* count) { *count = 0; }
int NoLegalMove() { return 1; }
void FreeMoveList(Move* list) { free(list); allocatedMoveLists--; }
