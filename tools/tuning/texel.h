// Texel tuning of the strong evaluation's weights: each position kept as the sparse
// linear form of its evaluation (strong/eval.h's trace), the evaluation's win
// probability against the game's result, its gradient, the scale K fitted to the data,
// and Adam steps; the weights written back as the source of strong/weights.inc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "strong/weights.h"
#include "tools/tuning/sample.h"

// The positions' linear forms, packed: per position the range of its entries in the
// entry arrays, three bytes an entry (a weight's index and its coefficient).
struct TuningSet {
  std::vector<uint32_t> first = {0};  // entries of position i: first[i] .. first[i + 1]
  std::vector<uint16_t> index;
  std::vector<int8_t> coefficient;
  std::vector<uint8_t> phase;
  std::vector<uint8_t> divisor;  // the draw scaling's
  std::vector<float> result;
  std::vector<int16_t> score;  // the search's, white's view
  size_t Size() const { return phase.size(); }
};

// Sets up the sample's position, traces its evaluation and adds it. False when the FEN
// cannot be set up or a coefficient does not fit a byte.
bool AddSample(TuningSet& set, const Sample& sample);

// The weights being tuned: kStrongWeightCount pairs as doubles.
struct TunedWeights {
  std::vector<double> mg, eg;
};
TunedWeights WeightsOf(const StrongWeights& weights);
// Rounded to whole centipawns.
StrongWeights RoundedWeights(const TunedWeights& weights);

// White's evaluation of position `i` by the linear form (no rounding, no limit).
double LinearEvaluation(const TuningSet& set, size_t i, const TunedWeights& weights);

// The win probability of a white score: 1 / (1 + 10^(-k * score / 400)).
double WinProbability(double score, double k);

// What the tuner fits: the mean of (WinProbability(eval) - target)^2, where the target is
// resultShare * result + (1 - resultShare) * WinProbability(search score).
// With a prior, prior * (w - anchor)^2 is added for every weight half: a weight that few
// positions use stays near its anchor (the weights tuning started from) instead of
// drifting on their noise, and of weights that always move together (a pawn on the
// seventh rank is nearly always passed) the sum is fitted, not each alone.
struct LossSettings {
  double k = 1.0;
  double resultShare = 1.0;
  int threads = 1;
  double prior = 0;  // per centipawn squared
  const TunedWeights* anchor = nullptr;
};
double Loss(const TuningSet& set, const TunedWeights& weights, const LossSettings& settings);
// The loss and its gradient by every weight's mg and eg.
double LossGradient(const TuningSet& set, const TunedWeights& weights, const LossSettings& settings,
                    TunedWeights* gradient);
// The K that minimises the loss of the weights against the results alone (a golden-section
// search between 0.05 and 5).
double FitScale(const TuningSet& set, const TunedWeights& weights, int threads);

// Adam's moments and settings.
struct AdamState {
  double rate = 1.0;  // centipawns a step, about
  double beta1 = 0.9, beta2 = 0.999;
  long steps = 0;
  TunedWeights first, second;
};
void AdamStep(AdamState& adam, const TunedWeights& gradient, TunedWeights& weights);

// The whole text of strong/weights.inc for `weights`.
std::string WeightsSource(const StrongWeights& weights);
