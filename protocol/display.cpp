// The board diagram, undo and remove, and the edit mode that sets up positions.
#include "protocol/display.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/attacks.h"
#include "engine/board.h"
#include "engine/fen.h"
#include "engine/keys.h"
#include "engine/makemove.h"
#include "engine/position.h"
#include "eval/evaltables.h"
#include "protocol/commands.h"
#include "protocol/loop.h"
#include "search/game.h"

int positionEdited;

void PrintBoard() {
  // Step 1. The state line: side, en-passant square, rights, material and sums, key.
  const int ply = history.ply;
  printf("%s\t", sideToMove == kWhite ? "WTM" : "BTM");
  const Square ep = history.enPassantSquare[ply];
  if (ep != kNoEnPassant) {
    char square[8];
    snprintf(square, sizeof square, "%c%d", FileLetter(ep), RankOf(ep));
    printf("%s\t", square);
  }
  const uint8_t rights = history.castlingRights[ply];
  if (rights & kWhiteShort) printf("WS ");
  if (rights & kWhiteLong) printf("WL ");
  if (rights & kBlackShort) printf("BS ");
  if (rights & kBlackLong) printf("BL ");
  for (int colour = kWhite; colour >= kBlack; colour--) {
    const int sum = pieceSquareSum[colour];
    printf(colour == kWhite ? "%llu%c%d" : " %llu%c%d",
           static_cast<unsigned long long>(material[colour]), sum < 0 ? '-' : '+', abs(sum));
  }
  const uint64_t key1 = history.hashKey[ply].key1;
  printf("\t(%lx,%lx)", static_cast<unsigned long>(key1 & 0xffffffffu),
         static_cast<unsigned long>(key1 >> 32));
  // Step 2. The diagram, rank 8 at the top; ':' marks the dark squares.
  printf("\n+--------------------------+\n");
  for (int rank = 8; rank >= 1; rank--) {
    printf("%d |", rank);
    for (int file = 1; file <= 8; file++) {
      const char marker = (file + rank) % 2 ? ':' : ' ';
      const Piece piece = board[MakeSquare(file, rank)];
      printf("%c%c%c", marker, piece == kEmpty ? marker : pieceLetters[piece], marker);
    }
    printf("|\n");
  }
  printf("+--------------------------+\n");
  printf("    A  B  C  D  E  F  G  H\n");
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
    const bool whiteFirst = (sideToMove == kWhite) == (ply % 2 == 0);
    if (whiteFirst)
      printf("Undoing move %d.%s", (ply - 1) / 2 + 1, (ply - 1) % 2 ? ".." : "");
    else
      printf("Undoing move %d.%s", ply / 2 + 1, ply % 2 ? ".." : "");
    printf("%s\n", history.historyText[ply - 1]);
    UnmakeMove();
  }
}

static bool HasKing(int colour) {
  for (int i = 0; i < pieceCount[colour]; i++)
    if (pieceList[colour][i].piece & kKing) return true;
  return false;
}

static void RefusePiece(const char* format, const char* text) {
  printf(format, text);
  LeavePlay();
}

