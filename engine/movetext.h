// The one formatter of move texts ("%c%c%d%c%c%d%c" and the castling texts).
#pragma once

#include "engine/board.h"

// Longest text (force-mode short castling) plus its terminator.
constexpr int kMoveTextSize = 10;
// A move in coordinate notation (e7e8q) plus its terminator.
constexpr int kCoordinateTextSize = 6;

// Whose moves are written as the engine's own: the colour the engine plays, and whether
// it is in force mode (outside force mode its captures show 'x' and its castling the
// letter O; in force mode the opponent's castling is written in coordinates).
struct MoveTextForm {
  int engineSide;
  bool forceMode;
  // Piece and promotion letters written as blanks, so that a text compares by squares
  // alone (the move input's matching).
  bool blankLetters = false;
};

// Copies a move text into an 8-byte PathMove field; the nine-character force-mode
// castling texts lose their surrounding blanks so that they fit.
void CopyPathText(char (&into)[8], const char* text);
// Writes the text of a move of the current position (not yet played) into `text` (at
// least kMoveTextSize bytes) in the given form.
void FormatMoveText(const Move& move, char* text, const MoveTextForm& form);
// The text of a move in the 8 bytes of a line node: as FormatMoveText writes it, the
// nine-character castling texts without their surrounding blanks (see CopyPathText).
void FormatPathText(const Move& move, char (&text)[8], const MoveTextForm& form);
// Writes a move in the protocol's coordinate notation, the form every GUI reads: from-
// and to-square, a lower-case promotion letter, castling as the king's move (e1g1).
void FormatCoordinateText(const Move& move, char (&text)[kCoordinateTextSize]);
