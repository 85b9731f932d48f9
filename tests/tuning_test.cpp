// The tuning tools: the data lines, the evaluation's linear form against the evaluation,
// the tuner's gradient and fitted scale, the weights written back as source, and the
// data generator's games repeated from their seed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/keys.h"
#include "process.h"
#include "search/game.h"
#include "search/ttable.h"
#include "strong/eval.h"
#include "strong/weights.h"
#include "tools/tuning/sample.h"
#include "tools/tuning/texel.h"

namespace {

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Openings, middlegames and endings, with drawish material among them.
const char* const kFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1b2rk1/pp3ppp/2n5/6NQ/3P4/2P5/P4PPP/R4RK1 b - - 0 1",
    "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 0 11",
    "6k1/5ppp/n7/q7/8/8/5PPP/6K1 w - - 0 1",
    "8/5pk1/1P6/8/3K4/8/5P2/8 w - - 0 1",
    "8/1R3pk1/6p1/8/P7/6P1/r4PK1/8 b - - 0 1",
    "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1",
    "4k2r/8/8/8/8/8/8/1RB1K3 w - - 0 1",
    "8/8/8/1P6/8/8/8/K6k w - - 0 1",
};

class TuningTest : public testing::Test {
 protected:
  void SetUp() override { FixHashSeed(4242); }
  void TearDown() override { ReleaseTranspositionTable(); }

  static void Place(const std::string& fen) {
    char error[128];
    ASSERT_TRUE(SetupFromFen(fen.c_str(), error, sizeof error)) << fen << ": " << error;
  }
};

