// Move input: a typed word matched against the texts of the legal moves.
#pragma once

extern int ignoreEmptyMove;
extern int whiteCastlingTextUsed;
extern int blackCastlingTextUsed;

// Plays the legal move the word names (rewriting the word in place), or does nothing.
void ParseUserMove(char* word);
