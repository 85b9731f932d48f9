// The transposition table: settings and their messages, packed 40-byte entries, probe,
// store with its replacement schemes, ageing, and the PathMove lines of the refutation table.
#include "search/ttable.h"

#include <cstdio>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "config/settings.h"
#include "engine/movetext.h"
#include "search/search.h"

TableStore tableStore;
MovePacking packing;

// Seven low bits of keyBits carry bound and depth, so fewer index bits cannot work
// (kMinTableBits).
constexpr int kMaxStoredDepth = 31;
constexpr int kEntryBytes = sizeof(TableEntry);

// A line node counted in the 8-byte words of the recycled blocks.
constexpr size_t kPathMoveWords = sizeof(PathMove) / 8;
static_assert(sizeof(PathMove) % 8 == 0, "line nodes are whole 8-byte words");

static const char* const keepMethodNames[5] = {"New", "Old", "Deep", "Big1", "BigAll"};

static const char* TrueFalse(int flag) {
  return flag ? "true" : "false";
}

void PrintTableDefaults() {
  printf("Choosing default transpo %d\n", settings.transpo);
  printf("Choosing default ref %d\n", settings.ref);
  printf("Choosing default nrTtBits %d\n", settings.nrTtBits);
  printf("Choosing default twoLevelTable %d\n", settings.twoLevelTable);
  printf("Choosing default ttValue %d\n", settings.ttValue);
  printf("Choosing default ttMove %d\n", settings.ttMove);
  printf("Choosing default timeStamp %d\n", settings.timeStamp);
  printf("Choosing default useFlag %d\n", settings.useFlag);
}

void PrintSearchSettings() {
  printf("\nSettings\n");
  printf("--------\n");
  printf("Refutation table   : %s\n", TrueFalse(settings.ref));
  printf("Transposition table: %s\n", TrueFalse(settings.transpo));
  if (!settings.transpo) return;
  printf("\nClearing entries with age %d ply\n", settings.ageLimit + 1);
  printf("Keepmethod   : %s\n", keepMethodNames[settings.keepMethod < 5 ? settings.keepMethod : 0]);
  printf("TwoLevelTable: %s\n", TrueFalse(settings.twoLevelTable));
  printf("UseTtValue   : %s\n", TrueFalse(settings.ttValue));
  printf("UseTtMove    : %s\n", TrueFalse(settings.ttMove));
  printf("useFlag      : %s\n", TrueFalse(settings.useFlag));
  printf("timeStamp    : %s\n", TrueFalse(settings.timeStamp));
}

// A table that starts on a 2 MiB boundary and fills whole 2 MiB pages can be backed by
// huge pages, so that its random probes miss the TLB far less often. The block is one
// page larger than that, so AllocateOrDie (and its failure path) stays the only allocator.
// A table smaller than a page is allocated as it is: rounded up it would cost a clear of
// 4 MiB at each new game and would hide a probe past its end from the sanitizers.
constexpr uint64_t kHugePageBytes = uint64_t{1} << 21;

