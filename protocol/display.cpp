// The board diagram with the state line above it.
#include "protocol/display.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/board.h"
#include "eval/evaltables.h"

// Writes the current position to standard output without changing it. The side, sums and pieces
// come from `position`, the en-passant square, rights and key from the `history` entries at the
// current ply, so the two must be in step.
void PrintBoard() {
  // Step 1. The state line: side, en-passant square, rights, material and sums, key.
  const int ply = history.ply;
  printf("%s\t", position.sideToMove == kWhite ? "WTM" : "BTM");
  const Square ep = history.enPassantSquare[ply];
  // Without an en-passant square the field is left out, its tab included.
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
    const int sum = position.pieceSquareSum[colour];
    // The sign is printed apart from the magnitude: material 3900 with sum -25 gives 3900-25, and
    // a zero sum gives +0.
    printf(colour == kWhite ? "%llu%c%d" : " %llu%c%d",
           static_cast<unsigned long long>(position.material[colour]), sum < 0 ? '-' : '+',
           abs(sum));
  }
  const uint64_t key1 = history.hashKey[ply].key1;
  // Low half first, without zero padding: 0x0000000100000002 prints as (2,1).
  printf("\t(%lx,%lx)", static_cast<unsigned long>(key1 & 0xffffffffu),
         static_cast<unsigned long>(key1 >> 32));
  // Step 2. The diagram, rank 8 at the top; ':' marks the dark squares.
  printf("\n+--------------------------+\n");
  for (int rank = 8; rank >= 1; rank--) {
    printf("%d |", rank);
    for (int file = 1; file <= 8; file++) {
      const char marker = (file + rank) % 2 ? ':' : ' ';
      const Piece piece = position.board[MakeSquare(file, rank)];
      // Three characters a square, the piece in the middle, above its file letter.
      printf("%c%c%c", marker, piece == kEmpty ? marker : textLetters.pieceLetters[piece], marker);
    }
    printf("|\n");
  }
  printf("+--------------------------+\n");
  printf("    A  B  C  D  E  F  G  H\n");
}
