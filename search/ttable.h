// The transposition table, its packed entries and the refutation lines' release.
#pragma once

#include <cstdint>

#include "engine/board.h"

constexpr uint8_t kBoundEmpty = 0;
constexpr uint8_t kExact = 1;
constexpr uint8_t kUpperBound = 2;
constexpr uint8_t kLowerBound = 3;

enum KeepMethod : uint8_t { kKeepNew = 0, kKeepOld = 1, kKeepDeep = 2, kKeepBig1 = 3, kKeepBigAll = 4 };

struct TableEntry {
  uint64_t keyBits;
  uint64_t key2;
  uint64_t packedData;
  uint64_t nodeCount;
  uint8_t age;
  uint8_t padding[7];
};
static_assert(sizeof(TableEntry) == 40, "table entries are 40 bytes");

struct TableProbe {
  int8_t depth;  // -1 on a miss
  uint8_t bound;
  int16_t value;
  uint64_t nodeCount;
  Move move;
};

extern TableEntry* transpositionTable;
extern uint8_t squareIndex[kSquareLimit];
extern Square indexSquare[64];

void InitTranspositionTable();
void ReleaseTranspositionTable();
// Fills the move-packing tables (square index, flag code, promotion code).
void InitMovePacking();
// Looks the current position up; on a hit fills `out` and returns true.
bool ProbeTable(TableProbe* out);
void StoreTable(int depth, uint8_t bound, int16_t value, const Move& move, uint64_t nodeCount);
void AgeTable();
// Frees a line of PathMoves, counting allocatedPathMoves down per node.
void FreePath(PathMove* line);
// Allocates a PathMove for `move` in the current position (text by the separator rule).
PathMove* NewPathMove(const Move& move);
uint32_t PackMove(const Move& move);