TEST_F(TuningTest, SampleLinesReadBackAndBadOnesAreRefused) {
  const Sample written = {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1", -37, 0.5};
  Sample read;
  ASSERT_TRUE(ParseSample((FormatSample(written) + "\n").c_str(), &read));
  EXPECT_EQ(read.fen, written.fen);
  EXPECT_EQ(read.score, written.score);
  EXPECT_EQ(read.result, written.result);
  EXPECT_EQ(FormatSample(written), "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1 | -37 | 0.5");

  const char* const bad[] = {
      "",
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1 | 0",
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1 | 0 | 1.0 | 2",
      " | 0 | 1.0",
      "4k3/8/8/8/8/8/8/4KK2 w - - 0 1 | 0 | 1.0",
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1 | 12x | 1.0",
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1 |  | 1.0",
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1 | 9995 | 1.0",
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1 | 5 | 0.7",
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1 | 5 | won",
  };
  for (const char* line : bad) EXPECT_FALSE(ParseSample(line, &read)) << "'" << line << "'";
}

TEST_F(TuningTest, CurrentFenWritesThePositionSetUp) {
  for (const char* fen : kFens) {
    std::string plain = fen;
    // The writer gives no en-passant square and counts from the set-up.
    plain = plain.substr(0, plain.rfind(" - ")) + " - 0 1";
    Place(plain);
    EXPECT_EQ(CurrentFen(), plain);
  }
}

// White's score by the linear form with the engine's own integer rounding (the taper,
// then the divisor), before the limit.
int WhiteFromTrace(const StrongTrace& trace) {
  StrongScore pairs[kStrongWeightCount];
  CopyWeightsToArray(strongWeights, pairs);
  StrongScore total = {0, 0};
  for (int i = 0; i < kStrongWeightCount; i++) {
    if (i == kStrongTempoIndex) continue;
    total.mg += trace.coefficient[i] * pairs[i].mg;
    total.eg += trace.coefficient[i] * pairs[i].eg;
  }
  return StrongTaper(total, trace.phase) / trace.scaleDivisor;
}

TEST_F(TuningTest, TraceIsTheEvaluationsLinearForm) {
  std::vector<std::string> fens(std::begin(kFens), std::end(kFens));
  std::ifstream suite(std::string(TORVANE_TEST_DATA) + "/reference.epd");
  for (std::string line; std::getline(suite, line);) fens.push_back(line.substr(0, line.find(';')));
  TuningSet set;
  const TunedWeights weights = WeightsOf(strongWeights);
  int scaled = 0, limited = 0;
  for (const std::string& fen : fens) {
    Place(fen);
    StrongTrace trace;
    const int score = StrongEvaluateTraced(&trace);
    EXPECT_EQ(score, StrongEvaluate()) << fen;
    const int sideSign = position.sideToMove == kWhite ? 1 : -1;
    EXPECT_EQ(trace.coefficient[kStrongTempoIndex], sideSign) << fen;
    EXPECT_EQ(trace.phase, StrongPhase()) << fen;
    if (trace.scaleDivisor != 1) scaled++;
    const int white = WhiteFromTrace(trace);
    const int tempo = StrongTaper(strongWeights.tempo, trace.phase);
    // The form leaves out the limit, which only piles of promoted pieces reach.
    if (std::abs(white) > kStrongEvalLimit) {
      EXPECT_EQ(score, sideSign * (white > 0 ? kStrongEvalLimit : -kStrongEvalLimit) + tempo);
      limited++;
      continue;
    }
    EXPECT_EQ(sideSign * white + tempo, score) << fen;
    // The tuner's form in doubles differs by the two roundings at most.
    ASSERT_TRUE(AddSample(set, Sample{fen, 0, 0.5})) << fen;
    const double linear = LinearEvaluation(set, set.Size() - 1, weights);
    EXPECT_NEAR(sideSign * linear, score, 2.0) << fen;
  }
  EXPECT_LT(limited, 5);
  // The table has positions the draw scaling shrinks.
  EXPECT_GT(scaled, 0);
}

// A set of the positions of kFens with results, to take derivatives on.
TuningSet SmallSet() {
  TuningSet set;
  const double results[] = {0.5, 1.0, 0.0, 1.0, 0.5};
  int n = 0;
  for (const char* fen : kFens) {
    const double result = results[n % 5];
    EXPECT_TRUE(AddSample(set, Sample{fen, 40 * (n % 7) - 120, result})) << fen;
    n++;
  }
  return set;
}

TEST_F(TuningTest, GradientMatchesFiniteDifferences) {
  const TuningSet set = SmallSet();
  TunedWeights weights = WeightsOf(strongWeights);
  LossSettings settings;
  settings.k = 1.3;
  settings.resultShare = 0.7;
  // A prior toward weights some way off, so its pull shows in the slopes.
  TunedWeights anchor = weights;
  for (int w = 0; w < kStrongWeightCount; w++) {
    anchor.mg[w] += w % 7 - 3;
    anchor.eg[w] -= w % 5 - 2;
  }
  settings.prior = 1e-6;
  settings.anchor = &anchor;
  TunedWeights gradient;
  const double loss = LossGradient(set, weights, settings, &gradient);
  EXPECT_DOUBLE_EQ(loss, Loss(set, weights, settings));
  settings.threads = 2;
  EXPECT_NEAR(Loss(set, weights, settings), loss, 1e-12);

  // Every weight the set uses, in both halves: the tempo, the piece values, the weights
  // of the scaled positions among them.
  const double step = 1e-3;
  int checked = 0;
  for (int w = 0; w < kStrongWeightCount; w++) {
    for (std::vector<double>* half : {&weights.mg, &weights.eg}) {
      const double saved = (*half)[w];
      (*half)[w] = saved + step;
      const double up = Loss(set, weights, settings);
      (*half)[w] = saved - step;
      const double down = Loss(set, weights, settings);
      (*half)[w] = saved;
      const double numeric = (up - down) / (2 * step);
      const double analytic = half == &weights.mg ? gradient.mg[w] : gradient.eg[w];
      EXPECT_NEAR(analytic, numeric, 1e-7 + 1e-4 * std::fabs(numeric)) << w;
      if (analytic != 0) checked++;
    }
  }
  EXPECT_GT(checked, 100);
}

TEST_F(TuningTest, FittedScaleFindsTheScaleOfTheResults) {
  // Positions of one weight at +e and -e whose results average to the win probability
  // of +-e at the scale k: 3 wins in 4 at +e, 1 in 4 at -e.
  for (const double k : {0.7, 1.0, 1.6}) {
    TuningSet set;
    const double results[8] = {1, 1, 1, 0, 1, 0, 0, 0};
    for (int i = 0; i < 8; i++) {
      set.index.push_back(1);
      set.coefficient.push_back(i < 4 ? 1 : -1);
      set.first.push_back(static_cast<uint32_t>(set.index.size()));
      set.phase.push_back(kStrongFullPhase);
      set.divisor.push_back(1);
      set.result.push_back(static_cast<float>(results[i]));
      set.score.push_back(0);
    }
    TunedWeights weights = WeightsOf(strongWeights);
    weights.mg[1] = 400 * std::log10(3.0) / k;  // WinProbability(e, k) = 0.75
    EXPECT_NEAR(WinProbability(weights.mg[1], k), 0.75, 1e-12);
    EXPECT_NEAR(FitScale(set, weights, 2), k, 1e-3);
  }
}

TEST_F(TuningTest, AdamLowersTheLossAndLeavesUnusedWeights) {
  const TuningSet set = SmallSet();
  TunedWeights weights = WeightsOf(strongWeights);
  const TunedWeights start = weights;
  LossSettings settings;
  AdamState adam;
  TunedWeights gradient;
  const double first = LossGradient(set, weights, settings, &gradient);
  for (int epoch = 0; epoch < 20; epoch++) {
    LossGradient(set, weights, settings, &gradient);
    AdamStep(adam, gradient, weights);
  }
  EXPECT_LT(Loss(set, weights, settings), first);
  // No piece stands on a pawn's first rank: that row of the table keeps its values.
  const int row = kStrongWeightGroups[1].first + 56;
  for (int w = row; w < row + 8; w++) EXPECT_EQ(weights.mg[w], start.mg[w]);
}

TEST_F(TuningTest, WrittenSourceIsTheWeightsFile) {
  // The committed weights are in the form the tuner writes, so a tuned file differs from
  // it in values only.
  const std::string committed = FileText(std::string(TORVANE_TEST_DATA) + "/../strong/weights.inc");
  EXPECT_EQ(WeightsSource(strongWeights), committed);
  EXPECT_EQ(WeightsSource(RoundedWeights(WeightsOf(strongWeights))), committed);
}

TEST(DataGenerator, SameSeedSameDataAndEveryLineReadsBack) {
  const std::string dir = MakeScratchDirectory("tuning_test");
  const auto generate = [&](const std::string& seed, const std::string& name) {
    const ProgramRun run =
        RunProgram(BuildProgram("torvane-datagen"),
                   {"--out", name, "--games", "2", "--seed", seed, "--nodes", "400"}, dir, "");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    return FileText(dir + "/" + name);
  };
  const std::string first = generate("11", "first.txt");
  const std::string again = generate("11", "again.txt");
  const std::string other = generate("12", "other.txt");
  RemoveScratchDirectory(dir);
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  std::istringstream lines(first);
  for (std::string line; std::getline(lines, line);) {
    Sample sample;
    EXPECT_TRUE(ParseSample(line.c_str(), &sample)) << line;
  }
}

}  // namespace
