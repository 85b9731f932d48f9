// Zobrist keys drawn from a 48-bit linear congruential generator (the drand48 recipe).
#include "engine/keys.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

KeyTables keyTables;

// The drand48-style generator the keys are drawn from, and the seed a test may fix.
static struct KeyGenerator {
  uint64_t randomState;  // 48 bits
  bool seedFixed;
  uint32_t fixedSeed;
} keyGenerator;

void SeedHashRandom(uint32_t seed) {
  keyGenerator.randomState = (static_cast<uint64_t>(seed) << 16) | 0x330E;
}

double HashRandom() {
  constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
  constexpr uint64_t kMask48 = (1ULL << 48) - 1;
  keyGenerator.randomState = (kMultiplier * keyGenerator.randomState + 11) & kMask48;
  // 48 bits fit a double's mantissa, so the quotient is exact, as in drand48.
  return static_cast<double>(keyGenerator.randomState) / 281474976710656.0;
}

void FixHashSeed(uint32_t seed) {
  keyGenerator.seedFixed = true;
  keyGenerator.fixedSeed = seed;
}

static uint64_t DrawKeyWord() {
  uint64_t word;
  do {
    word = static_cast<uint64_t>(HashRandom() * 4294967295.0);
  } while (word == 0);
  return word;
}

static void DrawKey(HashKey& key) {
  key.key1 = DrawKeyWord();
  key.key2 = DrawKeyWord();
}

// The twelve piece tables in drawing and checking order: white then black of each kind.
struct PieceTableName {
  HashKey (*table)[kSquareLimit];
  const char* name;
};
static const PieceTableName pieceTables[6] = {
    {keyTables.pawnHashTable, "pawnHashTable"},     {keyTables.knightHashTable, "knightHashTable"},
    {keyTables.bishopHashTable, "bishopHashTable"}, {keyTables.rookHashTable, "rookHashTable"},
    {keyTables.queenHashTable, "queenHashTable"},   {keyTables.kingHashTable, "kingHashTable"},
};

void InitHashKeys() {
  SeedHashRandom(keyGenerator.seedFixed ? keyGenerator.fixedSeed
                                        : static_cast<uint32_t>(time(nullptr)));
  for (int file = 1; file <= 8; file++) {
    for (int rank = 1; rank <= 8; rank++) {
      const Square square = MakeSquare(file, rank);
      for (const PieceTableName& kind : pieceTables) {
        DrawKey(kind.table[kWhite][square]);
        DrawKey(kind.table[kBlack][square]);
      }
      DrawKey(keyTables.enPassantHashTable[file]);
    }
    DrawKey(keyTables.movedHash);
    DrawKey(keyTables.castlingHashTable[kWhite][0]);
    DrawKey(keyTables.castlingHashTable[kWhite][1]);
    DrawKey(keyTables.castlingHashTable[kBlack][0]);
    DrawKey(keyTables.castlingHashTable[kBlack][1]);
  }
}

bool IsKeyUnique(const HashKey& key) {
  if (key.key1 == 0 && key.key2 == 0) return false;
  int count = 0;
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++)
      for (const PieceTableName& kind : pieceTables)
        for (int colour = kBlack; colour <= kWhite; colour++)
          count += SameKey(kind.table[colour][MakeSquare(file, rank)], key);
  for (int file = 1; file <= 8; file++) count += SameKey(keyTables.enPassantHashTable[file], key);
  count += SameKey(keyTables.movedHash, key);
  for (int colour = kBlack; colour <= kWhite; colour++)
    for (int side = 0; side < 2; side++)
      count += SameKey(keyTables.castlingHashTable[colour][side], key);
  return count == 1;
}