void PlacePieceText(const char* text) {
  const size_t length = strlen(text);
  // Step 1. Colour.
  const int colourLetter = tolower(static_cast<unsigned char>(text[0]));
  if (colourLetter != 'w' && colourLetter != 'b')
    return RefusePiece("Error: Unknown color in piece '%s'\n", text);
  const int colour = colourLetter == 'w' ? kWhite : kBlack;
  // Step 2. Kind: three characters are a pawn without its letter.
  Piece kind = kPawn;
  size_t squareAt = 1;
  if (length != 3) {
    const char* letters = "pnbrqk";
    const int letter = tolower(static_cast<unsigned char>(text[1]));
    const char* at = letter != '\0' ? strchr(letters, letter) : nullptr;
    if (at == nullptr) return RefusePiece("Error: unknown piece in piece '%s'\n", text);
    kind = static_cast<Piece>(kPawn << (at - letters));
    squareAt = 2;
  }
  // Step 3. An empty playing square.
  if (length < squareAt + 2) return RefusePiece("Error: wrong square in piece '%s'\n", text);
  const int file = tolower(static_cast<unsigned char>(text[squareAt])) - 'a' + 1;
  const int rank = text[squareAt + 1] - '0';
  if (file < 1 || file > 8 || rank < 1 || rank > 8 || board[MakeSquare(file, rank)] != kEmpty)
    return RefusePiece("Error: wrong square in piece '%s'\n", text);
  // Step 4. A second king or a seventeenth piece would break the one-king and list-size
  // rules that everything else relies on.
  if (kind == kKing && HasKing(colour))
    return RefusePiece("Error: second king in piece '%s'\n", text);
  if (!PutPiece(static_cast<Piece>(kind | colour), MakeSquare(file, rank)))
    return RefusePiece("Error: too many pieces in piece '%s'\n", text);
}

bool PositionIsPlayable(int mover) {
  for (int colour = kBlack; colour <= kWhite; colour++) {
    int kings = 0;
    for (int i = 0; i < pieceCount[colour]; i++)
      if (pieceList[colour][i].piece & kKing) kings++;
    if (kings != 1) {
      printf("Error: the position needs one king of each colour\n");
      return false;
    }
  }
  if (IsSquareAttacked(kingSquare[1 - mover], mover)) {
    printf("Error: the side not to move is in check\n");
    return false;
  }
  return true;
}

void EditPosition(int mover) {
  // Step 1. An empty position with fresh keys and table.
  positionEdited = 1;
  PrepareEmptyGame();
  // Step 2. Piece lines up to "." or the end of input.
  int colour = kWhite;
  char line[kLineSize];
  while (ReadInputLine(line) && line[0] != '.') {
    if (line[0] == 'c') {
      colour = 1 - colour;
    } else if (line[0] != '\0' && strchr("PNBRQK", line[0]) != nullptr && line[1] >= 'a' &&
               line[1] <= 'h' && line[2] >= '1' && line[2] <= '8') {
      const char text[5] = {colour == kWhite ? 'W' : 'B', line[0], line[1], line[2], '\0'};
      PlacePieceText(text);
    }
    // '#' (clear the board) needs nothing: the board is already empty.
  }
  // Step 3. An edit carries no rights of its own: those whose king and rook stand at home,
  // with a key rebuilt to hold exactly them.
  SettlePosition(CastlingRightsFromBoard(kAllCastling), kNoEnPassant);
  FinishGameSetUp();
  // Step 4. The diagram shows the side that moves first in this position.
  sideToMove = static_cast<uint8_t>(mover);
  PrintBoard();
  if (PositionIsPlayable(mover)) {
    gameReady = true;
  } else {
    gameReady = false;
    LeavePlay();
  }
}

// The refusal of a set-up position. It quotes the FEN: PyChess stops analysers that do
// not know exit with an empty board and hides the refusal that names it.
static void RefusePosition(const char* reason, const char* fen) {
  printf("tellusererror Illegal position (%s): %s\n", reason, fen);
}

bool SetUpFenPosition(const char* fen) {
  // The FEN is checked whole before the game is touched: a bad one leaves it as it was.
  FenPosition position;
  char error[128];
  if (!ParseFen(fen, &position, error, sizeof error)) {
    RefusePosition(error, fen);
    return false;
  }
  positionEdited = 1;
  PrepareEmptyGame();
  const bool placed = PlaceFenPosition(position, error, sizeof error);
  FinishGameSetUp();
  gameReady = placed;
  // The reader has checked all that placing can refuse; should it ever differ, the
  // position is not played.
  if (!placed) {
    RefusePosition(error, fen);
    LeavePlay();
  }
  return placed;
}
