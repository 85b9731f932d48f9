// Placeholder until move input lands.
#include "protocol/moveinput.h"
int ignoreEmptyMove;
int whiteCastlingTextUsed;
int blackCastlingTextUsed;
void ParseUserMove(char*) {}
