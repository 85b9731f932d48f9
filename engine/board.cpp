// The position model: board state, move tables and the set-up primitives.
#include "engine/board.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine/keys.h"
#include "engine/makemove.h"

Piece board[kBoardCells];
char pieceLetters[256];
PieceEntry pieceList[2][kMaxPieces];
uint8_t pieceCount[2];
uint8_t pieceIndex[kBoardCells];
Square kingSquare[2];
uint8_t sideToMove;
uint64_t material[2];
int16_t pieceSquareSum[2];
GameHistory history;
Square lastMoveTo;
uint16_t allocatedMoveLists;
uint16_t allocatedPathMoves;
uint64_t generatorCalls;
uint64_t generatedMoves;
bool hashKeysIncludeCastling;
int16_t pieceSquareDrift[2];
uint16_t pieceValue[128];
int16_t evalTable[2][6][kSquareLimit];
void (*allocationFailureHandler)();

const int16_t knightOffsets[8] = {33, 31, -31, -33, 18, -14, 14, -18};
const int16_t orthogonalOffsets[4] = {16, -16, 1, -1};
const int16_t diagonalOffsets[4] = {17, 15, -15, -17};

Square knightTargets[kSquareLimit][9];
Square orthogonalRays[kSquareLimit][4][8];
Square diagonalRays[kSquareLimit][4][8];
PawnPush pawnPushTargets[2][kSquareLimit];
Square pawnCaptureTargets[2][kSquareLimit][2];
uint64_t occupied;
uint64_t pieceBits[128];
RayMask rayMasks[kSquareLimit][8];
uint64_t knightMasks[kSquareLimit];
uint64_t kingMasks[kSquareLimit];

// Difference between the running key and KeyFromScratch, fixed for a game.
static HashKey setupKeyOffset;

void* AllocateOrDie(size_t bytes) {
  void* block = malloc(bytes);
  if (block == nullptr) {
    if (allocationFailureHandler != nullptr) allocationFailureHandler();
    abort();
  }
  return block;
}

void ResetAllocationCounters() {
  allocatedMoveLists = 0;
  allocatedPathMoves = 0;
}

// The blocks waiting for a request of their size, each holding the next one's address.
static void* waitingBlocks[kRecycledWords + 1];

void* TakeBlock(size_t words) {
  void* block = waitingBlocks[words];
  if (block == nullptr) return AllocateOrDie(words * 8);
  waitingBlocks[words] = *static_cast<void**>(block);
  return block;
}

void GiveBackBlock(void* block, size_t words) {
  *static_cast<void**>(block) = waitingBlocks[words];
  waitingBlocks[words] = block;
}

void ReleaseWaitingBlocks() {
  for (void*& first : waitingBlocks) {
    while (first != nullptr) {
      void* next = *static_cast<void**>(first);
      free(first);
      first = next;
    }
  }
}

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

void ClearBoard() {
  // 1. Border everywhere, then the 64 playing squares empty.
  memset(board, kBorder, sizeof board);
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) board[MakeSquare(file, rank)] = kEmpty;
  occupied = 0;
  memset(pieceBits, 0, sizeof pieceBits);
  // 2.-4. White to move, empty piece lists, no history.
  sideToMove = kWhite;
  pieceCount[kBlack] = pieceCount[kWhite] = 0;
  memset(pieceIndex, 0, sizeof pieceIndex);
  kingSquare[kBlack] = kingSquare[kWhite] = 0;
  history.historyLength = 0;
  history.ply = 0;
  // 5. The base history entry.
  history.enPassantSquare[0] = kNoEnPassant;
  history.castlingRights[0] = 0;
  history.hashKey[0] = HashKey{0, 0};
  history.lastIrreversiblePly[0] = 0;
  // 6.-9. Material, sums and last move of the empty position.
  material[kBlack] = material[kWhite] = 0;
  pieceSquareSum[kBlack] = pieceSquareSum[kWhite] = 0;
  pieceSquareDrift[kBlack] = pieceSquareDrift[kWhite] = 0;
  lastMoveTo = 0;
}

static void SetRayMask(RayMask& mask, Square from, const Square* ray) {
  mask.end = SquareBit(from);
  for (int i = 0; ray[i] != 0; i++) {
    mask.squares |= SquareBit(ray[i]);
    mask.end = SquareBit(ray[i]);
  }
}