void AllocateTranspositionTable() {
  const uint64_t entries = uint64_t{1} << settings.nrTtBits;
  if (entries * kEntryBytes < kHugePageBytes) {
    tableStore.tableBlock = AllocateOrDie(entries * kEntryBytes);
    tableStore.transpositionTable = static_cast<TableEntry*>(tableStore.tableBlock);
  } else {
    const uint64_t bytes = (entries * kEntryBytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    tableStore.tableBlock = AllocateOrDie(bytes + kHugePageBytes);
    const uintptr_t start =
        (reinterpret_cast<uintptr_t>(tableStore.tableBlock) + kHugePageBytes - 1) &
        ~(kHugePageBytes - 1);
    tableStore.transpositionTable = reinterpret_cast<TableEntry*>(start);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only advice: where huge pages are off or unavailable the table works as before.
    madvise(tableStore.transpositionTable, bytes, MADV_HUGEPAGE);
#endif
  }
  // An entry is empty when its bound bits are 0; clearing the first word is enough.
  for (uint64_t i = 0; i < entries; i++) tableStore.transpositionTable[i].keyBits = 0;
}

void ReleaseTranspositionTable() {
  free(tableStore.tableBlock);
  tableStore.tableBlock = nullptr;
  tableStore.transpositionTable = nullptr;
}

bool InitTranspositionTable(bool report) {
  ReleaseTranspositionTable();
  SettleTableSettings(kKeepNew);
  if (report) {
    PrintTableDefaults();
    PrintSearchSettings();
  }
  if (settings.transpo) {
    const uint64_t entries = uint64_t{1} << settings.nrTtBits;
    if (report) {
      // Out before the allocation, so that a failing one shows what was asked for.
      printf("Initializing transposition table (%lu entries * %d)",
             static_cast<unsigned long>(entries), kEntryBytes);
      printf(" --> %lu bytes", static_cast<unsigned long>(entries * kEntryBytes));
      fflush(stdout);
    }
    AllocateTranspositionTable();
    if (report) printf("\n");
  }
  // From here on nrTtBits counts the index bits of one half.
  if (settings.twoLevelTable) settings.nrTtBits--;
  return settings.nrTtBits >= kMinTableBits;
}

void InitMovePacking() {
  // The packed entries keep their file-major order (a1 0, a2 1, b1 8): it is the stored
  // format. The bitboards count rank by rank (a1 0, b1 1), so that along every ray the bit
  // order follows the board's square order.
  for (int file = 1; file <= 8; file++)
    for (int rank = 1; rank <= 8; rank++) {
      const int index = 8 * (file - 1) + (rank - 1);
      packing.squareIndex[MakeSquare(file, rank)] = static_cast<uint8_t>(index);
      packing.indexSquare[index] = MakeSquare(file, rank);
    }
  static const uint8_t flagsOfCode[8] = {
      0,        kDoublePush, kShortCastling,       kLongCastling, kEnPassant | kCapture,
      kCapture, kPromotion,  kPromotion | kCapture};
  for (int code = 0; code < 8; code++) {
    packing.codeFlags[code] = flagsOfCode[code];
    packing.flagCode[flagsOfCode[code]] = static_cast<uint8_t>(code);
  }
  static const Piece promotions[4] = {kKnight, kBishop, kRook, kQueen};
  for (int code = 0; code < 4; code++) {
    packing.codePromotion[code] = promotions[code];
    packing.promotionCode[promotions[code]] = packing.promotionCode[promotions[code] | 1] =
        static_cast<uint8_t>(code);
  }
}

uint32_t PackMove(const Move& move) {
  const uint32_t promotion =
      (move.flags & kPromotion) ? packing.promotionCode[move.promotion & 127] : 0;
  return static_cast<uint32_t>(packing.flagCode[move.flags & 63]) << 15 | promotion << 18 |
         static_cast<uint32_t>(packing.squareIndex[move.to]) << 20 |
         static_cast<uint32_t>(packing.squareIndex[move.from]) << 26;
}

Move UnpackMove(uint32_t packed) {
  Move move;
  move.from = packing.indexSquare[packed >> 26 & 63];
  move.to = packing.indexSquare[packed >> 20 & 63];
  move.flags = packing.codeFlags[packed >> 15 & 7];
  move.promotion =
      (move.flags & kPromotion)
          ? static_cast<Piece>(packing.codePromotion[packed >> 18 & 3] | position.sideToMove)
          : 0;
  if (!(move.flags & kCapture))
    move.captured = 0;
  else if (move.flags & kEnPassant)
    move.captured = static_cast<Piece>(kPawn | (1 - position.sideToMove));
  else
    move.captured = position.board[move.to];
  return move;
}

// Mate scores are kept relative to the stored position, so the same entry is right at
// any distance from the root: on the way in the distance is added to the size of the
// mate score, on the way out it is taken off again.
static inline int Distance() {
  return history.ply - searchRun.startPly;
}

int16_t ValueToTable(int16_t value) {
  if (value >= kMateBound) return static_cast<int16_t>(value + Distance());
  if (value <= -kMateBound) return static_cast<int16_t>(value - Distance());
  return value;
}

int16_t ValueFromTable(int16_t value) {
  if (value >= kMateBound) return static_cast<int16_t>(value - Distance());
  if (value <= -kMateBound) return static_cast<int16_t>(value + Distance());
  return value;
}

static inline uint8_t BoundOf(const TableEntry& entry) {
  return entry.keyBits & 3;
}
static inline int DepthOf(const TableEntry& entry) {
  return static_cast<int>(entry.keyBits >> 2 & 31);
}

static inline bool Matches(const TableEntry& entry, const HashKey& key, int bits) {
  return BoundOf(entry) != kBoundEmpty && entry.key2 == key.key2 &&
         (entry.keyBits >> bits) == (key.key1 >> bits);
}

// Old once more than ageLimit plies of start ply lie between the writer's search and
// this one. The whole start ply is kept beside the low byte so that the test stays
// exact in games longer than 255 plies.
static inline bool IsOld(const TableEntry& entry) {
  return settings.ageLimit + entry.writePly < searchRun.startPly;
}

// The Deep and Big schemes let a new result displace slot 1 when it went at least as
// deep (the full depth, before the limit to 31) or cost at least as many nodes.
static bool DeeperOrBigger(const TableEntry& first, int depth, uint64_t nodeCount) {
  switch (settings.keepMethod) {
    case kKeepDeep:
      return depth >= DepthOf(first);
    case kKeepBig1:
    case kKeepBigAll:
      return nodeCount >= first.nodeCount;
    default:
      return false;
  }
}

bool ProbeTable(TableProbe* out) {
  out->depth = -1;
  if (tableStore.transpositionTable == nullptr) return false;
  const HashKey& key = CurrentKey();
  const int bits = settings.nrTtBits;
  const uint64_t index = TableIndex(key.key1, bits);
  // Step 1. Slot 1; slot 2 only in a two-level table and only when slot 1 is taken.
  stats.tableReads++;
  const TableEntry* entry = &tableStore.transpositionTable[index];
  if (BoundOf(*entry) == kBoundEmpty) return false;
  if (!Matches(*entry, key, bits)) {
    if (!settings.twoLevelTable) return false;
    stats.tableReads++;
    entry = &tableStore.transpositionTable[index + (uint64_t{1} << bits)];
    if (!Matches(*entry, key, bits)) return false;
  }
  // Step 2. Hit: count it and unpack depth, bound, value, node count and move.
  stats.tableHits++;
  const uint32_t packed = static_cast<uint32_t>(entry->packedData);
  out->depth = static_cast<int8_t>(DepthOf(*entry));
  out->bound = BoundOf(*entry);
  out->value = ValueFromTable(static_cast<int16_t>(static_cast<int>(packed & 0x7fff) - kInfinity));
  out->nodeCount = entry->nodeCount;
  out->move = UnpackMove(packed);
  return true;
}

void StoreTable(int depth, uint8_t bound, int16_t value, const Move& move, uint64_t nodeCount) {
  if (tableStore.transpositionTable == nullptr) return;
  // Step 1. Count the write and build the new entry.
  stats.tableWrites++;
  const HashKey& key = CurrentKey();
  const int bits = settings.nrTtBits;
  const uint64_t index = TableIndex(key.key1, bits);
  const int storedDepth = depth < kMaxStoredDepth ? depth : kMaxStoredDepth;
  TableEntry fresh = {};
  fresh.keyBits = (key.key1 & ~((uint64_t{1} << bits) - 1)) |
                  static_cast<uint64_t>(storedDepth & 31) << 2 | (bound & 3u);
  fresh.key2 = key.key2;
  const uint32_t valueBits = static_cast<uint32_t>(ValueToTable(value) + kInfinity) & 0x7fff;
  fresh.packedData = PackMove(move) | valueBits;
  fresh.nodeCount = nodeCount;
  fresh.age = static_cast<uint8_t>(searchRun.startPly);
  fresh.writePly = searchRun.startPly;

  // Step 2. Empty or the same position: overwrite.
  TableEntry& first = tableStore.transpositionTable[index];
  if (BoundOf(first) == kBoundEmpty || Matches(first, key, bits)) {
    first = fresh;
    return;
  }
  // Step 3. Two levels: slot 1 either moves down to slot 2 or stays, and slot 2 takes the new
  // entry.
  const bool old = settings.timeStamp && IsOld(first);
  if (settings.twoLevelTable) {
    TableEntry& second = tableStore.transpositionTable[index + (uint64_t{1} << bits)];
    if (old || DeeperOrBigger(first, depth, nodeCount)) {
      second = first;
      first = fresh;
    } else {
      second = fresh;
    }
    return;
  }
  // Step 4. One level: the new entry replaces slot 1 or is dropped.
  if (old || (settings.useFlag && bound == kExact && BoundOf(first) != kExact) ||
      settings.keepMethod == kKeepNew || DeeperOrBigger(first, depth, nodeCount))
    first = fresh;
}

void AgeTable() {
  if (tableStore.transpositionTable == nullptr) return;
  const uint64_t entries = uint64_t{1} << (settings.nrTtBits + (settings.twoLevelTable ? 1 : 0));
  for (uint64_t i = 0; i < entries; i++) {
    TableEntry& entry = tableStore.transpositionTable[i];
    if (BoundOf(entry) != kBoundEmpty && IsOld(entry)) entry.keyBits = 0;
  }
}

void FreePath(PathMove* line) {
  while (line != nullptr) {
    PathMove* next = line->next;
    GiveBackBlock(line, kPathMoveWords);
    counters.allocatedPathMoves--;
    line = next;
  }
}

PathMove* NewPathMove(const Move& move) {
  PathMove* node = static_cast<PathMove*>(TakeBlock(kPathMoveWords));
  counters.allocatedPathMoves++;
  FormatPathText(move, node->text, searchRun.textForm);
  node->move = move;
  node->next = nullptr;
  return node;
}
