// The position (one a search thread): board, piece lists, sums, game history, move tables,
// piece letters, the piece-square selector and the block allocator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/perthread.h"

using Square = uint16_t;
using Piece = uint8_t;

// Colours: arrays indexed by colour hold black at 0 and white at 1.
constexpr int kBlack = 0;
constexpr int kWhite = 1;

// Piece codes: bit 1 is the colour, exactly one kind bit is set.
constexpr Piece kEmpty = 0;
constexpr Piece kPawn = 2;
constexpr Piece kKnight = 4;
constexpr Piece kBishop = 8;
constexpr Piece kRook = 16;
constexpr Piece kQueen = 32;
constexpr Piece kKing = 64;
constexpr Piece kBorder = 128;
constexpr Piece kDiagonalSlider = kBishop | kQueen;
constexpr Piece kOrthogonalSlider = kRook | kQueen;
constexpr Piece kKindBits = 126;

// Move flags.
constexpr uint8_t kDoublePush = 1;
constexpr uint8_t kShortCastling = 2;
constexpr uint8_t kLongCastling = 4;
constexpr uint8_t kEnPassant = 8;
constexpr uint8_t kCapture = 16;
constexpr uint8_t kPromotion = 32;

// Castling-right bits.
constexpr uint8_t kWhiteShort = 1;
constexpr uint8_t kWhiteLong = 2;
constexpr uint8_t kBlackShort = 4;
constexpr uint8_t kBlackLong = 8;
constexpr uint8_t kAllCastling = 15;

// The 16x12 mailbox: square = file + 16 * (rank + 1), files and ranks 1..8.
constexpr int kBoardCells = 192;
constexpr int kSquareLimit = 153;  // tables indexed by square cover 0..152
constexpr Square kNoEnPassant = 1;
constexpr Square MakeSquare(int file, int rank) {
  return static_cast<Square>(file + 16 * (rank + 1));
}
constexpr int FileOf(Square s) {
  return s & 15;
}
constexpr int RankOf(Square s) {
  return s / 16 - 1;
}
constexpr char FileLetter(Square s) {
  return static_cast<char>((s & 15) | 0x60);
}
constexpr Square kA1 = MakeSquare(1, 1), kH1 = MakeSquare(8, 1);
constexpr Square kA8 = MakeSquare(1, 8), kH8 = MakeSquare(8, 8);
constexpr Square kE1 = MakeSquare(5, 1), kE8 = MakeSquare(5, 8);

// Per-ply capacity. Game moves are refused at kMaxGamePly so that the deepest
// search line always fits in what is left.
constexpr int kMaxPly = 8192;
constexpr int kMaxGamePly = 6000;
constexpr int kMaxPieces = 16;

struct Move {
  Square from;
  Square to;
  Piece captured;
  Piece promotion;
  uint8_t flags;
};
inline bool SameMove(const Move& a, const Move& b) {
  return a.from == b.from && a.to == b.to && a.captured == b.captured &&
         a.promotion == b.promotion && a.flags == b.flags;
}

// A node of a printed line of moves; owned by whoever holds the pointer to it.
struct PathMove {
  char text[8];
  Move move;
  PathMove* next;
};

struct HashKey {
  uint64_t key1;
  uint64_t key2;
};
inline bool SameKey(const HashKey& a, const HashKey& b) {
  return a.key1 == b.key1 && a.key2 == b.key2;
}
inline void XorKey(HashKey& into, const HashKey& k) {
  into.key1 ^= k.key1;
  into.key2 ^= k.key2;
}

struct PieceEntry {
  Square square;
  Piece piece;
};

// The stack of the game followed by the line being searched, indexed by ply.
struct GameHistory {
  uint16_t ply;
  uint16_t historyLength;
  uint8_t castlingRights[kMaxPly];
  Square enPassantSquare[kMaxPly];
  HashKey hashKey[kMaxPly];
  uint16_t lastIrreversiblePly[kMaxPly];
  Move historyMove[kMaxPly];
  char historyText[kMaxPly][10];
  // Difference between the running key and KeyFromScratch, fixed for a game: the folds of
  // the set-up's castling keys.
  HashKey setupKeyOffset;
};

