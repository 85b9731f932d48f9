// FEN reader: every field is checked before anything touches the board, and the
// position is then placed through the set-up primitives.
#include "engine/fen.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/attacks.h"
#include "engine/board.h"
#include "engine/position.h"

// Writes the reason, cut to fit `size`, and returns false so that a caller can report and leave in
// one statement.
static bool Fail(char* error, size_t size, const char* reason) {
  snprintf(error, size, "%s", reason);
  return false;
}

// The letter's index in "pnbrqk" gives the kind bit and its case the colour: 'n' is at index 1, so
// 2 << 1 = 4 is a black knight, and 'N' gives 4 | 1 = 5. Other letters give kEmpty.
static Piece PieceOfLetter(char letter) {
  const char* letters = "pnbrqk";
  const char* at = strchr(letters, tolower(static_cast<unsigned char>(letter)));
  // strchr also finds the string's terminator, so a zero letter has to be refused separately;
  // index 6 would otherwise yield kBorder.
  if (at == nullptr || letter == '\0') return kEmpty;
  const Piece kind = static_cast<Piece>(2 << (at - letters));
  return static_cast<Piece>(kind | (isupper(static_cast<unsigned char>(letter)) ? kWhite : kBlack));
}

// Whether a piece of `colour` attacks the square at `rank`, `file` of a parsed placement.
// The same test as on the board, made before the board is touched.
static bool PlacementAttacks(const FenPosition& parsed, int rank, int file, int colour) {
  // Squares off the board read as kBorder, which is neither empty nor a piece, so callers may
  // probe past the edge without their own range checks.
  const auto at = [&](int r, int f) -> Piece {
    return r >= 1 && r <= 8 && f >= 1 && f <= 8 ? parsed.squares[r][f] : kBorder;
  };
  const auto is = [&](int r, int f, Piece kinds) {
    const Piece piece = at(r, f);
    return piece != kBorder && piece != kEmpty && (piece & 1) == colour && (piece & kinds);
  };
  // Looks back from the target: a white pawn captures up the board, so it attacks from one rank
  // below, a black one from one rank above.
  const int pawnRank = colour == kWhite ? rank - 1 : rank + 1;
  if (is(pawnRank, file - 1, kPawn) || is(pawnRank, file + 1, kPawn)) return true;
  static constexpr int kLeaps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                       {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  static constexpr int kSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                       {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  for (const auto& leap : kLeaps)
    if (is(rank + leap[0], file + leap[1], kKnight)) return true;
  for (int i = 0; i < 8; i++) {
    const int dr = kSteps[i][0], df = kSteps[i][1];
    if (is(rank + dr, file + df, kKing)) return true;
    // The first four steps run along ranks and files, the last four along diagonals, so the order
    // of kSteps decides which sliders count.
    const Piece sliders = i < 4 ? kOrthogonalSlider : kDiagonalSlider;
    int r = rank + dr, f = file + df;
    // Stops at the first piece or at the border, so a blocker hides whatever stands behind it.
    while (at(r, f) == kEmpty) {
      r += dr;
      f += df;
    }
    if (is(r, f, sliders)) return true;
  }
  return false;
}

bool ParseFen(const char* fen, FenPosition* parsed, char* error, size_t errorSize) {
  *parsed = FenPosition{};
  char placement[128] = "", side[8] = "";
  char* castling = parsed->castling;
  char* ep = parsed->enPassant;
  if (fen == nullptr || strlen(fen) > 200) return Fail(error, errorSize, "FEN missing or too long");
  // The field widths leave room for the terminator in each buffer. Only two fields are required:
  // castling and en passant stay empty when absent, and anything after the fourth field is
  // ignored.
  if (sscanf(fen, "%127s %7s %15s %7s", placement, side, castling, ep) < 2)
    return Fail(error, errorSize, "FEN needs at least the placement and the side to move");

  // Check the placement before touching the board.
  auto& squares = parsed->squares;  // [rank][file]
  // `file` is the next file to fill, so 9 means the rank is complete.
  int rank = 8, file = 1, counts[2] = {0, 0}, kings[2] = {0, 0};
  for (const char* c = placement; *c; c++) {
    if (*c == '/') {
      // Refusing a slash on rank 1 also keeps `rank` from reaching 0.
      if (file != 9 || rank == 1)
        return Fail(error, errorSize, "FEN rank does not have eight squares");
      rank--;
      file = 1;
    } else if (*c >= '1' && *c <= '8') {
      // May reach 9 but not pass it: "p7" goes from 1 to 2 to 9, while "p8" would give 10.
      file += *c - '0';
      if (file > 9) return Fail(error, errorSize, "FEN rank has more than eight squares");
    } else {
      const Piece piece = PieceOfLetter(*c);
      if (piece == kEmpty) return Fail(error, errorSize, "FEN has an unknown piece letter");
      if (file > 8) return Fail(error, errorSize, "FEN rank has more than eight squares");
      if ((piece & kPawn) && (rank == 1 || rank == 8))
        return Fail(error, errorSize, "FEN has a pawn on the first or last rank");
      squares[rank][file++] = piece;
      // The limit is the capacity of a colour's piece list, so placing the pieces later cannot
      // overrun it.
      if (++counts[piece & 1] > kMaxPieces)
        return Fail(error, errorSize, "FEN has more than 16 pieces of a colour");
      if (piece & kKing) kings[piece & 1]++;
    }
  }
  if (rank != 1 || file != 9)
    return Fail(error, errorSize, "FEN placement does not have eight ranks");
  if (kings[kWhite] != 1 || kings[kBlack] != 1)
    return Fail(error, errorSize, "FEN needs exactly one king per side");
  if (strcmp(side, "w") != 0 && strcmp(side, "b") != 0)
    return Fail(error, errorSize, "FEN side to move must be w or b");
  if (castling[0] != '\0' && strcmp(castling, "-") != 0 &&
      strspn(castling, "KQkq") != strlen(castling))
    return Fail(error, errorSize, "FEN castling field is malformed");
  if (ep[0] != '\0' && strcmp(ep, "-") != 0 &&
      (strlen(ep) != 2 || ep[0] < 'a' || ep[0] > 'h' || (ep[1] != '3' && ep[1] != '6')))
    return Fail(error, errorSize, "FEN en-passant field is malformed");

  parsed->sideToMove = side[0] == 'w' ? kWhite : kBlack;
  // The side that has just moved cannot have left its king attacked.
  const int moved = 1 - parsed->sideToMove;
  // Needs the complete placement, since any piece may give or block the check.
  for (int r = 1; r <= 8; r++)
    for (int f = 1; f <= 8; f++)
      if (squares[r][f] == (kKing | moved) && PlacementAttacks(*parsed, r, f, parsed->sideToMove))
        return Fail(error, errorSize, "FEN side not to move is in check");
  return true;
}

// Checks for check last, so on a false return the pieces are already on the board.
bool PlaceFenPosition(const FenPosition& parsed, char* error, size_t errorSize) {
  for (int r = 1; r <= 8; r++)
    for (int f = 1; f <= 8; f++)
      if (parsed.squares[r][f]) PutPiece(parsed.squares[r][f], MakeSquare(f, r));
  // Set before the en-passant test and the final attack test, which both read it.
  position.sideToMove = static_cast<uint8_t>(parsed.sideToMove);

  // Rights are kept only where king and rook stand on their original squares.
  uint8_t wanted = 0;
  const struct {
    char letter;
    uint8_t right;
  } letters[4] = {{'K', kWhiteShort}, {'Q', kWhiteLong}, {'k', kBlackShort}, {'q', kBlackLong}};
  // "-" or an empty field matches no letter and so asks for no rights.
  for (const auto& l : letters)
    if (strchr(parsed.castling, l.letter)) wanted |= l.right;

  // An en-passant square counts only when a pawn can just have passed over it.
  const char* ep = parsed.enPassant;
  Square epSquare = kNoEnPassant;
  if (ep[0] >= 'a' && ep[0] <= 'h') {
    const Square square = MakeSquare(ep[0] - 'a' + 1, ep[1] - '0');
    const int mover = 1 - position.sideToMove;  // the side that made the double push
    // One push by the mover from the passed square is where its pawn landed; one push by the
    // opponent leads back to where it started. For e3 with black to move these are e4 and e2.
    const Square pawnSquare = geometry.pawnPushTargets[mover][square].single;
    const Square startSquare = geometry.pawnPushTargets[position.sideToMove][square].single;
    const bool rankFits = (position.sideToMove == kWhite && ep[1] == '6') ||
                          (position.sideToMove == kBlack && ep[1] == '3');
    // The pawn must stand on its landing square with both squares behind it empty; otherwise the
    // field is dropped without an error.
    if (rankFits && position.board[square] == kEmpty && position.board[startSquare] == kEmpty &&
        position.board[pawnSquare] == (kPawn | mover))
      epSquare = square;
  }
  // Comes after all pieces are placed, because the rights are tested against the board.
  SettlePosition(CastlingRightsFromBoard(wanted), epSquare);

  if (IsSquareAttacked(position.kingSquare[1 - position.sideToMove], position.sideToMove))
    return Fail(error, errorSize, "FEN side not to move is in check");
  return true;
}
