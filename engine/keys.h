// Zobrist keys: the 128-bit key tables, their drand48-style generator and the uniqueness check.
#pragma once

#include <cstdint>

#include "engine/board.h"

extern HashKey pawnHashTable[2][kSquareLimit];
extern HashKey knightHashTable[2][kSquareLimit];
extern HashKey bishopHashTable[2][kSquareLimit];
extern HashKey rookHashTable[2][kSquareLimit];
extern HashKey queenHashTable[2][kSquareLimit];
extern HashKey kingHashTable[2][kSquareLimit];
extern HashKey enPassantHashTable[9];  // by file 1..8
extern HashKey movedHash;
extern HashKey castlingHashTable[2][2];  // [colour][0 short, 1 long]

// Seeds the 48-bit generator as srand48 does.
void SeedHashRandom(uint32_t seed);
// Next value of the 48-bit linear congruential generator, in [0, 1).
double HashRandom();
// Draws every key; seeded with the calendar time unless a fixed seed was set.
void InitHashKeys();
// Makes InitHashKeys use `seed` instead of the clock (tools and tests need repeatable keys).
void FixHashSeed(uint32_t seed);
void CheckHashKeys();
bool IsKeyUnique(const HashKey& key);
// The key of castling right bit `right` (1, 2, 4 or 8).
const HashKey& CastlingKey(uint8_t right);