// The position: the mailbox and what is kept beside it (piece lists, kings, material and
// piece-square sums, the bitboard index), changed together by the four changes of
// engine/position.h, of which make, unmake and set-up are built.
struct Position {
  Piece board[kBoardCells];
  PieceEntry pieceList[2][kMaxPieces];
  uint8_t pieceCount[2];
  uint8_t pieceIndex[kBoardCells];
  Square kingSquare[2];
  uint8_t sideToMove;
  uint64_t material[2];
  int16_t pieceSquareSum[2];
  Square lastMoveTo;
  bool hashKeysIncludeCastling;
  // The occupied squares, one bit each (a1 is bit 0, b1 bit 1, h8 bit 63), kept beside the
  // board so that the first piece along a ray is found without walking to it.
  uint64_t occupied;
  // The squares of the pieces of each code.
  uint64_t pieceBits[128];
  // What pieceSquareSum holds beyond the from-scratch sums since SumEvalTables: minus the
  // values of pieces placed since, plus castling bonuses and capture points (the last two
  // kept by make/unmake in test builds only, for the consistency check).
  int16_t pieceSquareDrift[2];
};
extern TORVANE_PER_THREAD Position position;
// The letter of each piece code in move texts and the diagram ('#' for no piece);
// filled once by InitPieceLetters.
struct PieceLetters {
  char pieceLetters[256];
};
extern PieceLetters textLetters;
extern TORVANE_PER_THREAD GameHistory history;
// Counts of the move lists and line nodes held, and of the generator's work.
struct EngineCounters {
  uint16_t allocatedMoveLists;
  uint16_t allocatedPathMoves;
  uint64_t generatorCalls;
  uint64_t generatedMoves;
};
extern TORVANE_PER_THREAD EngineCounters counters;

// The material value of each piece code and the piece-square table of each colour and
// kind (0 pawn .. 5 king) that the running sums are kept with. The evaluation fills
// them for the game phase before a search; make and unmake only read them.
struct PieceWeights {
  uint16_t pieceValue[128];
  int16_t evalTable[2][6][kSquareLimit];
};
extern PieceWeights pieceWeights;

// Direction tables, in generation order.
extern const int16_t knightOffsets[8];
extern const int16_t orthogonalOffsets[4];
extern const int16_t diagonalOffsets[4];
// A pawn's capture directions by colour: -15 then -17 for black, +17 then +15 for white.
inline constexpr int16_t pawnCaptureOffsets[2][2] = {{-15, -17}, {17, 15}};

struct PawnPush {
  Square single;
  Square twoStep;
};
// Precomputed targets; every list ends with 0 (rows are one longer than the
// longest list so the terminator is always there). Filled once.
struct Geometry {
  Square knightTargets[kSquareLimit][9];
  Square orthogonalRays[kSquareLimit][4][8];
  Square diagonalRays[kSquareLimit][4][8];
  PawnPush pawnPushTargets[2][kSquareLimit];
  Square pawnCaptureTargets[2][kSquareLimit][2];
};
extern Geometry geometry;

constexpr int BitIndex(Square s) {
  return ((s >> 4) << 3) + (s & 15) - 17;
}
constexpr uint64_t SquareBit(Square s) {
  return uint64_t{1} << BitIndex(s);
}
// The square of a bit index.
constexpr Square SquareOfBit(int i) {
  return static_cast<Square>((i & 7) + ((i >> 3) << 4) + 33);
}
inline uint64_t PiecesOf(int colour) {
  return position.pieceBits[kPawn | colour] | position.pieceBits[kKnight | colour] |
         position.pieceBits[kBishop | colour] | position.pieceBits[kRook | colour] |
         position.pieceBits[kQueen | colour] | position.pieceBits[kKing | colour];
}
inline uint64_t DiagonalSliders(int colour) {
  return position.pieceBits[kBishop | colour] | position.pieceBits[kQueen | colour];
}
inline uint64_t OrthogonalSliders(int colour) {
  return position.pieceBits[kRook | colour] | position.pieceBits[kQueen | colour];
}
// The squares of each ray from a square, and the bit of its end: the last square of the
// ray, or the square itself when the ray is empty. Rays 0..3 follow diagonalOffsets,
// 4..7 orthogonalOffsets.
constexpr int kDiagonalRays = 0;
constexpr int kOrthogonalRays = 4;
struct RayMask {
  uint64_t squares;
  uint64_t end;
};
// The squares of each ray from a square with the bit of its end, and the squares a
// knight and a king reach from each square. Filled once.
struct Masks {
  RayMask rayMasks[kSquareLimit][8];
  uint64_t knightMasks[kSquareLimit];
  uint64_t kingMasks[kSquareLimit];
};
extern Masks masks;

