// The strong mode's evaluation: every term is counted for each colour from that colour's
// side of the board (ranks relative to it), so that a position and its colour-flipped
// mirror score exactly alike.
#include "strong/eval.h"

#include <bit>
#include <cstdint>

#include "engine/attacks.h"
#include "engine/board.h"

namespace {

// Kinds in the order of KindOf: 0 pawn .. 5 king.
constexpr int kPawnKind = 0, kKnightKind = 1, kBishopKind = 2, kRookKind = 3, kQueenKind = 4,
              kKingKind = 5;

constexpr uint64_t kFileA = 0x0101010101010101ULL;
constexpr uint64_t kFileH = kFileA << 7;

// Every weight the evaluation adds comes from here (strong/weights.inc).
constexpr const StrongWeights& weights = strongWeights;
// The tables by square of each kind, in the order of the kinds.
constexpr const StrongScore (StrongWeights::*kSquareTables[6])[64] = {
    &StrongWeights::pawnSquares, &StrongWeights::knightSquares, &StrongWeights::bishopSquares,
    &StrongWeights::rookSquares, &StrongWeights::queenSquares,  &StrongWeights::kingSquares};
// The entry of `colour`'s piece of `kind` on `bit` in its table by square: white's bit 0
// (a1) is the first square of the drawing's last row, black reads the ranks reversed.
constexpr const StrongScore& SquareWeight(int colour, int kind, int bit) {
  return (weights.*kSquareTables[kind])[colour == kWhite ? bit ^ 56 : bit];
}
// The last kingDanger entry, which counts for that many attack units and more.
constexpr int kKingDangerLast = sizeof(StrongWeights::kingDanger) / sizeof(StrongScore) - 1;

// The piece values with the table entries by square, by colour and bit index.
struct PieceSquares {
  StrongScore pieceSquare[2][6][64];
};
constexpr PieceSquares MakePieceSquares() {
  PieceSquares made{};
  for (int colour = 0; colour < 2; colour++)
    for (int kind = kPawnKind; kind <= kKingKind; kind++)
      for (int bit = 0; bit < 64; bit++) {
        const StrongScore value = kind == kKingKind ? StrongScore{0, 0} : weights.pieceValue[kind];
        const StrongScore& square = SquareWeight(colour, kind, bit);
        made.pieceSquare[colour][kind][bit] = {value.mg + square.mg, value.eg + square.eg};
      }
  return made;
}
constexpr PieceSquares pieceSquares = MakePieceSquares();

// The tables indexed by colour and bit index, built at compile time.
struct StrongTables {
  uint64_t frontFile[2][64];   // the squares ahead on the file
  uint64_t passedSpan[2][64];  // ahead on the file and on the files beside it
  uint64_t besideFiles[8];     // the files next to a file
  constexpr StrongTables() : frontFile(), passedSpan(), besideFiles() {
    for (int file = 0; file < 8; file++) {
      if (file > 0) besideFiles[file] |= kFileA << (file - 1);
      if (file < 7) besideFiles[file] |= kFileA << (file + 1);
    }
    for (int bit = 0; bit < 64; bit++) {
      const int file = bit & 7, rank = bit >> 3;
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

// Sums the weights of one colour's terms of one kind. With tracing on, each weight it adds
// is also counted in the trace with the colour's sign; without, the counting compiles to
// nothing, so that the search and the tuner run the one evaluation.
template <bool kTracing>
struct Tally {
  StrongScore score;
  StrongTrace* trace;  // set when tracing
  int sign;            // +1 for white's terms, -1 for black's

  void Add(const StrongScore& weight, int times = 1) {
    score.mg += weight.mg * times;
    score.eg += weight.eg * times;
    if constexpr (kTracing) Count(weight, times);
  }
  // A piece's value and its square's entry, added as one (`both`, from pieceSquares).
  void AddPiece(const StrongScore& both, int colour, int kind, int bit) {
    score.mg += both.mg;
    score.eg += both.eg;
    if constexpr (kTracing) {
      if (kind != kKingKind) Count(weights.pieceValue[kind], 1);
      Count(SquareWeight(colour, kind, bit), 1);
    }
  }
  void Count(const StrongScore& weight, int times) {
    int16_t& coefficient = trace->coefficient[StrongWeightIndex(weight)];
    coefficient = static_cast<int16_t>(coefficient + sign * times);
  }
};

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
  // The squares its knights and bishops, its rooks, and all its men attack.
  uint64_t minorAttacks;
  uint64_t rookAttacks;
  uint64_t allAttacks;
};

// Material and piece squares of `colour`; returns the phase its pieces count for.
template <bool kTracing>
int AddMaterial(int colour, Tally<kTracing>& material) {
  int phase = 0;
  for (int kind = kPawnKind; kind <= kKingKind; kind++) {
    const StrongScore* table = pieceSquares.pieceSquare[colour][kind];
    for (uint64_t pieces = position.pieceBits[(2 << kind) | colour]; pieces; pieces &= pieces - 1) {
      const int bit = std::countr_zero(pieces);
      material.AddPiece(table[bit], colour, kind, bit);
      phase += kStrongPhaseWeight[kind];
    }
  }
  return phase;
}

// Doubled, isolated and passed pawns of `colour`.
template <bool kTracing>
void PawnStructure(int colour, const SideFacts& own, const SideFacts& enemy,
                   Tally<kTracing>& pawns) {
  for (uint64_t left = own.pawns; left; left &= left - 1) {
    const int bit = std::countr_zero(left);
    const int file = bit & 7, rank = RelativeRank(colour, bit);
    const uint64_t front = kTables.frontFile[colour][bit];
    if (!(own.pawns & kTables.besideFiles[file])) pawns.Add(weights.isolatedPawn);
    // The pawn behind another of its own is the doubled one; the front one may be passed.
    if (own.pawns & front) {
      pawns.Add(weights.doubledPawn);
      continue;
    }
    if (enemy.pawns & kTables.passedSpan[colour][bit]) continue;
    pawns.Add(weights.passedPawn[rank]);
    if (own.pawnAttacks & (uint64_t{1} << bit)) pawns.Add(weights.protectedPasser[rank]);
    if (!(position.occupied & front)) pawns.Add(weights.freePasser[rank]);
    const int stopBit = colour == kWhite ? bit + 8 : bit - 8;
    pawns.Add(weights.passerEnemyKing[rank], Distance(enemy.kingBit, stopBit));
    pawns.Add(weights.passerOwnKing[rank], Distance(own.kingBit, stopBit));
  }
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

// The mobility table of `kind`, by the number of squares reached.
template <int kind>
inline const StrongScore* MobilityWeights() {
  if constexpr (kind == kKnightKind) return weights.knightMobility;
  if constexpr (kind == kBishopKind) return weights.bishopMobility;
  if constexpr (kind == kRookKind) return weights.rookMobility;
  return weights.queenMobility;
}

// How many pieces of one side reach the enemy king's squares, with how many units.
struct KingAttack {
  int attackers;
  int units;
};

template <int kind, bool kTracing>
inline void AddActivity(int colour, uint64_t area, uint64_t kingZone, Tally<kTracing>& mobility,
                        KingAttack& attack, SideFacts& own) {
  for (uint64_t pieces = position.pieceBits[(2 << kind) | colour]; pieces; pieces &= pieces - 1) {
    const uint64_t attacks = PieceAttacks<kind>(SquareOfBit(std::countr_zero(pieces)));
    if constexpr (kind == kKnightKind || kind == kBishopKind) own.minorAttacks |= attacks;
    if constexpr (kind == kRookKind) own.rookAttacks |= attacks;
    own.allAttacks |= attacks;
    mobility.Add(MobilityWeights<kind>()[CountSquares(attacks & area)]);
    if (attacks & kingZone) {
      attack.attackers++;
      attack.units += kStrongAttackerUnits[kind] + CountSquares(attacks & kingZone);
    }
  }
}

// Mobility of `colour`'s knights, bishops, rooks and queens, and the danger their attacks
// on the enemy king's squares make (a penalty of the enemy, so a bonus of `colour`).
template <bool kTracing>
void PieceActivity(int colour, SideFacts& own, const SideFacts& enemy, Tally<kTracing>& mobility,
                   Tally<kTracing>& kingSafety) {
  const uint64_t area = ~PiecesOf(colour) & ~enemy.pawnAttacks;
  const uint64_t kingZone =
      masks.kingMasks[SquareOfBit(enemy.kingBit)] | (uint64_t{1} << enemy.kingBit);
  KingAttack attack = {0, 0};
  own.minorAttacks = own.rookAttacks = 0;
  own.allAttacks = own.pawnAttacks | masks.kingMasks[SquareOfBit(own.kingBit)];
  AddActivity<kKnightKind>(colour, area, kingZone, mobility, attack, own);
  AddActivity<kBishopKind>(colour, area, kingZone, mobility, attack, own);
  AddActivity<kRookKind>(colour, area, kingZone, mobility, attack, own);
  AddActivity<kQueenKind>(colour, area, kingZone, mobility, attack, own);
  // One attacker alone is rarely dangerous; together they grow faster than their sum.
  if (attack.attackers >= 2)
    kingSafety.Add(
        weights.kingDanger[attack.units < kKingDangerLast ? attack.units : kKingDangerLast]);
}

// The pawn shield of `colour`'s king and the open files beside it.
template <bool kTracing>
void KingShelter(int colour, const SideFacts& own, const SideFacts& enemy,
                 Tally<kTracing>& kingSafety) {
  const int kingFile = own.kingBit & 7, kingRank = RelativeRank(colour, own.kingBit);
  // Three files always: a king on the edge looks at the two files beside it.
  const int firstFile = kingFile == 0 ? 0 : kingFile == 7 ? 5 : kingFile - 1;
  for (int file = firstFile; file < firstFile + 3; file++) {
    const uint64_t fileBits = kFileA << file;
    if (!(own.pawns & fileBits)) {
      kingSafety.Add(weights.ownFileOpen);
      if (!(enemy.pawns & fileBits)) kingSafety.Add(weights.fileFullyOpen);
      continue;
    }
    if (kingRank > 1) continue;
    const int step = colour == kWhite ? 8 : -8;
    const int near = file + 8 * (own.kingBit >> 3) + step;
    if (own.pawns & (uint64_t{1} << near))
      kingSafety.Add(weights.shieldNear);
    else if (own.pawns & (uint64_t{1} << (near + step)))
      kingSafety.Add(weights.shieldFar);
  }
}

// Bishop pair, rooks on open and half-open files and on the seventh of `colour`.
template <bool kTracing>
void PieceTerms(int colour, const SideFacts& own, const SideFacts& enemy, Tally<kTracing>& pieces) {
  const uint64_t bishops = position.pieceBits[kBishop | colour];
  if (bishops & (bishops - 1)) pieces.Add(weights.bishopPair);
  const uint64_t rooks = position.pieceBits[kRook | colour];
  for (uint64_t left = rooks; left; left &= left - 1) {
    const uint64_t fileBits = kFileA << (std::countr_zero(left) & 7);
    if (own.pawns & fileBits) continue;
    pieces.Add((enemy.pawns & fileBits) ? weights.rookHalfOpenFile : weights.rookOpenFile);
  }
  // The seventh counts while the enemy king or pawns are there to be attacked.
  const uint64_t seventh = colour == kWhite ? 0x00FF000000000000ULL : 0x000000000000FF00ULL;
  const uint64_t eighth = colour == kWhite ? seventh << 8 : seventh >> 8;
  if ((enemy.pawns & seventh) || ((uint64_t{1} << enemy.kingBit) & eighth))
    pieces.Add(weights.rookOnSeventh, CountSquares(rooks & seventh));
}

// Enemy men that `colour`'s pawns, minor pieces and rooks attack. A minor piece or rook
// counts only a man that is undefended or worth more.
template <bool kTracing>
void Threats(int colour, const SideFacts& own, const SideFacts& enemy, Tally<kTracing>& pieces) {
  const uint64_t undefended = ~enemy.allAttacks;
  for (int kind = kPawnKind; kind <= kQueenKind; kind++) {
    const uint64_t men = position.pieceBits[(2 << kind) | (1 - colour)];
    if (kind != kPawnKind)
      pieces.Add(weights.threatByPawn[kind - kKnightKind], CountSquares(men & own.pawnAttacks));
    const uint64_t aboveMinor = kind >= kRookKind ? men : men & undefended;
    const uint64_t aboveRook = kind == kQueenKind ? men : men & undefended;
    pieces.Add(weights.threatByMinor[kind], CountSquares(aboveMinor & own.minorAttacks));
    pieces.Add(weights.threatByRook[kind], CountSquares(aboveRook & own.rookAttacks));
  }
}

inline void AddSided(StrongScore& into, int sign, StrongScore score) {
  into.mg += score.mg * sign;
  into.eg += score.eg * sign;
}

template <bool kTracing>
StrongTerms CollectTerms(StrongTrace* trace) {
  StrongTerms terms = {};
  SideFacts facts[2];
  for (int colour = 0; colour < 2; colour++) {
    facts[colour].pawns = position.pieceBits[kPawn | colour];
    facts[colour].pawnAttacks = PawnAttacks(colour, facts[colour].pawns);
    facts[colour].kingBit = BitIndex(position.kingSquare[colour]);
  }
  Tally<kTracing> material[2] = {{{0, 0}, trace, -1}, {{0, 0}, trace, 1}};
  const int phase = AddMaterial(kBlack, material[kBlack]) + AddMaterial(kWhite, material[kWhite]);
  terms.phase = phase < kStrongFullPhase ? phase : kStrongFullPhase;
  terms.material = {material[kWhite].score.mg - material[kBlack].score.mg,
                    material[kWhite].score.eg - material[kBlack].score.eg};
  // Both sides' attacks first: the threats of one side need the other's defence.
  Tally<kTracing> mobility[2] = {{{0, 0}, trace, -1}, {{0, 0}, trace, 1}};
  Tally<kTracing> kingSafety[2] = {{{0, 0}, trace, -1}, {{0, 0}, trace, 1}};
  for (int colour = 0; colour < 2; colour++)
    PieceActivity(colour, facts[colour], facts[1 - colour], mobility[colour], kingSafety[colour]);
  for (int colour = 0; colour < 2; colour++) {
    const SideFacts &own = facts[colour], &enemy = facts[1 - colour];
    const int sign = colour == kWhite ? 1 : -1;
    Tally<kTracing> pawns = {{0, 0}, trace, sign}, pieces = {{0, 0}, trace, sign};
    PawnStructure(colour, own, enemy, pawns);
    KingShelter(colour, own, enemy, kingSafety[colour]);
    PieceTerms(colour, own, enemy, pieces);
    Threats(colour, own, enemy, pieces);
    AddSided(terms.pawns, sign, pawns.score);
    AddSided(terms.mobility, sign, mobility[colour].score);
    AddSided(terms.kingSafety, sign, kingSafety[colour].score);
    AddSided(terms.pieces, sign, pieces.score);
  }
  return terms;
}

// Non-pawn material of `colour` at middlegame values.
int PieceMaterial(int colour) {
  int total = 0;
  for (int kind = kKnightKind; kind <= kQueenKind; kind++)
    total += weights.pieceValue[kind].mg * CountSquares(position.pieceBits[(2 << kind) | colour]);
  return total;
}

// What white's score is divided by where the side ahead has no pawns left to win with:
// 1 where it keeps its size.
int DrawDivisor(int score) {
  const int strong = score > 0 ? kWhite : kBlack, weak = 1 - strong;
  if (score == 0 || position.pieceBits[kPawn | strong]) return 1;
  const int strongPieces = PieceMaterial(strong);
  if (strongPieces <= weights.pieceValue[kBishopKind].mg) return kStrongLoneMinorDivisor;
  if (strongPieces - PieceMaterial(weak) < kStrongSmallLeadLimit) return kStrongSmallLeadDivisor;
  return 1;
}

template <bool kTracing>
int Evaluate(StrongTrace* trace) {
  const StrongTerms terms = CollectTerms<kTracing>(trace);
  const StrongScore total = {terms.material.mg + terms.pawns.mg + terms.mobility.mg +
                                 terms.kingSafety.mg + terms.pieces.mg,
                             terms.material.eg + terms.pawns.eg + terms.mobility.eg +
                                 terms.kingSafety.eg + terms.pieces.eg};
  const int tapered = StrongTaper(total, terms.phase);
  const int divisor = DrawDivisor(tapered);
  int white = divisor == 1 ? tapered : tapered / divisor;
  if (white > kStrongEvalLimit) white = kStrongEvalLimit;
  if (white < -kStrongEvalLimit) white = -kStrongEvalLimit;
  const int sign = position.sideToMove == kWhite ? 1 : -1;
  if constexpr (kTracing) {
    trace->phase = terms.phase;
    trace->scaleDivisor = divisor;
    trace->coefficient[kStrongTempoIndex] = static_cast<int16_t>(sign);
  }
  return sign * white + StrongTaper(weights.tempo, terms.phase);
}

}  // namespace

StrongTerms StrongEvaluateTerms() {
  return CollectTerms<false>(nullptr);
}

int StrongPhase() {
  int phase = 0;
  for (int colour = 0; colour < 2; colour++)
    for (int kind = kKnightKind; kind <= kQueenKind; kind++)
      phase += kStrongPhaseWeight[kind] * CountSquares(position.pieceBits[(2 << kind) | colour]);
  return phase < kStrongFullPhase ? phase : kStrongFullPhase;
}

int StrongEvaluate() {
  return Evaluate<false>(nullptr);
}

int StrongEvaluateTraced(StrongTrace* trace) {
  *trace = StrongTrace{};
  return Evaluate<true>(trace);
}
