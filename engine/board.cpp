// The position model: board state, move tables, piece letters, the evaluation-table
// selector and the block allocator.
#include "engine/board.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

TORVANE_PER_THREAD Position position{};
PieceLetters textLetters;
TORVANE_PER_THREAD GameHistory history{};
TORVANE_PER_THREAD EngineCounters counters{};
PieceWeights pieceWeights;
TORVANE_PER_THREAD BlockStore blockStore{};

// One rank is a step of 16 and one file a step of 1, so 33 is two ranks and one file.
const int16_t knightOffsets[8] = {33, 31, -31, -33, 18, -14, 14, -18};
// The order of these two arrays is tied to kRayUp, which tells by ray index whether the offset is
// positive. Reordering them alone would make FirstStop return the farthest piece on a ray instead
// of the nearest.
const int16_t orthogonalOffsets[4] = {16, -16, 1, -1};
const int16_t diagonalOffsets[4] = {17, 15, -15, -17};

Geometry geometry;
Masks masks;

namespace {
// One for the process, set once at start-up before any search thread runs.
void (*allocationFailureHandler)() = nullptr;
}  // namespace

// Callers need no null check: abort ends the process even when the handler returns.
void* AllocateOrDie(size_t bytes) {
  void* block = malloc(bytes);
  if (block == nullptr) {
    if (allocationFailureHandler != nullptr) allocationFailureHandler();
    abort();
  }
  return block;
}

void ResetAllocationCounters() {
  counters.allocatedMoveLists = 0;
  counters.allocatedPathMoves = 0;
}

void SetAllocationFailureHandler(void (*handler)()) {
  allocationFailureHandler = handler;
}

// Each size in 8-byte words has its own list of waiting blocks, linked through the first word of
// each block. With list 3 empty, TakeBlock(3) allocates 24 bytes; once given back, that block is
// the next one TakeBlock(3) returns. Its contents are not cleared.
void* TakeBlock(size_t words) {
  void* block = blockStore.waitingBlocks[words];
  if (block == nullptr) return AllocateOrDie(words * 8);
  blockStore.waitingBlocks[words] = *static_cast<void**>(block);
  return block;
}

// `words` must be the count the block was taken with: a 24-byte block filed under 4 would later be
// handed out as 32 bytes. The link overwrites the block's first word.
void GiveBackBlock(void* block, size_t words) {
  *static_cast<void**>(block) = blockStore.waitingBlocks[words];
  blockStore.waitingBlocks[words] = block;
}

void ReleaseWaitingBlocks() {
  for (void*& first : blockStore.waitingBlocks) {
    while (first != nullptr) {
      // The link lies inside the block, so it is read before the free. `first` is a reference to
      // the list head, which therefore ends null and leaves the list usable.
      void* next = *static_cast<void**>(first);
      free(first);
      first = next;
    }
  }
}

void ClearBoard() {
  // Step 1. Border everywhere, then the 64 playing squares empty.
  memset(position.board, kBorder, sizeof position.board);
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) position.board[MakeSquare(file, rank)] = kEmpty;
  // These bitboards mirror the board and must be emptied with it, since FirstStop looks for pieces
  // in `occupied`, not on the board.
  position.occupied = 0;
  memset(position.pieceBits, 0, sizeof position.pieceBits);
  // Step 2. White to move, empty piece lists, no history.
  position.sideToMove = kWhite;
  position.pieceCount[kBlack] = position.pieceCount[kWhite] = 0;
  memset(position.pieceIndex, 0, sizeof position.pieceIndex);
  position.kingSquare[kBlack] = position.kingSquare[kWhite] = 0;
  history.historyLength = 0;
  history.ply = 0;
  // Step 3. The base history entry.
  history.enPassantSquare[0] = kNoEnPassant;
  history.castlingRights[0] = 0;
  history.hashKey[0] = HashKey{0, 0};
  history.lastIrreversiblePly[0] = 0;
  // Step 4. Material, sums and last move of the empty position.
  position.material[kBlack] = position.material[kWhite] = 0;
  position.pieceSquareSum[kBlack] = position.pieceSquareSum[kWhite] = 0;
  position.pieceSquareDrift[kBlack] = position.pieceSquareDrift[kWhite] = 0;
  position.lastMoveTo = 0;
}

// Expects a zeroed mask and a ray ended by square 0. `end` is never empty, because it starts as
// `from` and moves to the last square; FirstStop relies on this, as counting the zeros of an empty
// word is undefined.
static void SetRayMask(RayMask& mask, Square from, const Square* ray) {
  mask.end = SquareBit(from);
  for (int i = 0; ray[i] != 0; i++) {
    mask.squares |= SquareBit(ray[i]);
    mask.end = SquareBit(ray[i]);
  }
}

