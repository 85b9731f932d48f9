// Move texts: "%c%c%d%c%c%d%c" with the piece letter, or one of the castling texts.
#include "engine/movetext.h"

#include <cstdio>
#include <cstring>

void CopyPathText(char (&into)[8], const char* text) {
  size_t length = strlen(text);
  if (length > 7) {
    while (*text == ' ') {
      text++;
      length--;
    }
    while (length > 0 && text[length - 1] == ' ') length--;
    if (length > 7) length = 7;
  }
  memcpy(into, text, length);
  into[length] = '\0';
}

void FormatPathText(const Move& move, char (&text)[8], const MoveTextForm& form) {
  // Every text but castling's has seven characters and fits as it is written.
  if (!(move.flags & (kShortCastling | kLongCastling))) {
    FormatMoveText(move, text, form);
    return;
  }
  char full[kMoveTextSize];
  FormatMoveText(move, full, form);
  CopyPathText(text, full);
}

void FormatMoveText(const Move& move, char* text, const MoveTextForm& form) {
  const bool ownMove = form.engineSide == position.sideToMove;
  if (move.flags & (kShortCastling | kLongCastling)) {
    const bool isShort = move.flags & kShortCastling;
    if (!form.forceMode) {
      // The engine's own castling is written with the letter O, the opponent's with zeros.
      if (ownMove)
        strcpy(text, isShort ? "  O-O  " : " O-O-O ");
      else
        strcpy(text, isShort ? "  0-0  " : " 0-0-0 ");
      return;
    }
    if (!ownMove) {
      if (position.sideToMove == kWhite)
        strcpy(text, isShort ? "  e1-g1  " : " e1-c1 ");
      else
        strcpy(text, isShort ? "  e8-g8  " : " e8-c8 ");
      return;
    }
  }
  const Piece piece = position.board[move.from];
  text[0] = (piece & kPawn) || form.blankLetters ? ' ' : textLetters.pieceLetters[piece | 1];
  text[1] = FileLetter(move.from);
  text[2] = static_cast<char>('0' + RankOf(move.from));
  // The capture separator: 'x' only for the engine's own captures outside force mode.
  const char captureSeparator = ownMove && !form.forceMode ? 'x' : '-';
  text[3] = move.captured ? captureSeparator : '-';
  text[4] = FileLetter(move.to);
  text[5] = static_cast<char>('0' + RankOf(move.to));
  text[6] = (move.flags & kPromotion) && !form.blankLetters
                ? textLetters.pieceLetters[move.promotion | 1]
                : ' ';
  text[7] = '\0';
}

void FormatCoordinateText(const Move& move, char (&text)[kCoordinateTextSize]) {
  text[0] = FileLetter(move.from);
  text[1] = static_cast<char>('0' + RankOf(move.from));
  text[2] = FileLetter(move.to);
  text[3] = static_cast<char>('0' + RankOf(move.to));
  text[4] = '\0';
  if (!(move.flags & kPromotion)) return;
  switch (move.promotion & kKindBits) {
    case kKnight:
      text[4] = 'n';
      break;
    case kBishop:
      text[4] = 'b';
      break;
    case kRook:
      text[4] = 'r';
      break;
    default:
      text[4] = 'q';
      break;
  }
  text[5] = '\0';
}
