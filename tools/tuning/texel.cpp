// The tuner's arithmetic. The loss and the gradient are sums over the positions, split
// among threads that each sum a share into their own totals.
#include "tools/tuning/texel.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>

#include "search/game.h"
#include "strong/eval.h"

namespace {

// Turns a power of ten into exp: 10^(x / 400) = exp(x * ln 10 / 400). With k = 1, a score of 400
// gives 1 / (1 + 0.1), about 0.91.
constexpr double kLn10Over400 = 2.302585092994046 / 400;

// Runs body(begin, end, part) on `threads` shares of 0..count, the last on this thread.
void Split(size_t count, int threads, const std::function<void(size_t, size_t, int)>& body) {
  if (threads < 1) threads = 1;
  std::vector<std::thread> workers;
  for (int part = 0; part < threads; part++) {
    // Each share starts where the one before it ends, so no position is lost or counted twice: 10
    // positions on 3 threads give 0..3, 3..6 and 6..10. With fewer positions than threads some
    // shares are empty.
    const size_t begin = count * part / threads, end = count * (part + 1) / threads;
    if (part + 1 == threads)
      body(begin, end, part);
    else
      workers.emplace_back(body, begin, end, part);
  }
  // The callers' bodies capture locals by reference and their totals are read right after Split,
  // so every worker must have finished here.
  for (std::thread& worker : workers) worker.join();
}

// The target depends on k and the stored score but not on the weights being tuned, so LossGradient
// can treat it as a constant.
double Target(const TuningSet& set, size_t i, const LossSettings& settings) {
  if (settings.resultShare >= 1) return set.result[i];
  return settings.resultShare * set.result[i] +
         (1 - settings.resultShare) * WinProbability(set.score[i], settings.k);
}

// The squared distance is summed over both halves of every weight and is not divided by the number
// of positions, so its pull against the mean error does not change with the size of the data.
double PriorLoss(const TunedWeights& weights, const LossSettings& settings) {
  if (settings.prior == 0 || settings.anchor == nullptr) return 0;
  double sum = 0;
  for (int w = 0; w < kStrongWeightCount; w++) {
    const double mg = weights.mg[w] - settings.anchor->mg[w];
    const double eg = weights.eg[w] - settings.anchor->eg[w];
    sum += mg * mg + eg * eg;
  }
  return settings.prior * sum;
}

}  // namespace

bool AddSample(TuningSet& set, const Sample& sample) {
  char error[128];
  if (!SetupFromFen(sample.fen.c_str(), error, sizeof error)) return false;
  // The static trace and the global position set up above are shared by all calls, so samples must
  // be added from one thread at a time.
  static StrongTrace trace;
  StrongEvaluateTraced(&trace);
  // Entries are pushed before the whole trace is known to fit. Cutting both entry arrays back to
  // this mark leaves a rejected sample without a trace in the set.
  const size_t mark = set.index.size();
  for (int i = 0; i < kStrongWeightCount; i++) {
    const int coefficient = trace.coefficient[i];
    if (coefficient == 0) continue;
    if (coefficient < INT8_MIN || coefficient > INT8_MAX) {
      set.index.resize(mark);
      set.coefficient.resize(mark);
      return false;
    }
    set.index.push_back(static_cast<uint16_t>(i));
    set.coefficient.push_back(static_cast<int8_t>(coefficient));
  }
  // Stores the end of this position's entries, which is also the start of the next one's.
  // Positions with 3 and 2 entries give first = {0, 3, 5}, always one element more than Size().
  set.first.push_back(static_cast<uint32_t>(set.index.size()));
  set.phase.push_back(static_cast<uint8_t>(trace.phase));
  set.divisor.push_back(static_cast<uint8_t>(trace.scaleDivisor));
  set.result.push_back(static_cast<float>(sample.result));
  set.score.push_back(static_cast<int16_t>(sample.score));
  return true;
}

// The flat order of CopyWeightsToArray must be the order of the trace's coefficients, since the
// entries' indices are used directly on these arrays.
TunedWeights WeightsOf(const StrongWeights& weights) {
  StrongScore pairs[kStrongWeightCount];
  CopyWeightsToArray(weights, pairs);
  TunedWeights tuned;
  for (const StrongScore& pair : pairs) {
    tuned.mg.push_back(pair.mg);
    tuned.eg.push_back(pair.eg);
  }
  return tuned;
}

StrongWeights RoundedWeights(const TunedWeights& weights) {
  StrongScore pairs[kStrongWeightCount];
  for (int i = 0; i < kStrongWeightCount; i++)
    pairs[i] = {static_cast<int>(std::lround(weights.mg[i])),
                static_cast<int>(std::lround(weights.eg[i]))};
  StrongWeights rounded;
  CopyArrayToWeights(pairs, rounded);
  return rounded;
}