// Kind index of a code (0 pawn .. 5 king): its first kind bit; kNoKind for a code with
// none, such as the empty square.
constexpr int kNoKind = 6;
constexpr int KindOf(int code) {
  for (int kind = 0; kind < 6; kind++)
    if (code & (2 << kind)) return kind;
  return kNoKind;
}
inline constexpr struct KindTable {
  uint8_t kind[256];
  constexpr KindTable() : kind() {
    for (int code = 0; code < 256; code++) kind[code] = static_cast<uint8_t>(KindOf(code));
  }
} kindTable;

// The last piece code without a kind bit that a table selector met, and which selector
// met it (null while none has): a corrupt position, which the front end reports and
// stops playing on.
struct PieceCodeFault {
  const char* selector;
  int piece;
};
extern PieceCodeFault pieceCodeFault;
// Records a code without a kind bit met by GetEvalTable; returns a table of zeros.
const int16_t* RejectEvalTableCode(Piece piece);
// Piece-square table of the piece's kind for `colour`. A code without a kind bit gets a
// table of zeros and is recorded in pieceCodeFault. Inline: make and unmake call it for
// every piece they move.
inline const int16_t* GetEvalTable(Piece piece, int colour) {
  const int kind = kindTable.kind[piece];
  if (kind == kNoKind) [[unlikely]]
    return RejectEvalTableCode(piece);
  return pieceWeights.evalTable[colour][kind];
}

inline bool IsPieceOf(Piece p, int colour) {
  return p != 0 && p < kBorder && (p & 1) == colour;
}
inline HashKey& CurrentKey() {
  return history.hashKey[history.ply];
}

// An empty board with white to move at ply 0: lists, sums, history and rights cleared.
void ClearBoard();
void InitMoveTables();
void InitPieceLetters();

// The live allocation counters start again from 0 with each new game.
void ResetAllocationCounters();

// Blocks that the search asks for and gives back millions of times (move lists, line
// nodes) are recycled: a block given back waits in a list of its size for the next
// request of that size, and only a size with none waiting goes to the heap. Sizes are
// counted in 8-byte words, from 1 to kRecycledWords.
constexpr size_t kRecycledWords = 260;
struct BlockStore {
  // The blocks waiting for a request of their size, each holding the next one's address.
  void* waitingBlocks[kRecycledWords + 1];
};
extern TORVANE_PER_THREAD BlockStore blockStore;

// malloc that never returns null: see allocationFailureHandler.
void* AllocateOrDie(size_t bytes);
// Sets what AllocateOrDie calls, in any thread, when the heap has no memory left: set by
// the program (which reports the failure and ends the process there), it must not
// return. Without one the process aborts.
void SetAllocationFailureHandler(void (*handler)());
void* TakeBlock(size_t words);
void GiveBackBlock(void* block, size_t words);
// Frees the blocks given back; only for a process that runs many games (the fuzz target),
// so that each of its inputs frees what it allocated.
void ReleaseWaitingBlocks();

// How often the current position occurred before at an earlier ply with the same side
// to move since the last capture or pawn move, counting at most `most` occurrences.
inline int EarlierOccurrences(int most) {
  const int ply = history.ply;
  const HashKey& key = history.hashKey[ply];
  int found = 0;
  for (int p = ply - 2; p >= history.lastIrreversiblePly[ply] && found < most; p -= 2)
    if (SameKey(history.hashKey[p], key)) found++;
  return found;
}
// What the searches score as a draw: fifty moves without a pawn move or capture, or the
// current key met at an earlier ply with the same side to move since the last
// irreversible move.
inline bool IsDrawByRule() {
  const int ply = history.ply;
  if (ply - history.lastIrreversiblePly[ply] >= 100) return true;
  return EarlierOccurrences(1) != 0;
}