// Calls visit(key, table name, colour name, square name) for every key, in the order the
// check reports them (the square name is the en-passant file or the castling side for
// those tables, empty for movedHash).
template <typename Visit>
static void ForEachKey(Visit visit) {
  for (int file = 1; file <= 8; file++) {
    for (int rank = 1; rank <= 8; rank++) {
      const Square square = MakeSquare(file, rank);
      char name[3];
      snprintf(name, sizeof name, "%c%d", FileLetter(square), rank);
      for (const PieceTableName& kind : pieceTables) {
        visit(kind.table[kWhite][square], kind.name, "White", name);
        visit(kind.table[kBlack][square], kind.name, "Black", name);
      }
    }
    const char letter[2] = {static_cast<char>('A' + file - 1), '\0'};
    visit(keyTables.enPassantHashTable[file], "enPassantHashTable", "", letter);
  }
  visit(keyTables.movedHash, "movedHash", "", "");
  for (int side = 0; side < 2; side++) {
    const char digit[2] = {static_cast<char>('0' + side), '\0'};
    visit(keyTables.castlingHashTable[kWhite][side], "castlingHashTable", "White", digit);
    visit(keyTables.castlingHashTable[kBlack][side], "castlingHashTable", "Black", digit);
  }
}

void CheckHashKeys() {
  // Sorted once, equal keys are neighbours: the check runs at each new game, and counting
  // each key among all the others was most of a short game's set-up.
  constexpr int kCount = 8 * 8 * 6 * 2 + 8 + 1 + 2 * 2;
  struct Entry {
    HashKey key;
    int order;
  };
  Entry entries[kCount];
  int n = 0;
  ForEachKey([&](const HashKey& key, const char*, const char*, const char*) {
    entries[n] = Entry{key, n};
    n++;
  });
  std::sort(entries, entries + kCount, [](const Entry& a, const Entry& b) {
    return a.key.key1 != b.key.key1 ? a.key.key1 < b.key.key1 : a.key.key2 < b.key.key2;
  });
  bool unique[kCount];
  for (int i = 0; i < kCount; i++) {
    const HashKey& key = entries[i].key;
    unique[entries[i].order] = !(key.key1 == 0 && key.key2 == 0) &&
                               (i == 0 || !SameKey(entries[i - 1].key, key)) &&
                               (i == kCount - 1 || !SameKey(entries[i + 1].key, key));
  }
  n = 0;
  ForEachKey([&](const HashKey&, const char* table, const char* colour, const char* name) {
    if (unique[n++]) return;
    if (*colour == '\0' && *name == '\0')
      printf("ERROR: %s not unique\n", table);
    else if (*colour == '\0')
      printf("ERROR: %s[ %s ] not unique\n", table, name);
    else
      printf("ERROR: %s[ %s ][ %s ] not unique\n", table, colour, name);
  });
}

const HashKey& CastlingKey(uint8_t right) {
  switch (right) {
    case kWhiteShort:
      return keyTables.castlingHashTable[kWhite][0];
    case kWhiteLong:
      return keyTables.castlingHashTable[kWhite][1];
    case kBlackShort:
      return keyTables.castlingHashTable[kBlack][0];
    default:
      return keyTables.castlingHashTable[kBlack][1];
  }
}

// A rejected piece code leaves the key unchanged: it reads this zero table.
static const HashKey zeroKeys[kSquareLimit] = {};

static constexpr KeysByCode MakeKeysByCode() {
  KeysByCode table{};
  for (int code = 0; code < 256; code++) {
    const int kind = kindTable.kind[code];
    table.of[code] = kind == kNoKind ? zeroKeys : kHashTablesByKind[kind][code & 1];
  }
  return table;
}
constinit const KeysByCode keysByCode = MakeKeysByCode();

const HashKey* RejectHashTableCode(Piece piece) {
  pieceCodeFault = PieceCodeFault{"GetHashTable", piece};
  return zeroKeys;
}

uint64_t KeyBeforeAnyMove() {
  uint64_t key = history.hashKey[history.ply].key1 ^ keyTables.movedHash.key1;
  const Square oldEp = history.enPassantSquare[history.ply];
  if (oldEp != kNoEnPassant) key ^= keyTables.enPassantHashTable[FileOf(oldEp)].key1;
  return key;
}