double LinearEvaluation(const TuningSet& set, size_t i, const TunedWeights& weights) {
  // The phase blends the two halves of a weight, with shares that add up to 1. At a middle of
  // 0.25, a coefficient of 2 on the pair (10, 20) adds 2 * (2.5 + 15) = 35.
  const double middle = set.phase[i] / static_cast<double>(kStrongFullPhase), end = 1 - middle;
  double scaled = 0, tempo = 0;
  for (uint32_t e = set.first[i]; e < set.first[i + 1]; e++) {
    const int w = set.index[e];
    const double term = set.coefficient[e] * (weights.mg[w] * middle + weights.eg[w] * end);
    (w == kStrongTempoIndex ? tempo : scaled) += term;
  }
  // The draw scaling divides everything but the tempo term. LossGradient repeats this rule, so the
  // two must change together.
  return scaled / set.divisor[i] + tempo;
}

double WinProbability(double score, double k) {
  return 1 / (1 + std::exp(-k * kLn10Over400 * score));
}

double Loss(const TuningSet& set, const TunedWeights& weights, const LossSettings& settings) {
  // One slot a part, with the same lower limit of one thread as Split. Each part writes only its
  // own slot, so no lock is needed.
  std::vector<double> sums(settings.threads < 1 ? 1 : settings.threads, 0.0);
  Split(set.Size(), settings.threads, [&](size_t begin, size_t end, int part) {
    double sum = 0;
    for (size_t i = begin; i < end; i++) {
      const double miss =
          WinProbability(LinearEvaluation(set, i, weights), settings.k) - Target(set, i, settings);
      sum += miss * miss;
    }
    sums[part] = sum;
  });
  double total = 0;
  for (double sum : sums) total += sum;
  return (set.Size() ? total / set.Size() : 0) + PriorLoss(weights, settings);
}

// The error returned belongs to the weights as passed in, so a caller that steps afterwards holds
// the error from before that step.
double LossGradient(const TuningSet& set, const TunedWeights& weights, const LossSettings& settings,
                    TunedWeights* gradient) {
  const int threads = settings.threads < 1 ? 1 : settings.threads;
  std::vector<TunedWeights> parts(threads);
  std::vector<double> sums(threads, 0.0);
  Split(set.Size(), threads, [&](size_t begin, size_t end, int part) {
    TunedWeights& own = parts[part];
    own.mg.assign(kStrongWeightCount, 0.0);
    own.eg.assign(kStrongWeightCount, 0.0);
    double sum = 0;
    for (size_t i = begin; i < end; i++) {
      const double p = WinProbability(LinearEvaluation(set, i, weights), settings.k);
      const double miss = p - Target(set, i, settings);
      sum += miss * miss;
      // d(miss^2)/d(eval), then spread by each weight's share of the evaluation.
      const double slope = 2 * miss * p * (1 - p) * settings.k * kLn10Over400;
      const double middle = set.phase[i] / static_cast<double>(kStrongFullPhase);
      for (uint32_t e = set.first[i]; e < set.first[i + 1]; e++) {
        const int w = set.index[e];
        // The derivative of LinearEvaluation by this weight, times the slope: the coefficient over
        // the divisor, or the bare coefficient for the tempo, then split between mg and eg by
        // phase.
        const double share =
            slope * set.coefficient[e] / (w == kStrongTempoIndex ? 1 : set.divisor[i]);
        own.mg[w] += share * middle;
        own.eg[w] += share * (1 - middle);
      }
    }
    sums[part] = sum;
  });
  const double count = set.Size() ? static_cast<double>(set.Size()) : 1;
  gradient->mg.assign(kStrongWeightCount, 0.0);
  gradient->eg.assign(kStrongWeightCount, 0.0);
  double total = 0;
  for (int part = 0; part < threads; part++) {
    total += sums[part];
    if (parts[part].mg.empty()) continue;
    for (int w = 0; w < kStrongWeightCount; w++) {
      gradient->mg[w] += parts[part].mg[w] / count;
      gradient->eg[w] += parts[part].eg[w] / count;
    }
  }
  if (settings.prior != 0 && settings.anchor != nullptr) {
    for (int w = 0; w < kStrongWeightCount; w++) {
      // The derivative of prior * (w - anchor)^2, added after the division by count just as
      // PriorLoss is. A prior of 0.001 and a weight 5 above its anchor add 0.01.
      gradient->mg[w] += 2 * settings.prior * (weights.mg[w] - settings.anchor->mg[w]);
      gradient->eg[w] += 2 * settings.prior * (weights.eg[w] - settings.anchor->eg[w]);
    }
  }
  return total / count + PriorLoss(weights, settings);
}

