// The strong search's transposition table: one entry of 24 bytes a slot, mate scores
// stored relative to the node. The table is shared by the strong search's nodes, turns
// and threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/board.h"
#include "eval/leaf.h"

// Scores at or beyond this size are mates (kMate less the distance in plies).
constexpr int kMateScore = kMateBound;

enum Bound : uint8_t { kNoBound, kUpper, kLower, kExactScore };

// A table entry as the search reads it: a copy taken from the shared table.
struct StrongEntry {
  Square from;
  Square to;
  Piece promotion;
  uint8_t flags;
  int16_t score;
  int8_t depth;
  uint8_t bound;
};

// One slot of the table, 24 bytes: the entry packed in two words, and a lock, the key's
// second half XORed with both. The search threads read and write slots without a lock of
// their own, so a slot may hold the words of two different stores; its lock then no longer
// matches any key and the slot is passed over as empty.
struct StrongSlot {
  uint64_t lock;
  uint64_t moveWord;
  uint64_t valueWord;
};

// Index bits of a table the user sizes in megabytes: 2^15 entries at the least, 2^28 at
// the most.
constexpr int kLeastTableBits = 15;
constexpr int kMostTableBits = 28;

// The table: 2^(hashBits + 1) slots, allocated at the first search and shared by all the
// search threads (the slots are read and written word by word with relaxed atomics).
struct StrongTable {
  StrongSlot* entries = nullptr;
  uint64_t mask = 0;
  // The largest table a size in megabytes gives; a harness that runs many short sessions
  // in one process (the fuzzer) lowers it.
  int mostBits = kMostTableBits;
};
extern StrongTable strongTable;

// Allocates the table at the current hash size when it is not there.
void EnsureTable();
// A score as stored at `ply` and back.
int ToStored(int score, int ply);
int FromStored(int score, int ply);
// Copies the entry of the current position into `entry`; false when its slot holds
// another position, or words of two stores.
bool ProbeEntry(StrongEntry* entry);
// Stores a result of the current position found `ply` plies from the root.
void StoreEntry(int depth, int bound, int score, const Move& move, int ply);
// Whether `entry` holds `move` as its best move.
bool SameEntryMove(const StrongEntry& entry, const Move& move);

// Allocates the strong search's table now, when it is not there, rather than at the
// start of the next search (a front end that may wait before its first search).
void PrepareStrongTable();
// The bytes of one entry of the strong search's table, which a table size in megabytes
// is counted in.
size_t StrongTableEntryBytes();
// The index bits of the largest power-of-two table whose entries fit in `megabytes` MB
// (the least table for less).
int StrongTableBitsFor(int megabytes);
// How full the strong search's table is, in thousandths (from a sample of its entries).
int StrongTablePermill();

// Frees the strong search's table (a process that runs many games, such as the fuzz
// target, frees what each allocated).
void ReleaseStrongTable();