void InitMoveTables() {
  memset(knightTargets, 0, sizeof knightTargets);
  memset(orthogonalRays, 0, sizeof orthogonalRays);
  memset(diagonalRays, 0, sizeof diagonalRays);
  memset(pawnPushTargets, 0, sizeof pawnPushTargets);
  memset(pawnCaptureTargets, 0, sizeof pawnCaptureTargets);
  memset(rayMasks, 0, sizeof rayMasks);
  memset(knightMasks, 0, sizeof knightMasks);
  memset(kingMasks, 0, sizeof kingMasks);
  for (int rank = 1; rank <= 8; rank++) {
    for (int file = 1; file <= 8; file++) {
      const Square from = MakeSquare(file, rank);
      int n = 0;
      for (int16_t offset : knightOffsets)
        if (board[from + offset] == kEmpty)
          knightTargets[from][n++] = static_cast<Square>(from + offset);
      for (int i = 0; i < n; i++) knightMasks[from] |= SquareBit(knightTargets[from][i]);
      for (int d = 0; d < 4; d++) {
        int k = 0;
        for (int to = from + orthogonalOffsets[d]; board[to] == kEmpty; to += orthogonalOffsets[d])
          orthogonalRays[from][d][k++] = static_cast<Square>(to);
        k = 0;
        for (int to = from + diagonalOffsets[d]; board[to] == kEmpty; to += diagonalOffsets[d])
          diagonalRays[from][d][k++] = static_cast<Square>(to);
        SetRayMask(rayMasks[from][kOrthogonalRays + d], from, orthogonalRays[from][d]);
        SetRayMask(rayMasks[from][kDiagonalRays + d], from, diagonalRays[from][d]);
        for (const Square next : {orthogonalRays[from][d][0], diagonalRays[from][d][0]})
          if (next != 0) kingMasks[from] |= SquareBit(next);
      }
      pawnPushTargets[kWhite][from].single = static_cast<Square>(from + 16);
      pawnPushTargets[kWhite][from].twoStep = rank == 2 ? static_cast<Square>(from + 32) : 0;
      pawnPushTargets[kBlack][from].single = static_cast<Square>(from - 16);
      pawnPushTargets[kBlack][from].twoStep = rank == 7 ? static_cast<Square>(from - 32) : 0;
      for (int colour = kBlack; colour <= kWhite; colour++) {
        // White pawns never stand on rank 8, black ones never on rank 1.
        if ((colour == kWhite && rank == 8) || (colour == kBlack && rank == 1)) continue;
        for (int k = 0; k < 2; k++) {
          const int to = from + pawnCaptureOffsets[colour][k];
          pawnCaptureTargets[colour][from][k] = board[to] == kEmpty ? static_cast<Square>(to) : 0;
        }
      }
    }
  }
}

void InitPieceLetters() {
  memset(pieceLetters, '#', sizeof pieceLetters);
  const char* letters = "PNBRQK";
  for (int kind = 0; kind < 6; kind++) {
    const int code = 2 << kind;
    pieceLetters[code | 1] = letters[kind];
    pieceLetters[code] = static_cast<char>(letters[kind] + ('a' - 'A'));
  }
}

bool PutPiece(Piece piece, Square square) {
  const int colour = piece & 1;
  const uint8_t i = pieceCount[colour];
  if (i >= kMaxPieces) return false;
  // 1.-4. Board, list entry, index, king square and material.
  board[square] = piece;
  occupied |= SquareBit(square);
  pieceBits[piece] |= SquareBit(square);
  pieceIndex[square] = i;
  pieceList[colour][i] = PieceEntry{square, piece};
  pieceCount[colour] = static_cast<uint8_t>(i + 1);
  if (piece & kKing) kingSquare[colour] = square;
  material[colour] += pieceValue[piece & 127];
  // 5.-7. Drift and key; the sums wait for a recount, the drift records what they lack.
  pieceSquareDrift[colour] =
      static_cast<int16_t>(pieceSquareDrift[colour] - GetEvalTable(piece, colour)[square]);
  const HashKey* keys = GetHashTable(piece, colour);
  HashKey& key = CurrentKey();
  XorKey(key, keys[square]);
  if (!hashKeysIncludeCastling) {
    // The first placement of the process grants all four rights with their keys.
    history.castlingRights[history.ply] = kAllCastling;
    hashKeysIncludeCastling = true;
    XorKey(key, castlingHashTable[kWhite][0]);
    XorKey(key, castlingHashTable[kWhite][1]);
    XorKey(key, castlingHashTable[kBlack][0]);
    XorKey(key, castlingHashTable[kBlack][1]);
  }
  return true;
}

void SetupInitialPosition() {
  static const Piece backRank[8] = {kKnight, kKnight, kBishop, kBishop,
                                    kRook,   kRook,   kQueen,  kKing};
  static const int backFile[8] = {2, 7, 3, 6, 1, 8, 4, 5};
  for (int colour = kWhite; colour >= kBlack; colour--) {
    const int back = colour == kWhite ? 1 : 8;
    const int pawns = colour == kWhite ? 2 : 7;
    for (int i = 0; i < 8; i++)
      PutPiece(static_cast<Piece>(backRank[i] | colour), MakeSquare(backFile[i], back));
    for (int file = 1; file <= 8; file++)
      PutPiece(static_cast<Piece>(kPawn | colour), MakeSquare(file, pawns));
  }
}

