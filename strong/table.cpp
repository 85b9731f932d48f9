// The strong search's transposition table.
#include "strong/table.h"

#include <algorithm>
#include <cstdlib>

#include "config/settings.h"
#include "engine/keys.h"

StrongTable strongTable;

void EnsureTable() {
  if (strongTable.entries != nullptr) return;
  // 2^(hashBits + 1) entries (24 MB at the default size), unless the xboard memory
  // command chose the size.
  const int bits = settings.strongTableBits != 0 ? settings.strongTableBits : settings.hashBits + 1;
  const uint64_t entries = uint64_t{1} << bits;
  strongTable.entries = static_cast<StrongEntry*>(AllocateOrDie(entries * sizeof(StrongEntry)));
  std::fill(strongTable.entries, strongTable.entries + entries, StrongEntry{});
  strongTable.mask = entries - 1;
}

// Mate scores are stored relative to the node, so that an entry is right at any distance
// from the root.
int ToStored(int score, int ply) {
  if (score >= kMateScore) return score + ply;
  if (score <= -kMateScore) return score - ply;
  return score;
}
int FromStored(int score, int ply) {
  if (score >= kMateScore) return score - ply;
  if (score <= -kMateScore) return score + ply;
  return score;
}

StrongEntry* ProbeEntry() {
  const HashKey& key = CurrentKey();
  StrongEntry* entry = &strongTable.entries[key.key1 & strongTable.mask];
  return entry->check == key.key2 ? entry : nullptr;
}

void StoreEntry(int depth, int bound, int score, const Move& move, int ply) {
  const HashKey& key = CurrentKey();
  StrongEntry& entry = strongTable.entries[key.key1 & strongTable.mask];
  // A deeper result of the same position is kept over a shallower one that is no exact one.
  if (entry.check == key.key2 && entry.depth > depth && bound != kExactScore) return;
  entry = StrongEntry{key.key2,
                      move.from,
                      move.to,
                      move.promotion,
                      move.flags,
                      static_cast<int16_t>(ToStored(score, ply)),
                      static_cast<int8_t>(std::clamp(depth, -1, 127)),
                      static_cast<uint8_t>(bound)};
}

bool SameEntryMove(const StrongEntry& entry, const Move& move) {
  return entry.from == move.from && entry.to == move.to && entry.promotion == move.promotion &&
         entry.from != 0;
}

size_t StrongTableEntryBytes() {
  return sizeof(StrongEntry);
}

int StrongTableBitsFor(int megabytes) {
  const int64_t bytes = int64_t{std::max(megabytes, 1)} << 20;
  int bits = kLeastTableBits;
  while (bits < kMostTableBits &&
         (int64_t{1} << (bits + 1)) * static_cast<int64_t>(sizeof(StrongEntry)) <= bytes)
    bits++;
  return bits;
}

void PrepareStrongTable() {
  EnsureTable();
}

int StrongTablePermill() {
  if (strongTable.entries == nullptr) return 0;
  const uint64_t sample = std::min<uint64_t>(1000, strongTable.mask + 1);
  uint64_t used = 0;
  for (uint64_t i = 0; i < sample; i++) used += strongTable.entries[i].check != 0;
  return static_cast<int>(used * 1000 / sample);
}

void ReleaseStrongTable() {
  free(strongTable.entries);
  strongTable.entries = nullptr;
  strongTable.mask = 0;
}
