// torvane-tune: Texel tuning of every weight of the strong evaluation on a data file of
// "FEN | score | result" lines (torvane-datagen's). Fits the scale K of the win
// probability first, then runs Adam on the mean squared error against the results
// (blended with the search scores by --result-share; with --prior P, plus P times the
// squared distance of each weight from its starting value), printing the error each
// epoch, and writes the tuned weights as a new strong/weights.inc.
// Usage: torvane-tune --data FILE [--out FILE] [--epochs N] [--rate R] [--threads N]
//          [--result-share S] [--k K] [--prior P]
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/settings.h"
#include "engine/keys.h"
#include "search/ttable.h"
#include "tools/tuning/texel.h"

namespace {

int Usage() {
  fprintf(stderr,
          "usage: torvane-tune --data FILE [--out FILE] [--epochs N] [--rate R] [--threads N]\n"
          "         [--result-share S] [--k K] [--prior P]\n");
  return 2;
}

bool WriteSource(const char* path, const TunedWeights& weights) {
  FILE* file = fopen(path, "w");
  if (file == nullptr) return false;
  const std::string text = WeightsSource(RoundedWeights(weights));
  const bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
  return fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  const char* dataPath = nullptr;
  const char* outPath = "strongweights.inc";
  int epochs = 100;
  double k = 0;  // 0: fitted
  LossSettings loss;
  loss.threads = 2;
  AdamState adam;
  // Options come in pairs of a name and its value.
  if (argc % 2 == 0) return Usage();
  for (int i = 1; i + 1 < argc; i += 2) {
    const char* value = argv[i + 1];
    if (!strcmp(argv[i], "--data"))
      dataPath = value;
    else if (!strcmp(argv[i], "--out"))
      outPath = value;
    else if (!strcmp(argv[i], "--epochs"))
      epochs = atoi(value);
    else if (!strcmp(argv[i], "--rate"))
      adam.rate = atof(value);
    else if (!strcmp(argv[i], "--threads"))
      loss.threads = atoi(value);
    else if (!strcmp(argv[i], "--result-share"))
      loss.resultShare = atof(value);
    else if (!strcmp(argv[i], "--prior"))
      loss.prior = atof(value);
    else if (!strcmp(argv[i], "--k"))
      k = atof(value);
    else
      return Usage();
  }
  if (dataPath == nullptr || epochs < 0 || loss.threads < 1 || loss.resultShare < 0 ||
      loss.resultShare > 1 || adam.rate <= 0 || k < 0 || loss.prior < 0)
    return Usage();

  // Step 1. The positions' linear forms.
  FILE* data = fopen(dataPath, "r");
  if (data == nullptr) {
    fprintf(stderr, "torvane-tune: cannot read %s\n", dataPath);
    return 1;
  }
  FixHashSeed(1);
  settings.hashBits = 14;
  TuningSet set;
  long lineNumber = 0, rejected = 0;
  char line[1024];
  Sample sample;
  while (fgets(line, sizeof line, data)) {
    lineNumber++;
    if (line[0] == '#' || line[0] == '\n') continue;
    if (!ParseSample(line, &sample) || !AddSample(set, sample)) {
      if (rejected++ < 5) fprintf(stderr, "torvane-tune: line %ld skipped\n", lineNumber);
    }
  }
  fclose(data);
  ReleaseTranspositionTable();
  printf("positions %" PRIu64 ", skipped %ld, entries %" PRIu64 " (%.1f a position), weights %d\n",
         static_cast<uint64_t>(set.Size()), rejected, static_cast<uint64_t>(set.index.size()),
         set.Size() ? static_cast<double>(set.index.size()) / static_cast<double>(set.Size()) : 0,
         kStrongWeightCount);
  if (set.Size() == 0) return 1;

  // Step 2. The scale of the win probability, fitted to the current weights.
  TunedWeights weights = WeightsOf(strongWeights);
  const TunedWeights anchor = weights;
  loss.anchor = &anchor;
  loss.k = k > 0 ? k : FitScale(set, weights, loss.threads);
  printf("K %.4f error %.6f\n", loss.k, Loss(set, weights, loss));
  fflush(stdout);

  // Step 3. Adam on the whole set each epoch.
  TunedWeights gradient;
  for (int epoch = 1; epoch <= epochs; epoch++) {
    const double error = LossGradient(set, weights, loss, &gradient);
    AdamStep(adam, gradient, weights);
    printf("epoch %d error %.6f\n", epoch, error);
    fflush(stdout);
  }
  printf("final error %.6f\n", Loss(set, weights, loss));

  // Step 4. The weights as source.
  if (!WriteSource(outPath, weights)) {
    fprintf(stderr, "torvane-tune: cannot write %s\n", outPath);
    return 1;
  }
  printf("weights written to %s\n", outPath);
  return 0;
}
