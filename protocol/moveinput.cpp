// Move input: a typed word is matched against the texts of the legal moves, not
// parsed square by square, so the engine accepts exactly what it would write itself.
#include "protocol/moveinput.h"

#include <cstdio>
#include <cstring>

#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "protocol/session.h"
#include "search/game.h"

MoveInput moveInput;

void ResetMoveInput() {
  moveInput = MoveInput{};
}

namespace {

// Compared length of a coordinate word once the dash is in: e2-e4.
constexpr size_t kCoordinateLength = 5;

bool IsFile(char c) {
  return c >= 'a' && c <= 'h';
}
bool IsRank(char c) {
  return c >= '1' && c <= '8';
}

// The kind a typed promotion letter names, or kEmpty for any other character.
Piece PromotionKind(char letter) {
  switch (letter) {
    case 'q':
    case 'Q':
      return kQueen;
    case 'r':
    case 'R':
      return kRook;
    case 'n':
    case 'N':
      return kKnight;
    case 'b':
    case 'B':
      return kBishop;
    default:
      return kEmpty;
  }
}

Piece PieceKindOfLetter(char letter) {
  switch (letter) {
    case 'N':
      return kKnight;
    case 'B':
      return kBishop;
    case 'R':
      return kRook;
    case 'Q':
      return kQueen;
    case 'K':
      return kKing;
    default:
      return kEmpty;
  }
}

// Ng1f3: a piece letter before a full from- and to-square is dropped when the side to
// move has that piece on the from-square; the squares then name the move on their own.
void StripPieceLetter(char* word) {
  const Piece kind = PieceKindOfLetter(word[0]);
  if (kind == kEmpty || strlen(word) != 5) return;
  if (!IsFile(word[1]) || !IsRank(word[2]) || !IsFile(word[3]) || !IsRank(word[4])) return;
  const Piece piece = position.board[MakeSquare(word[1] - 'a' + 1, word[2] - '0')];
  if (!IsPieceOf(piece, position.sideToMove) || (piece & kKindBits) != kind) return;
  memmove(word, word + 1, 5);  // the terminator moves with it
}

// The castling words of the side to move become the texts its castling is written with
// outside force mode; every word adds the castling bonus for each right held.
// Returns true when the word was rewritten; adds the bonus to *scoreBonus. Only the mover's own
// words are taken, and short castling is written with its trailing blank: either way round, a
// refused castling word would play another castling than the one sent. The flags only record that a
// word was rewritten: were they to stop later rewrites, a castling word refused once, or a castling
// taken back, would leave the opponent no way to castle.
bool RewriteCastling(char* word, int* scoreBonus) {
  const uint8_t rights = history.castlingRights[history.ply];
  const bool white = position.sideToMove == kWhite;
  int& textUsed = white ? moveInput.whiteCastlingTextUsed : moveInput.blackCastlingTextUsed;
  if (rights & (white ? kWhiteShort : kBlackShort)) {
    *scoreBonus += 40;
    if (strcmp(word, white ? "e1g1" : "e8g8") == 0) {
      strcpy(word, "0-0 ");  // not a prefix of "0-0-0"
      textUsed = 1;
      return true;
    }
  }
  if (rights & (white ? kWhiteLong : kBlackLong)) {
    *scoreBonus += 40;
    if (strcmp(word, white ? "e1c1" : "e8c8") == 0) {
      strcpy(word, "0-0-0");
      textUsed = 1;
      return true;
    }
  }
  return false;
}

// e2e4 -> e2-e4, e7e8q -> e7-e8, e2 -> e2-: the dash after the from-square, cut
// after five characters.
void InsertDash(char* word) {
  char dashed[kCoordinateLength + 1];
  dashed[0] = word[0];
  dashed[1] = word[1];
  dashed[2] = '-';
  size_t length = 3;
  for (const char* rest = word + 2; *rest != '\0' && length < kCoordinateLength; rest++)
    dashed[length++] = *rest;
  dashed[length] = '\0';
  memcpy(word, dashed, length + 1);
}

// Plays the first legal move whose text (leading blanks skipped) begins with the
// word; a promotion must be to `promotion`. Returns true when a move was found.
bool PlayMatchingMove(const char* word, Piece promotion, const char* typed) {
  // The texts of a move the opponent makes: in analysis the engine "plays" the side to
  // move, and its own texts (Nf3xe5, O-O) would match no typed word.
  // Piece and promotion letters are blanks: the typed word is compared by its squares
  // alone, and the move enters the game's history with the same text.
  const MoveTextForm form{1 - position.sideToMove, play.forceMode != 0, true};
  Move* list = nullptr;
  int count = 0;
  GenerateMoves(&list, &count);
  const size_t length = strlen(word);
  Move chosen{};
  bool found = false;
  for (int i = 0; i < count && !found; i++) {
    char text[kMoveTextSize];
    FormatMoveText(list[i], text, form);
    const char* shown = text;
    while (*shown == ' ') shown++;
    if (strncmp(shown, word, length) != 0) continue;
    if ((list[i].flags & kPromotion) && (list[i].promotion & kKindBits) != promotion) continue;
    chosen = list[i];
    found = true;
  }
  if (count > 0) FreeMoveList(list);
  if (!found) return false;
  // The per-ply arrays keep room for the search line above the game.
  if (history.ply >= kMaxGamePly) {
    printf("Error (game too long): %s\n", typed);
    LeavePlay();
    return true;
  }
  MakeMove(chosen, form);
  play.moveCount++;
  return true;
}

}  // namespace

