// Setting games up: the new game, the edit mode and setboard's FEN.
#include "protocol/setup.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "engine/attacks.h"
#include "engine/board.h"
#include "engine/fen.h"
#include "engine/keys.h"
#include "engine/position.h"
#include "protocol/clock.h"
#include "protocol/display.h"
#include "protocol/gameend.h"
#include "protocol/input.h"
#include "protocol/moveinput.h"
#include "protocol/session.h"
#include "search/game.h"
#include "search/search.h"
#include "search/ttable.h"
#include "strong/root.h"
#include "strong/table.h"

void PrepareEmptyGame() {
  if (!BeginGameSetUp(true)) {
    printf("\nERROR: nrTtBits must be at least %d.\n", kMinTableBits);
    EndProcess(0);
  }
}

void ResetFrontEnd() {
  ResetModes();
  ResetPlay();
  ResetLastSearch();
  ResetInput();
  ResetTimeControl();
  ResetBudget();
  ResetGameEnd();
  ResetMoveInput();
  StopStrongClock();
}

void NewGame() {
  // Step 1. Settings, tables, keys, initial position.
  ReadSettings("torvane.ini");
  // The strong table empty and in place before any clock runs: a GUI or tester that
  // starts a process a game would otherwise pay for it on the first move.
  if (settings.strongMode) ResetStrongSearch();
  PrepareEmptyGame();
  SetupInitialPosition();
  FinishGameSetUp();
  // Step 2. The records a game starts afresh: the engine plays black, out of force mode.
  ResetPlay();
  ResetMoveInput();
  ResetBudget();
  lastSearch.ponderMove = Move{};
  limits.depthLimit = 80;
  // Step 3. On an ICS, thank the opponent.
  if (modes.icsMode) printf("tellics say Thanks for playing me!\n");
  // Step 4. All four castling rights, folded into the key of the current ply.
  history.castlingRights[history.ply] = kAllCastling;
  for (uint8_t right = 1; right <= 8; right = static_cast<uint8_t>(right << 1))
    XorKey(CurrentKey(), CastlingKey(right));
  MarkSetupComplete();
  play.gameReady = true;
  play.gameSetUp = true;
}

static bool HasKing(int colour) {
  for (int i = 0; i < position.pieceCount[colour]; i++)
    if (position.pieceList[colour][i].piece & kKing) return true;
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
  if (file < 1 || file > 8 || rank < 1 || rank > 8 ||
      position.board[MakeSquare(file, rank)] != kEmpty)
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
    for (int i = 0; i < position.pieceCount[colour]; i++)
      if (position.pieceList[colour][i].piece & kKing) kings++;
    if (kings != 1) {
      printf("Error: the position needs one king of each colour\n");
      return false;
    }
  }
  if (IsSquareAttacked(position.kingSquare[1 - mover], mover)) {
    printf("Error: the side not to move is in check\n");
    return false;
  }
  return true;
}

void EditPosition(int mover) {
  // Step 1. An empty position with fresh keys and table.
  modes.positionEdited = 1;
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
  SetSideToMove(mover);
  PrintBoard();
  if (PositionIsPlayable(mover)) {
    play.gameReady = true;
  } else {
    play.gameReady = false;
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
  FenPosition parsed;
  char error[128];
  if (!ParseFen(fen, &parsed, error, sizeof error)) {
    RefusePosition(error, fen);
    return false;
  }
  modes.positionEdited = 1;
  PrepareEmptyGame();
  const bool placed = PlaceFenPosition(parsed, error, sizeof error);
  FinishGameSetUp();
  play.gameReady = placed;
  // The reader has checked all that placing can refuse; should it ever differ, the
  // position is not played.
  if (!placed) {
    RefusePosition(error, fen);
    LeavePlay();
  }
  return placed;
}

void SizeStrongTable(int megabytes) {
  const int bits = StrongTableBitsFor(megabytes);
  if (bits == settings.strongTableBits) return;
  settings.strongTableBits = bits;
  ReleaseStrongTable();
  PrepareStrongTable();
}