HashKey KeyFromScratch() {
  HashKey key{0, 0};
  for (int colour = kBlack; colour <= kWhite; colour++)
    for (int i = 0; i < pieceCount[colour]; i++) {
      const PieceEntry& entry = pieceList[colour][i];
      XorKey(key, GetHashTable(entry.piece, colour)[entry.square]);
    }
  const uint8_t rights = history.castlingRights[history.ply];
  for (uint8_t right = 1; right <= 8; right = static_cast<uint8_t>(right << 1))
    if (rights & right) XorKey(key, CastlingKey(right));
  const Square ep = history.enPassantSquare[history.ply];
  if (ep != kNoEnPassant) XorKey(key, enPassantHashTable[FileOf(ep)]);
  if (history.ply & 1) XorKey(key, movedHash);
  return key;
}

void MarkSetupComplete() {
  setupKeyOffset = KeyFromScratch();
  XorKey(setupKeyOffset, CurrentKey());
}

void SettlePosition(uint8_t rights, Square enPassant) {
  history.castlingRights[history.ply] = rights;
  history.enPassantSquare[history.ply] = enPassant;
  hashKeysIncludeCastling = true;
  CurrentKey() = KeyFromScratch();
  MarkSetupComplete();
}

uint8_t CastlingRightsFromBoard(uint8_t wanted) {
  static const struct {
    uint8_t right;
    Square king, rook;
    int colour;
  } corners[4] = {{kWhiteShort, kE1, kH1, kWhite},
                  {kWhiteLong, kE1, kA1, kWhite},
                  {kBlackShort, kE8, kH8, kBlack},
                  {kBlackLong, kE8, kA8, kBlack}};
  uint8_t rights = 0;
  for (const auto& c : corners)
    if ((wanted & c.right) && board[c.king] == (kKing | c.colour) &&
        board[c.rook] == (kRook | c.colour))
      rights |= c.right;
  return rights;
}

bool PositionIsConsistent(char* why, size_t size) {
  int counted[2] = {0, 0};
  uint64_t sums[2] = {0, 0};
  int16_t squareSums[2] = {0, 0};
  uint64_t bits = 0;
  uint64_t pieces[128] = {};
  for (int cell = 0; cell < kBoardCells; cell++) {
    const bool playing = FileOf(static_cast<Square>(cell)) >= 1 &&
                         FileOf(static_cast<Square>(cell)) <= 8 && cell >= 32 && cell < 160;
    const Piece piece = board[cell];
    if (!playing) {
      if (piece != kBorder)
        return snprintf(why, size, "border cell %d holds %d", cell, piece), false;
      continue;
    }
    if (piece == kEmpty) continue;
    bits |= SquareBit(static_cast<Square>(cell));
    pieces[piece] |= SquareBit(static_cast<Square>(cell));
    if (piece >= kBorder || (piece & kKindBits) == 0)
      return snprintf(why, size, "square %d holds code %d", cell, piece), false;
    const int colour = piece & 1;
    const int i = pieceIndex[cell];
    if (i >= pieceCount[colour] || pieceList[colour][i].square != cell ||
        pieceList[colour][i].piece != piece)
      return snprintf(why, size, "list entry of square %d is wrong", cell), false;
    counted[colour]++;
    sums[colour] += pieceValue[piece];
    squareSums[colour] =
        static_cast<int16_t>(squareSums[colour] + GetEvalTable(piece, colour)[cell]);
    if ((piece & kKing) && kingSquare[colour] != cell)
      return snprintf(why, size, "king square of colour %d is wrong", colour), false;
  }
  if (bits != occupied) return snprintf(why, size, "the occupied squares are wrong"), false;
  if (memcmp(pieces, pieceBits, sizeof pieces) != 0)
    return snprintf(why, size, "the squares of a piece code are wrong"), false;
  for (int colour = kBlack; colour <= kWhite; colour++) {
    if (counted[colour] != pieceCount[colour])
      return snprintf(why, size, "colour %d: %d pieces on the board, list says %d", colour,
                      counted[colour], pieceCount[colour]),
             false;
    if (sums[colour] != material[colour])
      return snprintf(why, size, "colour %d: material %llu, running %llu", colour,
                      static_cast<unsigned long long>(sums[colour]),
                      static_cast<unsigned long long>(material[colour])),
             false;
  }
#ifdef TORVANE_CHECKS
  // The running sums also carry the castling bonuses and capture points of the moves
  // made since they were last recomputed; test builds keep those apart in pieceSquareDrift.
  for (int colour = kBlack; colour <= kWhite; colour++)
    if (static_cast<int16_t>(squareSums[colour] + pieceSquareDrift[colour]) !=
        pieceSquareSum[colour])
      return snprintf(why, size, "colour %d: piece-square sum %d + %d, running %d", colour,
                      squareSums[colour], pieceSquareDrift[colour], pieceSquareSum[colour]),
             false;
#endif
  HashKey expected = KeyFromScratch();
  XorKey(expected, setupKeyOffset);
  if (!SameKey(expected, CurrentKey()))
    return snprintf(why, size, "key differs at ply %d", history.ply), false;
  return true;
}
