// The weights of the strong evaluation: one record of middlegame/endgame pairs that the
// evaluation reads and the tuner reads and writes, its layout as a flat list of named
// pairs, and the fixed shape of the terms that is not tuned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// A score of the middlegame and one of the endgame, mixed by the phase.
struct StrongScore {
  int mg;
  int eg;
};

// Every weight of the strong evaluation. A term adds its weight once for each time it
// applies to white and subtracts it for black; only pairs, so that the record is a flat
// array of pairs too. Tables by square are laid out for white as the board is drawn: the
// first eight entries are rank 8, the last eight rank 1, files a to h. Tables by rank
// count from the pawn's own side (index 1 its start).
struct StrongWeights {
  StrongScore pieceValue[5];  // pawn, knight, bishop, rook, queen
  StrongScore pawnSquares[64];
  StrongScore knightSquares[64];
  StrongScore bishopSquares[64];
  StrongScore rookSquares[64];
  StrongScore queenSquares[64];
  StrongScore kingSquares[64];
  StrongScore doubledPawn;  // the pawn behind another of its own
  StrongScore isolatedPawn;
  StrongScore passedPawn[8];
  StrongScore protectedPasser[8];
  StrongScore freePasser[8];  // nothing stands on the squares ahead
  // Per square of distance between a king and the square in front of a passer.
  StrongScore passerEnemyKing[8];
  StrongScore passerOwnKing[8];
  // By the number of squares reached that are neither own pieces nor attacked by an
  // enemy pawn.
  StrongScore knightMobility[9];
  StrongScore bishopMobility[14];
  StrongScore rookMobility[15];
  StrongScore queenMobility[28];
  // The king's three files: a pawn one or two steps ahead of it, no own pawn, nor any.
  StrongScore shieldNear;
  StrongScore shieldFar;
  StrongScore ownFileOpen;
  StrongScore fileFullyOpen;
  // By the attack units of two or more pieces reaching the enemy king's squares, up to
  // the last entry.
  StrongScore kingDanger[28];
  StrongScore bishopPair;
  StrongScore rookOpenFile;
  StrongScore rookHalfOpenFile;
  StrongScore rookOnSeventh;  // on the enemy's pawn rank while its king or pawns are there
  // An enemy knight, bishop, rook or queen that a pawn attacks.
  StrongScore threatByPawn[4];
  // An enemy pawn, knight, bishop, rook or queen that a knight or bishop attacks, or a
  // rook, when it is undefended or worth more than the attacker.
  StrongScore threatByMinor[5];
  StrongScore threatByRook[5];
  StrongScore tempo;  // for the side to move, after the draw scaling
};

// The weights the engine plays with, written by torvane-tune into strong/weights.inc.
// Known when compiling, so that the evaluation folds them as it would bare numbers.
namespace strong_weights {
constexpr StrongScore S(int mg, int eg) {
  return {mg, eg};
}
inline constexpr StrongWeights kPlayed = {
#include "strong/weights.inc"
};
}  // namespace strong_weights
inline constexpr const StrongWeights& strongWeights = strong_weights::kPlayed;

// One member of StrongWeights in the flat list of pairs.
struct StrongWeightGroup {
  const char* name;
  int first;    // index of its first pair
  int count;    // its pairs
  int perLine;  // pairs a line in the written source
};

constexpr int kStrongWeightCount = sizeof(StrongWeights) / sizeof(StrongScore);

