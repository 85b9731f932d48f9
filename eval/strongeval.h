// The evaluation of the strong mode: material and piece squares of two phases, pawn
// structure, mobility, king safety and piece terms, tapered by the material left.
#pragma once

#include <cstdint>

#include "engine/board.h"

// The bonus of the side to move for having the move.
constexpr int kStrongTempo = 10;
// The phase with all non-pawn pieces of the initial position on the board (knight and
// bishop 1, rook 2, queen 4); more material, after promotions, counts as this.
constexpr int kStrongFullPhase = 24;
// No static score is larger in size: far from the mate scores whatever the material.
constexpr int kStrongEvalLimit = 8000;

// A score of the middlegame and one of the endgame, mixed by the phase.
struct StrongScore {
  int mg;
  int eg;
};

// The terms of StrongEvaluate from white's point of view, before the phase mixes them.
struct StrongTerms {
  StrongScore material;    // piece values and piece-square tables
  StrongScore pawns;       // doubled, isolated and passed pawns
  StrongScore mobility;    // squares the pieces reach
  StrongScore kingSafety;  // shield, open files by the king, attackers of its squares
  StrongScore pieces;      // bishop pair, rooks on open and half-open files
  int phase;               // 0 (bare kings and pawns) .. kStrongFullPhase
};

// Static score of the current position (the global `position` record) in centipawns
// (a pawn about 100), from the side to move's point of view. Reads the position only.
int StrongEvaluate();
// The terms StrongEvaluate is made of, for the current position.
StrongTerms StrongEvaluateTerms();
// The phase of the current position: 0 .. kStrongFullPhase.
int StrongPhase();

// A score mixed by `phase`: all middlegame at kStrongFullPhase, all endgame at 0. Rounds
// towards zero, so that a score and its negation mix to negations of each other.
constexpr int StrongTaper(StrongScore score, int phase) {
  return (score.mg * phase + score.eg * (kStrongFullPhase - phase)) / kStrongFullPhase;
}
