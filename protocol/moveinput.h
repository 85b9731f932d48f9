// Move input: a typed word matched against the texts of the legal moves.
#pragma once

extern int ignoreEmptyMove;
extern int whiteCastlingTextUsed;
extern int blackCastlingTextUsed;

// Plays the legal move the word names (rewriting the word in place). Returns false,
// having changed nothing, when the word names no legal move of the position.
bool ParseUserMove(char* word);