// Needs the board as ClearBoard leaves it: the walks go on only over empty squares and stop at the
// border, so a standing piece would cut rays short. The clearing matters too, because masks are
// built by OR and the remaining zeros end the lists.
void InitMoveTables() {
  memset(geometry.knightTargets, 0, sizeof geometry.knightTargets);
  memset(geometry.orthogonalRays, 0, sizeof geometry.orthogonalRays);
  memset(geometry.diagonalRays, 0, sizeof geometry.diagonalRays);
  memset(geometry.pawnPushTargets, 0, sizeof geometry.pawnPushTargets);
  memset(geometry.pawnCaptureTargets, 0, sizeof geometry.pawnCaptureTargets);
  memset(masks.rayMasks, 0, sizeof masks.rayMasks);
  memset(masks.knightMasks, 0, sizeof masks.knightMasks);
  memset(masks.kingMasks, 0, sizeof masks.kingMasks);
  for (int rank = 1; rank <= 8; rank++) {
    for (int file = 1; file <= 8; file++) {
      const Square from = MakeSquare(file, rank);
      int n = 0;
      for (int16_t offset : knightOffsets)
        if (position.board[from + offset] == kEmpty)
          geometry.knightTargets[from][n++] = static_cast<Square>(from + offset);
      for (int i = 0; i < n; i++)
        masks.knightMasks[from] |= SquareBit(geometry.knightTargets[from][i]);
      for (int d = 0; d < 4; d++) {
        int k = 0;
        for (int to = from + orthogonalOffsets[d]; position.board[to] == kEmpty;
             to += orthogonalOffsets[d])
          geometry.orthogonalRays[from][d][k++] = static_cast<Square>(to);
        k = 0;
        for (int to = from + diagonalOffsets[d]; position.board[to] == kEmpty;
             to += diagonalOffsets[d])
          geometry.diagonalRays[from][d][k++] = static_cast<Square>(to);
        SetRayMask(masks.rayMasks[from][kOrthogonalRays + d], from,
                   geometry.orthogonalRays[from][d]);
        SetRayMask(masks.rayMasks[from][kDiagonalRays + d], from, geometry.diagonalRays[from][d]);
        // The first squares of the eight rays are the king's steps; in a corner five of them are 0
        // and are left out.
        for (const Square next :
             {geometry.orthogonalRays[from][d][0], geometry.diagonalRays[from][d][0]})
          if (next != 0) masks.kingMasks[from] |= SquareBit(next);
      }
      // Stored without a test: from rank 8 this is a border square, while a missing twoStep is 0.
      geometry.pawnPushTargets[kWhite][from].single = static_cast<Square>(from + 16);
      geometry.pawnPushTargets[kWhite][from].twoStep =
          rank == 2 ? static_cast<Square>(from + 32) : 0;
      geometry.pawnPushTargets[kBlack][from].single = static_cast<Square>(from - 16);
      geometry.pawnPushTargets[kBlack][from].twoStep =
          rank == 7 ? static_cast<Square>(from - 32) : 0;
      for (int colour = kBlack; colour <= kWhite; colour++) {
        // White pawns never stand on rank 8, black ones never on rank 1.
        if ((colour == kWhite && rank == 8) || (colour == kBlack && rank == 1)) continue;
        for (int k = 0; k < 2; k++) {
          const int to = from + pawnCaptureOffsets[colour][k];
          // A capture over the edge becomes 0, a border cell, so SquareAttackedAfter can look it
          // up on the board and find no pawn there.
          geometry.pawnCaptureTargets[colour][from][k] =
              position.board[to] == kEmpty ? static_cast<Square>(to) : 0;
        }
      }
    }
  }
}

void InitPieceLetters() {
  memset(textLetters.pieceLetters, '#', sizeof textLetters.pieceLetters);
  const char* letters = "PNBRQK";
  for (int kind = 0; kind < 6; kind++) {
    // The kind is a single bit above the colour bit: N has kind 1, so its code is 4, giving 'n' at
    // 4 and 'N' at 5.
    const int code = 2 << kind;
    textLetters.pieceLetters[code | 1] = letters[kind];
    textLetters.pieceLetters[code] = static_cast<char>(letters[kind] + ('a' - 'A'));
  }
}

PieceCodeFault pieceCodeFault;

// A rejected piece code leaves the sums unchanged: it reads this zero table.
static const int16_t zeroValues[kSquareLimit] = {};

// The caller gets a table it can index as usual, and the fault is only recorded; a later rejected
// code overwrites it.
const int16_t* RejectEvalTableCode(Piece piece) {
  pieceCodeFault = PieceCodeFault{"GetEvalTable", piece};
  return zeroValues;
}