double FitScale(const TuningSet& set, const TunedWeights& weights, int threads) {
  // The defaults matter here: a result share of 1 keeps the target free of k, and no prior is
  // added.
  LossSettings settings;
  settings.threads = threads;
  const auto loss = [&](double k) {
    settings.k = k;
    return Loss(set, weights, settings);
  };
  const double golden = (std::sqrt(5.0) - 1) / 2;
  double low = 0.05, high = 5;
  // The two inner points start at about 1.94 and 3.11.
  double a = high - golden * (high - low), b = low + golden * (high - low);
  double lossA = loss(a), lossB = loss(b);
  for (int round = 0; round < 50; round++) {
    if (lossA < lossB) {
      // The smaller loss at a puts the minimum below b, provided the loss has a single valley. The
      // old a lies where the new b belongs, so only one new loss, a pass over the whole set, is
      // needed a round.
      high = b;
      b = a;
      lossB = lossA;
      a = high - golden * (high - low);
      lossA = loss(a);
    } else {
      low = a;
      a = b;
      lossA = lossB;
      b = low + golden * (high - low);
      lossB = loss(b);
    }
  }
  // Fifty rounds, each keeping about 0.618 of the interval, shrink it from 4.95 to below 1e-9.
  return (low + high) / 2;
}

void AdamStep(AdamState& adam, const TunedWeights& gradient, TunedWeights& weights) {
  // The moments start out empty and are sized on the first step. They must stay with the same
  // weights from then on.
  if (adam.first.mg.empty()) {
    adam.first.mg.assign(kStrongWeightCount, 0.0);
    adam.first.eg.assign(kStrongWeightCount, 0.0);
    adam.second = adam.first;
  }
  // Counted before the corrections: with steps still 0 both would be 0 and the step would divide
  // by zero.
  adam.steps++;
  // The moments start at 0 and are too small at first; these factors undo that. On step 1, m is
  // 0.1 g and fix1 is 0.1, which gives g back, so the first move is about `rate` whatever the size
  // of the gradient.
  const double fix1 = 1 - std::pow(adam.beta1, adam.steps);
  const double fix2 = 1 - std::pow(adam.beta2, adam.steps);
  const auto step = [&](double g, double& m, double& v, double& weight) {
    m = adam.beta1 * m + (1 - adam.beta1) * g;
    v = adam.beta2 * v + (1 - adam.beta2) * g * g;
    weight -= adam.rate * (m / fix1) / (std::sqrt(v / fix2) + 1e-12);
  };
  for (int w = 0; w < kStrongWeightCount; w++) {
    // A weight no position uses stays where it is.
    if (gradient.mg[w] != 0 || adam.first.mg[w] != 0)
      step(gradient.mg[w], adam.first.mg[w], adam.second.mg[w], weights.mg[w]);
    // The moment is tested too, so a weight whose gradient happens to be 0 in one epoch still
    // moves on its momentum and lets it decay.
    if (gradient.eg[w] != 0 || adam.first.eg[w] != 0)
      step(gradient.eg[w], adam.first.eg[w], adam.second.eg[w], weights.eg[w]);
  }
}

std::string WeightsSource(const StrongWeights& weights) {
  StrongScore pairs[kStrongWeightCount];
  CopyWeightsToArray(weights, pairs);
  std::string text =
      "// The weights of the strong evaluation, the initialisers of StrongWeights in its order\n"
      "// (strong/weights.h): middlegame and endgame pairs. torvane-tune writes this file\n"
      "// whole; a hand edit keeps its form.\n"
      "// clang-format off\n";
  const auto pair = [&](int i) {
    char cell[32];
    snprintf(cell, sizeof cell, "S(%4d,%4d)", pairs[i].mg, pairs[i].eg);
    return std::string(cell);
  };
  // The names are written as designated initialisers, which C++ accepts only in the order of
  // declaration, so the group table must keep the order of StrongWeights.
  for (const StrongWeightGroup& group : kStrongWeightGroups) {
    text += std::string("    .") + group.name + " = ";
    if (group.count == 1) {
      text += pair(group.first) + ",\n";
      continue;
    }
    // A group that fits on one line stays on it; a longer one breaks after every perLine pairs.
    // With 8 pairs at 4 a line, the fourth ends its line and the eighth closes the brace.
    const bool oneLine = group.count <= group.perLine;
    text += oneLine ? "{" : "{\n";
    for (int i = 0; i < group.count; i++) {
      const bool lineStart = i % group.perLine == 0;
      if (!oneLine && lineStart) text += "        ";
      text += pair(group.first + i);
      if (i + 1 == group.count)
        text += "},\n";
      else
        text += (i + 1) % group.perLine == 0 && !oneLine ? ",\n" : ", ";
    }
  }
  text += "// clang-format on\n";
  return text;
}
