// The transposition table, its packed entries and the refutation lines' release.
#pragma once

#include <cstdint>

#include "config/settings.h"
#include "engine/board.h"
#include "eval/leaf.h"

// An entry records one of the bounds of eval/leaf.h (kBoundEmpty, kExact, kUpperBound,
// kLowerBound), which the leaf evaluation reads.

// Index bits of one half of the table below which the key bits no longer fit.
constexpr int kMinTableBits = 7;

enum KeepMethod : uint8_t {
  kKeepNew = 0,
  kKeepOld = 1,
  kKeepDeep = 2,
  kKeepBig1 = 3,
  kKeepBigAll = 4
};

struct TableEntry {
  uint64_t keyBits;
  uint64_t key2;
  uint64_t packedData;
  uint64_t nodeCount;
  uint8_t age;  // low byte of the writing search's startPly
  uint8_t reserved;
  uint16_t writePly;  // the whole startPly, so that the age test stays exact past ply 255
  uint8_t padding[4];
};
static_assert(sizeof(TableEntry) == 40, "table entries are 40 bytes");

struct TableProbe {
  int8_t depth;  // -1 on a miss
  uint8_t bound;
  int16_t value;
  uint64_t nodeCount;
  Move move;
};

// The table of the current game and the block it was carved from.
struct TableStore {
  TableEntry* transpositionTable = nullptr;
  // The block AllocateOrDie returned, which the aligned table lies inside; what is freed.
  void* tableBlock = nullptr;
};
extern TableStore tableStore;

// How a move is packed into an entry; filled once by InitMovePacking.
struct MovePacking {
  uint8_t squareIndex[kSquareLimit];
  Square indexSquare[64];
  uint8_t flagCode[64];        // move flags -> 3-bit code
  uint8_t codeFlags[8];        // 3-bit code -> move flags
  uint8_t promotionCode[128];  // promotion piece (either colour) -> 2-bit code
  Piece codePromotion[4];      // 2-bit code -> piece kind without colour
};
extern MovePacking packing;

// Sets the defaults, releases any earlier table and allocates a cleared one; with
// `report` it prints the defaults, the settings and the size. Afterwards nrTtBits counts
// the index bits of one half of a two-level table; false when that is below
// kMinTableBits (the table cannot be used).
bool InitTranspositionTable(bool report);
void ReleaseTranspositionTable();
void PrintTableDefaults();
void PrintSearchSettings();
// 2^nrTtBits entries of 40 bytes, each marked empty.
void AllocateTranspositionTable();
// Fills the move-packing tables (square index, flag code, promotion code).
void InitMovePacking();
// Looks the current position up; on a hit fills `out` and returns true.
bool ProbeTable(TableProbe* out);
// The index of a position whose key begins with `key1` in a table half of 2^bits entries.
inline uint64_t TableIndex(uint64_t key1, int bits) {
  return key1 & ((uint64_t{1} << bits) - 1);
}
// Starts reading both slots of the entry of the position whose key begins with `key1`
// into the cache, so that its probe, made after other work, does not wait on memory.
inline void PrefetchTable(uint64_t key1) {
  const int bits = settings.nrTtBits;
  const TableEntry* entry = &tableStore.transpositionTable[TableIndex(key1, bits)];
  __builtin_prefetch(entry);
  if (settings.twoLevelTable) __builtin_prefetch(entry + (uint64_t{1} << bits));
}
void StoreTable(int depth, uint8_t bound, int16_t value, const Move& move, uint64_t nodeCount);
void AgeTable();
// Frees a line of PathMoves, counting allocatedPathMoves down per node.
void FreePath(PathMove* line);
// Allocates a PathMove for `move` in the current position (text by the separator rule).
PathMove* NewPathMove(const Move& move);
// The move's bits 15..31 of packedData (flag code, promotion code, to and from index).
uint32_t PackMove(const Move& move);
// The move of a packed word in the current position (captured piece from the board).
Move UnpackMove(uint32_t packed);
// Mate-distance conversion between root-relative scores and stored, position-relative ones.
int16_t ValueToTable(int16_t value);
int16_t ValueFromTable(int16_t value);