MoveWordResult ParseUserMove(char* word) {
  MoveWordResult result{false, 0};
  char typed[kLineSize];
  snprintf(typed, sizeof typed, "%s", word);

  // Step 1. The empty word: the first one after new is ignored, later ones are an error.
  // In force mode it names nothing (it would be a prefix of every move).
  if (word[0] == '\0') {
    if (play.forceMode) return result;
    result.taken = true;
    if (moveInput.ignoreEmptyMove) {
      moveInput.ignoreEmptyMove = 0;
      return result;
    }
    printf("Error: (move required)\n");
    LeavePlay();
    return result;
  }
  StripPieceLetter(word);

  // Step 2. A dashed word is taken as written, a castling word becomes its text.
  // The promotion letter stands right after the to-square.
  char promotionLetter = '\0';
  bool compareAsWritten = false;
  if (!play.forceMode) {
    if (strchr(word, '-') != nullptr) {
      if (strlen(word) > kCoordinateLength) promotionLetter = word[kCoordinateLength];
      compareAsWritten = true;
    } else if (RewriteCastling(word, &result.scoreBonus)) {
      result.taken = PlayMatchingMove(word, kQueen, typed);
      return result;
    }
  }
  if (!compareAsWritten) {
    // Step 3. The dash after the from-square (in force mode also into a dashed word).
    const size_t length = strlen(word);
    if (length < 2) return result;  // not even a square: names no move
    if (length > 4) promotionLetter = word[4];
    InsertDash(word);
    // Anything but a file letter first names no move (piece letters are gone).
    if (!IsFile(word[0])) return result;
  }
  // Step 4. The letter is never compared; it chooses the piece, a queen when there is none.
  Piece promotion = PromotionKind(promotionLetter);
  if (promotion != kEmpty && strlen(word) > kCoordinateLength) word[kCoordinateLength] = '\0';
  if (promotion == kEmpty) promotion = kQueen;
  // Step 5. Play the first legal move whose text begins with the word.
  result.taken = PlayMatchingMove(word, promotion, typed);
  return result;
}

void UndoMoves(const char* text) {
  if (history.ply == 0) {
    printf("Error: no moves to take back\n");
    LeavePlay();
    return;
  }
  int wanted = 1;
  if (text != nullptr && text[0] != '\0') {
    int read;
    if (sscanf(text, "%d", &read) != 1) return;  // not a number: nothing is taken back
    wanted = static_cast<int16_t>(read);         // the count is a 16-bit value
  }
  const int count = wanted < history.ply ? wanted : history.ply;
  for (int i = 0; i < count; i++) {
    // Moves are numbered from the side that moved first at ply 0.
    const int ply = history.ply;
    const bool whiteFirst = (position.sideToMove == kWhite) == (ply % 2 == 0);
    if (whiteFirst)
      printf("Undoing move %d.%s", (ply - 1) / 2 + 1, (ply - 1) % 2 ? ".." : "");
    else
      printf("Undoing move %d.%s", ply / 2 + 1, ply % 2 ? ".." : "");
    printf("%s\n", history.historyText[ply - 1]);
    UnmakeMove();
  }
}
