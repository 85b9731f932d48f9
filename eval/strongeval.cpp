// The strong mode's evaluation: every term is counted for each colour from that colour's
// side of the board (ranks relative to it), so that a position and its colour-flipped
// mirror score exactly alike.
#include "eval/strongeval.h"

#include <bit>
#include <cstdint>

#include "engine/attacks.h"
#include "engine/board.h"

namespace {

// Kinds in the order of KindOf: 0 pawn .. 5 king.
constexpr int kPawnKind = 0, kKnightKind = 1, kBishopKind = 2, kRookKind = 3, kQueenKind = 4,
              kKingKind = 5;

// What each kind counts for in the phase: kStrongFullPhase with the initial pieces.
constexpr int kPhaseWeight[6] = {0, 1, 1, 2, 4, 0};

constexpr StrongScore kPieceValue[6] = {{85, 110},  {325, 300}, {335, 320},
                                        {470, 530}, {960, 990}, {0, 0}};

// Piece-square tables for white as the board is drawn: the first row is rank 8, the
// last rank 1, files a to h left to right. Black reads them with the ranks reversed.
// clang-format off
constexpr int8_t kPawnMg[64] = {
    0,   0,   0,   0,   0,   0,   0,   0,
   28,  32,  36,  40,  40,  36,  32,  28,
   10,  14,  20,  28,  28,  20,  14,  10,
    2,   6,  10,  20,  20,  10,   6,   2,
   -2,   0,   6,  16,  16,   6,   0,  -2,
   -2,   2,   2,   6,   6,  -2,   2,  -2,
   -4,   0,   0, -12, -12,   6,   8,  -2,
    0,   0,   0,   0,   0,   0,   0,   0};
// Advance counts for more once the pieces are gone.
constexpr int8_t kPawnEg[64] = {
    0,   0,   0,   0,   0,   0,   0,   0,
   48,  46,  42,  40,  40,  42,  46,  48,
   28,  26,  24,  22,  22,  24,  26,  28,
   14,  13,  12,  10,  10,  12,  13,  14,
    5,   5,   4,   3,   3,   4,   5,   5,
    0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0};
constexpr int8_t kKnightMg[64] = {
  -60, -30, -22, -18, -18, -22, -30, -60,
  -28, -12,   0,   4,   4,   0, -12, -28,
  -18,   4,  14,  20,  20,  14,   4, -18,
  -14,   6,  16,  22,  22,  16,   6, -14,
  -16,   2,  12,  16,  16,  12,   2, -16,
  -20,  -2,   8,  10,  10,   8,  -2, -20,
  -30, -16,  -4,   0,   0,  -4, -16, -30,
  -50, -26, -20, -18, -18, -20, -26, -50};
constexpr int8_t kKnightEg[64] = {
  -44, -28, -18, -14, -14, -18, -28, -44,
  -26, -10,  -2,   4,   4,  -2, -10, -26,
  -18,  -2,   8,  12,  12,   8,  -2, -18,
  -14,   4,  12,  16,  16,  12,   4, -14,
  -14,   4,  12,  16,  16,  12,   4, -14,
  -18,  -2,   8,  12,  12,   8,  -2, -18,
  -26, -10,  -2,   4,   4,  -2, -10, -26,
  -44, -28, -18, -14, -14, -18, -28, -44};
constexpr int8_t kBishopMg[64] = {
  -18, -10,  -8,  -6,  -6,  -8, -10, -18,
   -8,   0,   2,   2,   2,   2,   0,  -8,
   -6,   4,   8,   6,   6,   8,   4,  -6,
   -4,   6,   6,  10,  10,   6,   6,  -4,
   -4,   4,   8,  10,  10,   8,   4,  -4,
   -2,   6,   6,   6,   6,   6,   6,  -2,
   -6,  10,   4,   2,   2,   4,  10,  -6,
  -16,  -6, -10,  -6,  -6, -10,  -6, -16};
constexpr int8_t kBishopEg[64] = {
  -14,  -8,  -6,  -4,  -4,  -6,  -8, -14,
   -8,  -2,   0,   2,   2,   0,  -2,  -8,
   -6,   0,   4,   6,   6,   4,   0,  -6,
   -4,   2,   6,   8,   8,   6,   2,  -4,
   -4,   2,   6,   8,   8,   6,   2,  -4,
   -6,   0,   4,   6,   6,   4,   0,  -6,
   -8,  -2,   0,   2,   2,   0,  -2,  -8,
  -14,  -8,  -6,  -4,  -4,  -6,  -8, -14};
// The seventh rank holds the enemy's pawns and hems in its king.
constexpr int8_t kRookMg[64] = {
    6,   8,  10,  12,  12,  10,   8,   6,
   18,  22,  24,  24,  24,  24,  22,  18,
   -2,   2,   4,   6,   6,   4,   2,  -2,
   -6,  -2,   0,   2,   2,   0,  -2,  -6,
   -8,  -4,  -2,   0,   0,  -2,  -4,  -8,
  -10,  -4,  -2,   0,   0,  -2,  -4, -10,
  -12,  -6,  -2,   0,   0,  -2,  -6, -12,
   -6,  -2,   2,   6,   6,   4,  -2,  -6};
constexpr int8_t kRookEg[64] = {
    8,   8,   8,   8,   8,   8,   8,   8,
   14,  14,  14,  14,  14,  14,  14,  14,
    4,   4,   4,   4,   4,   4,   4,   4,
    2,   2,   2,   2,   2,   2,   2,   2,
    0,   0,   0,   0,   0,   0,   0,   0,
   -2,  -2,  -2,  -2,  -2,  -2,  -2,  -2,
   -4,  -4,  -4,  -4,  -4,  -4,  -4,  -4,
   -4,  -2,   0,   0,   0,   0,  -2,  -4};
constexpr int8_t kQueenMg[64] = {
  -14,  -8,  -6,  -2,  -2,  -6,  -8, -14,
   -8,  -4,   0,   2,   2,   0,  -4,  -8,
   -6,   0,   4,   4,   4,   4,   0,  -6,
   -4,   0,   4,   6,   6,   4,   0,  -4,
   -4,   0,   4,   6,   6,   4,   0,  -4,
   -6,   2,   4,   4,   4,   4,   2,  -6,
   -8,  -2,   2,   2,   2,   2,  -2,  -8,
  -14,  -8,  -6,   0,  -2,  -6,  -8, -14};
constexpr int8_t kQueenEg[64] = {
  -20, -12,  -8,  -6,  -6,  -8, -12, -20,
  -12,  -4,   2,   4,   4,   2,  -4, -12,
   -8,   2,   8,  12,  12,   8,   2,  -8,
   -6,   4,  12,  16,  16,  12,   4,  -6,
   -6,   4,  12,  16,  16,  12,   4,  -6,
   -8,   2,   8,  12,  12,   8,   2,  -8,
  -12,  -4,   2,   4,   4,   2,  -4, -12,
  -20, -12,  -8,  -6,  -6,  -8, -12, -20};
// With queens on, the king belongs behind its pawns in a corner.
constexpr int8_t kKingMg[64] = {
  -70, -75, -80, -85, -85, -80, -75, -70,
  -65, -70, -75, -80, -80, -75, -70, -65,
  -55, -60, -65, -70, -70, -65, -60, -55,
  -45, -50, -55, -60, -60, -55, -50, -45,
  -35, -40, -45, -50, -50, -45, -40, -35,
  -15, -20, -25, -30, -30, -25, -20, -15,
   10,   8,  -6, -20, -20,  -6,  10,  12,
   18,  28,   8, -10,  -4,   6,  30,  20};
// Without them, it is a fighting piece and wants the centre.
constexpr int8_t kKingEg[64] = {
  -50, -30, -20, -14, -14, -20, -30, -50,
  -28, -10,   0,   6,   6,   0, -10, -28,
  -20,   2,  14,  20,  20,  14,   2, -20,
  -16,   6,  20,  28,  28,  20,   6, -16,
  -18,   4,  18,  26,  26,  18,   4, -18,
  -22,  -2,  10,  16,  16,  10,  -2, -22,
  -30, -14,  -4,   2,   2,  -4, -14, -30,
  -52, -34, -24, -18, -18, -24, -34, -52};
// clang-format on

constexpr const int8_t* kTablesMg[6] = {kPawnMg, kKnightMg, kBishopMg, kRookMg, kQueenMg, kKingMg};
constexpr const int8_t* kTablesEg[6] = {kPawnEg, kKnightEg, kBishopEg, kRookEg, kQueenEg, kKingEg};

constexpr uint64_t kFileA = 0x0101010101010101ULL;
constexpr uint64_t kFileH = kFileA << 7;

// Pawn structure, by the pawn's rank counted from its own side (index 1 = its start).
constexpr StrongScore kDoubledPawn = {10, 20};
constexpr StrongScore kIsolatedPawn = {10, 12};
constexpr StrongScore kPassedPawn[8] = {{0, 0},   {4, 10},  {8, 16},   {14, 28},
                                        {26, 48}, {45, 80}, {70, 120}, {0, 0}};
constexpr StrongScore kProtectedPasser[8] = {{0, 0},  {0, 0},   {2, 4},   {4, 8},
                                             {7, 14}, {11, 22}, {15, 30}, {0, 0}};
constexpr StrongScore kFreePasser[8] = {{0, 0},  {0, 2},  {0, 4},   {2, 8},
                                        {4, 16}, {8, 30}, {12, 50}, {0, 0}};
// Endgame weight of the kings' distances to the square in front of a passer: the enemy
// king far from it helps the passer more than the own king near it.
constexpr int kPasserKingWeight[8] = {0, 0, 0, 1, 2, 3, 4, 0};
constexpr int kEnemyKingDistance = 3, kOwnKingDistance = 1;

// Mobility: per square beyond the number a piece of the kind usually reaches, so that
// the term leaves the material values where they are on average.
constexpr StrongScore kMobilityWeight[6] = {{0, 0}, {4, 4}, {5, 5}, {2, 4}, {1, 2}, {0, 0}};
constexpr int kMobilityBase[6] = {0, 4, 6, 7, 13, 0};

// King safety (middlegame only).
constexpr int kShieldNear = 14, kShieldFar = 8;
constexpr int kOwnFileOpen = 18, kFileFullyOpen = 12;
constexpr int kAttackerWeight[6] = {0, 2, 2, 3, 5, 0};
constexpr int kKingDangerCap = 360;

constexpr StrongScore kBishopPair = {30, 50};
constexpr StrongScore kRookOpenFile = {24, 8};
constexpr StrongScore kRookHalfOpenFile = {12, 6};

// No pawns and at most one minor piece: no mate can be forced, so the lead hardly counts.
constexpr int kLoneMinorDivisor = 16;
// No pawns and less than a rook more in pieces: mostly drawn.
constexpr int kSmallLeadDivisor = 4;
constexpr int kSmallLeadLimit = 400;

// The tables indexed by colour and bit index, built at compile time.
struct StrongTables {
  StrongScore pieceSquare[2][6][64];  // piece value included
  uint64_t frontFile[2][64];          // the squares ahead on the file
  uint64_t passedSpan[2][64];         // ahead on the file and on the files beside it
  uint64_t besideFiles[8];            // the files next to a file
  constexpr StrongTables() : pieceSquare(), frontFile(), passedSpan(), besideFiles() {
    for (int file = 0; file < 8; file++) {
      if (file > 0) besideFiles[file] |= kFileA << (file - 1);
      if (file < 7) besideFiles[file] |= kFileA << (file + 1);
    }
    for (int bit = 0; bit < 64; bit++) {
      const int file = bit & 7, rank = bit >> 3;
      for (int kind = 0; kind < 6; kind++) {
        // White's bit 0 (a1) is the first square of the drawing's last row.
        const int whiteRow = bit ^ 56, blackRow = bit;
        pieceSquare[kWhite][kind][bit] = {kPieceValue[kind].mg + kTablesMg[kind][whiteRow],
                                          kPieceValue[kind].eg + kTablesEg[kind][whiteRow]};
        pieceSquare[kBlack][kind][bit] = {kPieceValue[kind].mg + kTablesMg[kind][blackRow],
                                          kPieceValue[kind].eg + kTablesEg[kind][blackRow]};
      }
      for (int ahead = rank + 1; ahead < 8; ahead++)
        frontFile[kWhite][bit] |= uint64_t{1} << (ahead * 8 + file);
      for (int ahead = rank - 1; ahead >= 0; ahead--)
        frontFile[kBlack][bit] |= uint64_t{1} << (ahead * 8 + file);
      for (int colour = 0; colour < 2; colour++) {
        const uint64_t front = frontFile[colour][bit];
        passedSpan[colour][bit] = front | ((front & ~kFileH) << 1) | ((front & ~kFileA) >> 1);
      }
    }
  }
};
constexpr StrongTables kTables;

// The number of squares in a set. Without the processor's count instruction enabled at
// build time the compiler calls a library routine, which costs a quarter of the whole
// evaluation; the bit-slice sum in registers is several times faster than that call.
inline int CountSquares(uint64_t set) {
#ifdef __POPCNT__
  return std::popcount(set);
#else
  set -= (set >> 1) & 0x5555555555555555ULL;
  set = (set & 0x3333333333333333ULL) + ((set >> 2) & 0x3333333333333333ULL);
  set = (set + (set >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((set * 0x0101010101010101ULL) >> 56);
#endif
}

inline void Add(StrongScore& into, StrongScore score, int times = 1) {
  into.mg += score.mg * times;
  into.eg += score.eg * times;
}

// The rank of a bit counted from `colour`'s own side: 0 its back rank.
inline int RelativeRank(int colour, int bit) {
  return colour == kWhite ? bit >> 3 : 7 - (bit >> 3);
}

inline int Distance(int a, int b) {
  const int files = (a & 7) - (b & 7), ranks = (a >> 3) - (b >> 3);
  const int fileDistance = files < 0 ? -files : files, rankDistance = ranks < 0 ? -ranks : ranks;
  return fileDistance > rankDistance ? fileDistance : rankDistance;
}

inline uint64_t PawnAttacks(int colour, uint64_t pawns) {
  if (colour == kWhite) return ((pawns & ~kFileA) << 7) | ((pawns & ~kFileH) << 9);
  return ((pawns & ~kFileA) >> 9) | ((pawns & ~kFileH) >> 7);
}

// Per-colour figures, filled for both colours before the terms that compare them.
struct SideFacts {
  uint64_t pawns;
  uint64_t pawnAttacks;
  int kingBit;
};

// Material and piece squares of `colour`, added into `score`; returns the phase its
// pieces count for.
int AddMaterial(int colour, StrongScore& score) {
  int phase = 0;
  for (int kind = kPawnKind; kind <= kKingKind; kind++) {
    const StrongScore* table = kTables.pieceSquare[colour][kind];
    for (uint64_t pieces = position.pieceBits[(2 << kind) | colour]; pieces; pieces &= pieces - 1) {
      Add(score, table[std::countr_zero(pieces)]);
      phase += kPhaseWeight[kind];
    }
  }
  return phase;
}

// Doubled, isolated and passed pawns of `colour`.
StrongScore PawnStructure(int colour, const SideFacts& own, const SideFacts& enemy) {
  StrongScore score = {0, 0};
  for (uint64_t pawns = own.pawns; pawns; pawns &= pawns - 1) {
    const int bit = std::countr_zero(pawns);
    const int file = bit & 7, rank = RelativeRank(colour, bit);
    const uint64_t front = kTables.frontFile[colour][bit];
    if (!(own.pawns & kTables.besideFiles[file])) Add(score, kIsolatedPawn, -1);
    // The pawn behind another of its own is the doubled one; the front one may be passed.
    if (own.pawns & front) {
      Add(score, kDoubledPawn, -1);
      continue;
    }
    if (enemy.pawns & kTables.passedSpan[colour][bit]) continue;
    Add(score, kPassedPawn[rank]);
    if (own.pawnAttacks & (uint64_t{1} << bit)) Add(score, kProtectedPasser[rank]);
    if (!(position.occupied & front)) Add(score, kFreePasser[rank]);
    const int stopBit = colour == kWhite ? bit + 8 : bit - 8;
    score.eg += kPasserKingWeight[rank] * (kEnemyKingDistance * Distance(enemy.kingBit, stopBit) -
                                           kOwnKingDistance * Distance(own.kingBit, stopBit));
  }
  return score;
}

// The squares a piece of `kind` on `from` attacks.
template <int kind>
inline uint64_t PieceAttacks(Square from) {
  if constexpr (kind == kKnightKind) return masks.knightMasks[from];
  uint64_t attacks = 0;
  if constexpr (kind == kBishopKind || kind == kQueenKind)
    attacks |= SliderAttacks(from, kDiagonalRays, position.occupied);
  if constexpr (kind == kRookKind || kind == kQueenKind)
    attacks |= SliderAttacks(from, kOrthogonalRays, position.occupied);
  return attacks;
}

// What the pieces of one side do: their mobility, and how many of them reach the enemy
// king's squares with how much weight.
struct Activity {
  StrongScore mobility;
  int attackers;
  int units;
};

template <int kind>
inline void AddActivity(int colour, uint64_t area, uint64_t kingZone, Activity& activity) {
  for (uint64_t pieces = position.pieceBits[(2 << kind) | colour]; pieces; pieces &= pieces - 1) {
    const uint64_t attacks = PieceAttacks<kind>(SquareOfBit(std::countr_zero(pieces)));
    Add(activity.mobility, kMobilityWeight[kind],
        CountSquares(attacks & area) - kMobilityBase[kind]);
    if (attacks & kingZone) {
      activity.attackers++;
      activity.units += kAttackerWeight[kind] + CountSquares(attacks & kingZone);
    }
  }
}

// Mobility of `colour`'s knights, bishops, rooks and queens into `mobility`, and the
// danger their attacks on the enemy king's squares make into `kingSafety` (a penalty of
// the enemy, so added here as a bonus).
void PieceActivity(int colour, const SideFacts& enemy, StrongScore& mobility,
                   StrongScore& kingSafety) {
  const uint64_t area = ~PiecesOf(colour) & ~enemy.pawnAttacks;
  const uint64_t kingZone =
      masks.kingMasks[SquareOfBit(enemy.kingBit)] | (uint64_t{1} << enemy.kingBit);
  Activity activity = {{0, 0}, 0, 0};
  AddActivity<kKnightKind>(colour, area, kingZone, activity);
  AddActivity<kBishopKind>(colour, area, kingZone, activity);
  AddActivity<kRookKind>(colour, area, kingZone, activity);
  AddActivity<kQueenKind>(colour, area, kingZone, activity);
  Add(mobility, activity.mobility);
  // One attacker alone is rarely dangerous; together they grow faster than their sum.
  if (activity.attackers >= 2) {
    const int danger = activity.units * activity.units / 2;
    kingSafety.mg += danger < kKingDangerCap ? danger : kKingDangerCap;
  }
}

// The pawn shield of `colour`'s king and the open files beside it (middlegame only).
int KingShelter(int colour, const SideFacts& own, const SideFacts& enemy) {
  const int kingFile = own.kingBit & 7, kingRank = RelativeRank(colour, own.kingBit);
  // Three files always: a king on the edge looks at the two files beside it.
  const int firstFile = kingFile == 0 ? 0 : kingFile == 7 ? 5 : kingFile - 1;
  int shelter = 0;
  for (int file = firstFile; file < firstFile + 3; file++) {
    const uint64_t fileBits = kFileA << file;
    if (!(own.pawns & fileBits)) {
      shelter -= kOwnFileOpen;
      if (!(enemy.pawns & fileBits)) shelter -= kFileFullyOpen;
      continue;
    }
    if (kingRank > 1) continue;
    const int step = colour == kWhite ? 8 : -8;
    const int near = file + 8 * (own.kingBit >> 3) + step;
    if (own.pawns & (uint64_t{1} << near))
      shelter += kShieldNear;
    else if (own.pawns & (uint64_t{1} << (near + step)))
      shelter += kShieldFar;
  }
  return shelter;
}

// Bishop pair and rooks on open and half-open files of `colour`.
StrongScore PieceTerms(int colour, const SideFacts& own, const SideFacts& enemy) {
  StrongScore score = {0, 0};
  const uint64_t bishops = position.pieceBits[kBishop | colour];
  if (bishops & (bishops - 1)) Add(score, kBishopPair);
  for (uint64_t rooks = position.pieceBits[kRook | colour]; rooks; rooks &= rooks - 1) {
    const uint64_t fileBits = kFileA << (std::countr_zero(rooks) & 7);
    if (own.pawns & fileBits) continue;
    Add(score, (enemy.pawns & fileBits) ? kRookHalfOpenFile : kRookOpenFile);
  }
  return score;
}

inline void AddSided(StrongScore& into, int colour, StrongScore score) {
  Add(into, score, colour == kWhite ? 1 : -1);
}

StrongTerms CollectTerms() {
  StrongTerms terms = {};
  SideFacts facts[2];
  for (int colour = 0; colour < 2; colour++) {
    facts[colour].pawns = position.pieceBits[kPawn | colour];
    facts[colour].pawnAttacks = PawnAttacks(colour, facts[colour].pawns);
    facts[colour].kingBit = BitIndex(position.kingSquare[colour]);
  }
  StrongScore material[2] = {};
  const int phase = AddMaterial(kBlack, material[kBlack]) + AddMaterial(kWhite, material[kWhite]);
  terms.phase = phase < kStrongFullPhase ? phase : kStrongFullPhase;
  terms.material = {material[kWhite].mg - material[kBlack].mg,
                    material[kWhite].eg - material[kBlack].eg};
  for (int colour = 0; colour < 2; colour++) {
    const SideFacts &own = facts[colour], &enemy = facts[1 - colour];
    AddSided(terms.pawns, colour, PawnStructure(colour, own, enemy));
    StrongScore mobility = {0, 0}, danger = {0, 0};
    PieceActivity(colour, enemy, mobility, danger);
    AddSided(terms.mobility, colour, mobility);
    AddSided(terms.kingSafety, colour, danger);
    AddSided(terms.kingSafety, colour, {KingShelter(colour, own, enemy), 0});
    AddSided(terms.pieces, colour, PieceTerms(colour, own, enemy));
  }
  return terms;
}

// Non-pawn material of `colour` at middlegame values.
int PieceMaterial(int colour) {
  int total = 0;
  for (int kind = kKnightKind; kind <= kQueenKind; kind++)
    total += kPieceValue[kind].mg * CountSquares(position.pieceBits[(2 << kind) | colour]);
  return total;
}

// White's score shrunk where the side ahead has no pawns left to win with.
int ScaleDrawish(int score) {
  const int strong = score > 0 ? kWhite : kBlack, weak = 1 - strong;
  if (score == 0 || position.pieceBits[kPawn | strong]) return score;
  const int strongPieces = PieceMaterial(strong);
  if (strongPieces <= kPieceValue[kBishopKind].mg) return score / kLoneMinorDivisor;
  if (strongPieces - PieceMaterial(weak) < kSmallLeadLimit) return score / kSmallLeadDivisor;
  return score;
}

}  // namespace

StrongTerms StrongEvaluateTerms() {
  return CollectTerms();
}

int StrongPhase() {
  int phase = 0;
  for (int colour = 0; colour < 2; colour++)
    for (int kind = kKnightKind; kind <= kQueenKind; kind++)
      phase += kPhaseWeight[kind] * CountSquares(position.pieceBits[(2 << kind) | colour]);
  return phase < kStrongFullPhase ? phase : kStrongFullPhase;
}

int StrongEvaluate() {
  const StrongTerms terms = CollectTerms();
  const StrongScore total = {terms.material.mg + terms.pawns.mg + terms.mobility.mg +
                                 terms.kingSafety.mg + terms.pieces.mg,
                             terms.material.eg + terms.pawns.eg + terms.mobility.eg +
                                 terms.kingSafety.eg + terms.pieces.eg};
  int white = ScaleDrawish(StrongTaper(total, terms.phase));
  if (white > kStrongEvalLimit) white = kStrongEvalLimit;
  if (white < -kStrongEvalLimit) white = -kStrongEvalLimit;
  return (position.sideToMove == kWhite ? white : -white) + kStrongTempo;
}
