// The strong search's transposition table.
#include "strong/table.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "config/settings.h"
#include "engine/keys.h"

StrongTable strongTable;

void EnsureTable() {
  if (strongTable.entries != nullptr) return;
  // 2^(hashBits + 1) entries (24 MB at the default size), unless the xboard memory
  // command chose the size.
  int bits = settings.strongTableBits != 0 ? settings.strongTableBits : settings.hashBits + 1;
  // A size beyond what the machine gives (memory 6000 on a small machine) is halved until
  // it fits: a smaller table plays on, where a failed one would end the process.
  void* block = nullptr;
  while (bits > kLeastTableBits &&
         (block = malloc((uint64_t{1} << bits) * sizeof(StrongSlot))) == nullptr)
    bits--;
  const uint64_t entries = uint64_t{1} << bits;
  if (block == nullptr) block = AllocateOrDie(entries * sizeof(StrongSlot));
  strongTable.entries = static_cast<StrongSlot*>(block);
  std::fill(strongTable.entries, strongTable.entries + entries, StrongSlot{});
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

namespace {

// The words of a slot are read and written one by one, relaxed: another thread may write
// the same slot meanwhile, which the lock detects.
uint64_t LoadWord(uint64_t& word) {
  return std::atomic_ref<uint64_t>(word).load(std::memory_order_relaxed);
}
void StoreWord(uint64_t& word, uint64_t value) {
  std::atomic_ref<uint64_t>(word).store(value, std::memory_order_relaxed);
}

uint64_t PackMove(Square from, Square to, Piece promotion, uint8_t flags) {
  return uint64_t{from} | uint64_t{to} << 16 | uint64_t{promotion} << 32 | uint64_t{flags} << 40;
}
uint64_t PackValue(int16_t score, int8_t depth, uint8_t bound) {
  return uint64_t{static_cast<uint16_t>(score)} | uint64_t{static_cast<uint8_t>(depth)} << 16 |
         uint64_t{bound} << 24;
}

// Reads the slot of `key` into `entry`; false when the slot's lock does not match the key.
bool ReadSlot(const HashKey& key, StrongEntry* entry) {
  StrongSlot& slot = strongTable.entries[key.key1 & strongTable.mask];
  const uint64_t moveWord = LoadWord(slot.moveWord);
  const uint64_t valueWord = LoadWord(slot.valueWord);
  if ((LoadWord(slot.lock) ^ moveWord ^ valueWord) != key.key2) return false;
  // The packed fields, narrowed back to their widths.
  entry->from = static_cast<Square>(moveWord);
  entry->to = static_cast<Square>(moveWord >> 16);
  entry->promotion = static_cast<Piece>(moveWord >> 32);
  entry->flags = static_cast<uint8_t>(moveWord >> 40);
  entry->score = static_cast<int16_t>(valueWord);
  entry->depth = static_cast<int8_t>(valueWord >> 16);
  entry->bound = static_cast<uint8_t>(valueWord >> 24);
  return true;
}

}  // namespace

bool ProbeEntry(StrongEntry* entry) {
  return ReadSlot(CurrentKey(), entry);
}

void StoreEntry(int depth, int bound, int score, const Move& move, int ply) {
  const HashKey& key = CurrentKey();
  // A deeper result of the same position is kept over a shallower one that is no exact one.
  StrongEntry held;
  if (ReadSlot(key, &held) && held.depth > depth && bound != kExactScore) return;
  const uint64_t moveWord = PackMove(move.from, move.to, move.promotion, move.flags);
  const uint64_t valueWord =
      PackValue(static_cast<int16_t>(ToStored(score, ply)),
                static_cast<int8_t>(std::clamp(depth, -1, 127)), static_cast<uint8_t>(bound));
  StrongSlot& slot = strongTable.entries[key.key1 & strongTable.mask];
  StoreWord(slot.lock, key.key2 ^ moveWord ^ valueWord);
  StoreWord(slot.moveWord, moveWord);
  StoreWord(slot.valueWord, valueWord);
}

bool SameEntryMove(const StrongEntry& entry, const Move& move) {
  return entry.from == move.from && entry.to == move.to && entry.promotion == move.promotion &&
         entry.from != 0;
}

size_t StrongTableEntryBytes() {
  return sizeof(StrongSlot);
}

int StrongTableBitsFor(int megabytes) {
  const int64_t bytes = int64_t{std::max(megabytes, 1)} << 20;
  int bits = kLeastTableBits;
  while (bits < strongTable.mostBits &&
         (int64_t{1} << (bits + 1)) * static_cast<int64_t>(sizeof(StrongSlot)) <= bytes)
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
  for (uint64_t i = 0; i < sample; i++) used += LoadWord(strongTable.entries[i].lock) != 0;
  return static_cast<int>(used * 1000 / sample);
}

void ReleaseStrongTable() {
  free(strongTable.entries);
  strongTable.entries = nullptr;
  strongTable.mask = 0;
}