constexpr StrongWeightGroup MakeWeightGroup(const char* name, size_t offset, size_t bytes,
                                            int perLine) {
  return {name, static_cast<int>(offset / sizeof(StrongScore)),
          static_cast<int>(bytes / sizeof(StrongScore)), perLine};
}
#define TORVANE_WEIGHT_GROUP(member, perLine) \
  MakeWeightGroup(#member, offsetof(StrongWeights, member), sizeof(StrongWeights::member), perLine)
// The members in the record's order.
inline constexpr StrongWeightGroup kStrongWeightGroups[] = {
    TORVANE_WEIGHT_GROUP(pieceValue, 5),      TORVANE_WEIGHT_GROUP(pawnSquares, 8),
    TORVANE_WEIGHT_GROUP(knightSquares, 8),   TORVANE_WEIGHT_GROUP(bishopSquares, 8),
    TORVANE_WEIGHT_GROUP(rookSquares, 8),     TORVANE_WEIGHT_GROUP(queenSquares, 8),
    TORVANE_WEIGHT_GROUP(kingSquares, 8),     TORVANE_WEIGHT_GROUP(doubledPawn, 1),
    TORVANE_WEIGHT_GROUP(isolatedPawn, 1),    TORVANE_WEIGHT_GROUP(passedPawn, 8),
    TORVANE_WEIGHT_GROUP(protectedPasser, 8), TORVANE_WEIGHT_GROUP(freePasser, 8),
    TORVANE_WEIGHT_GROUP(passerEnemyKing, 8), TORVANE_WEIGHT_GROUP(passerOwnKing, 8),
    TORVANE_WEIGHT_GROUP(knightMobility, 9),  TORVANE_WEIGHT_GROUP(bishopMobility, 7),
    TORVANE_WEIGHT_GROUP(rookMobility, 8),    TORVANE_WEIGHT_GROUP(queenMobility, 7),
    TORVANE_WEIGHT_GROUP(shieldNear, 1),      TORVANE_WEIGHT_GROUP(shieldFar, 1),
    TORVANE_WEIGHT_GROUP(ownFileOpen, 1),     TORVANE_WEIGHT_GROUP(fileFullyOpen, 1),
    TORVANE_WEIGHT_GROUP(kingDanger, 7),      TORVANE_WEIGHT_GROUP(bishopPair, 1),
    TORVANE_WEIGHT_GROUP(rookOpenFile, 1),    TORVANE_WEIGHT_GROUP(rookHalfOpenFile, 1),
    TORVANE_WEIGHT_GROUP(rookOnSeventh, 1),   TORVANE_WEIGHT_GROUP(threatByPawn, 4),
    TORVANE_WEIGHT_GROUP(threatByMinor, 5),   TORVANE_WEIGHT_GROUP(threatByRook, 5),
    TORVANE_WEIGHT_GROUP(tempo, 1),
};
#undef TORVANE_WEIGHT_GROUP
constexpr int kStrongWeightGroupCount =
    sizeof(kStrongWeightGroups) / sizeof(kStrongWeightGroups[0]);

// The groups cover the record from end to end, in order, without gaps.
constexpr bool GroupsTileTheRecord() {
  int next = 0;
  for (const StrongWeightGroup& group : kStrongWeightGroups) {
    if (group.first != next || group.perLine < 1) return false;
    next += group.count;
  }
  return next == kStrongWeightCount;
}
static_assert(GroupsTileTheRecord(), "every member of StrongWeights needs its group, in order");

// The flat index of the tempo pair, which the tuner keeps out of the draw scaling.
constexpr int kStrongTempoIndex = kStrongWeightGroups[kStrongWeightGroupCount - 1].first;

// The record as a flat array of kStrongWeightCount pairs, and back.
inline void CopyWeightsToArray(const StrongWeights& weights, StrongScore* pairs) {
  memcpy(pairs, &weights, sizeof weights);
}
inline void CopyArrayToWeights(const StrongScore* pairs, StrongWeights& weights) {
  memcpy(&weights, pairs, sizeof weights);
}
// The flat index of a pair of strongWeights, given by reference.
inline int StrongWeightIndex(const StrongScore& weight) {
  return static_cast<int>(
      (reinterpret_cast<const char*>(&weight) - reinterpret_cast<const char*>(&strongWeights)) /
      static_cast<ptrdiff_t>(sizeof(StrongScore)));
}
// "pawnSquares[12]" or "tempo": the name of a flat index (0 .. kStrongWeightCount - 1).
inline void StrongWeightName(int index, char* text, size_t size) {
  for (const StrongWeightGroup& group : kStrongWeightGroups) {
    if (index >= group.first + group.count) continue;
    if (group.count == 1)
      snprintf(text, size, "%s", group.name);
    else
      snprintf(text, size, "%s[%d]", group.name, index - group.first);
    return;
  }
  snprintf(text, size, "?");
}

// The fixed shape of the terms, not tuned.
//
// The phase with all non-pawn pieces of the initial position on the board (knight and
// bishop 1, rook 2, queen 4); more material, after promotions, counts as this.
constexpr int kStrongFullPhase = 24;
constexpr int kStrongPhaseWeight[6] = {0, 1, 1, 2, 4, 0};
// Attack units of a piece reaching the enemy king's squares, by kind, to which each
// square of them it reaches adds one.
constexpr int kStrongAttackerUnits[6] = {0, 2, 2, 3, 5, 0};
// No pawns and at most one minor piece: no mate can be forced, so the lead hardly counts.
constexpr int kStrongLoneMinorDivisor = 16;
// No pawns and less than a rook more in pieces (at middlegame values): mostly drawn.
constexpr int kStrongSmallLeadDivisor = 4;
constexpr int kStrongSmallLeadLimit = 400;
