// The evaluation of the strong mode: material and piece squares of two phases, pawn
// structure, mobility, king safety and piece terms, tapered by the material left.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "strong/weights.h"

// No static score is larger in size: far from the mate scores whatever the material.
constexpr int kStrongEvalLimit = 8000;

// The terms of StrongEvaluate from white's point of view, before the phase mixes them.
struct StrongTerms {
  StrongScore material;    // piece values and piece-square tables
  StrongScore pawns;       // doubled, isolated and passed pawns
  StrongScore mobility;    // squares the pieces reach
  StrongScore kingSafety;  // shield, open files by the king, attackers of its squares
  StrongScore pieces;      // bishop pair, rook files and seventh, threats to enemy men
  int phase;               // 0 (bare kings and pawns) .. kStrongFullPhase
};

// Static score of the current position (the global `position` record) in centipawns
// (a pawn about 100), from the side to move's point of view. Reads the position only.
int StrongEvaluate();
// The terms StrongEvaluate is made of, for the current position.
StrongTerms StrongEvaluateTerms();
// The phase of the current position: 0 .. kStrongFullPhase.
int StrongPhase();

// StrongEvaluate as a linear form of the weights, for the tuner: white's score before
// the limit is
//   sum over i != kStrongTempoIndex of coefficient[i] * Taper(weight i) / scaleDivisor
//   + coefficient[kStrongTempoIndex] * Taper(tempo),
// with Taper(w) = (w.mg * phase + w.eg * (kStrongFullPhase - phase)) / kStrongFullPhase
// taken exactly; StrongEvaluate rounds the taper and the division towards zero once each.
// Every term adds whole weights, so one coefficient serves both halves of a pair; the
// kings' attack units pick an entry of the kingDanger table, which the trace counts as it
// does any other weight. The draw scaling is a fixed divisor of the position.
struct StrongTrace {
  int16_t coefficient[kStrongWeightCount];  // white's count less black's
  int phase;                                // 0 .. kStrongFullPhase
  int scaleDivisor;                         // 1, or the draw scaling's divisor
};
// StrongEvaluate of the current position, filling `trace` (which it clears first).
int StrongEvaluateTraced(StrongTrace* trace);

// A score mixed by `phase`: all middlegame at kStrongFullPhase, all endgame at 0. Rounds
// towards zero, so that a score and its negation mix to negations of each other.
constexpr int StrongTaper(StrongScore score, int phase) {
  return (score.mg * phase + score.eg * (kStrongFullPhase - phase)) / kStrongFullPhase;
}
