// Move input: a typed word matched against the texts of the legal moves.
#pragma once

// The move input's memory within a game; new starts it afresh.
struct MoveInput {
  // The first empty move word after new is ignored.
  int ignoreEmptyMove = 1;
  // Whether a castling word of each side has been rewritten to its castling text.
  int whiteCastlingTextUsed = 0;
  int blackCastlingTextUsed = 0;
};
extern MoveInput moveInput;
void ResetMoveInput();

// What a move word did.
struct MoveWordResult {
  bool taken;  // false: the word names no legal move, and nothing changed
  // The castling bonus a castling word of the side to move adds to the last score
  // (40 for each castling right it holds), whether or not the word was a castling.
  int scoreBonus;
};

// Plays the legal move the word names (rewriting the word in place).
MoveWordResult ParseUserMove(char* word);
// Takes back the number of plies the text names (one when it is empty or null).
void UndoMoves(const char* text);
