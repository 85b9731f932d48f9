// torvane-datagen: tuning data from self-play of the strong mode. Each game starts from an
// opening (the start position without --openings) and a few random plies, plays at a
// node limit a move, and writes its quiet positions as "FEN | score | result" lines, both
// from white's view. The same options and seed write the same file. The engine is one
// game per process: for both cores run two processes with different seeds and join the
// files.
// Usage: torvane-datagen --out FILE [--games N] [--seed N] [--openings FILE]
//          [--random-plies N] [--nodes N] [--depth N]
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/settings.h"
#include "engine/keys.h"
#include "search/ttable.h"
#include "strong/table.h"
#include "tools/tuning/selfplay.h"

namespace {

constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr uint32_t kKeySeed = 20260101;
constexpr int kTableBits = 16;

int Usage() {
  fprintf(stderr,
          "usage: torvane-datagen --out FILE [--games N] [--seed N] [--openings FILE]\n"
          "         [--random-plies N] [--nodes N] [--depth N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* outPath = nullptr;
  const char* openingsPath = nullptr;
  long games = 100;
  uint64_t seed = 1;
  SelfPlayOptions options;
  // Options come in pairs of a name and its value.
  if (argc % 2 == 0) return Usage();
  for (int i = 1; i + 1 < argc; i += 2) {
    const char* value = argv[i + 1];
    if (!strcmp(argv[i], "--out"))
      outPath = value;
    else if (!strcmp(argv[i], "--openings"))
      openingsPath = value;
    else if (!strcmp(argv[i], "--games"))
      games = atol(value);
    else if (!strcmp(argv[i], "--seed"))
      seed = strtoull(value, nullptr, 10);
    else if (!strcmp(argv[i], "--random-plies"))
      options.randomPlies = atoi(value);
    else if (!strcmp(argv[i], "--nodes"))
      options.nodes = strtoull(value, nullptr, 10);
    else if (!strcmp(argv[i], "--depth"))
      options.depth = atoi(value);
    else
      return Usage();
  }
  if (outPath == nullptr || games < 1 || options.randomPlies < 0 || options.depth < 0 ||
      (options.nodes == 0 && options.depth == 0))
    return Usage();
  std::vector<std::string> openings = {kStartFen};
  if (openingsPath != nullptr) {
    openings = ReadOpenings(openingsPath);
    if (openings.empty()) {
      fprintf(stderr, "torvane-datagen: no opening in %s\n", openingsPath);
      return 1;
    }
  }
  FILE* out = fopen(outPath, "w");
  if (out == nullptr) {
    fprintf(stderr, "torvane-datagen: cannot write %s\n", outPath);
    return 1;
  }
  FixHashSeed(kKeySeed);
  settings.hashBits = kTableBits;

  SelfPlayRandom random{seed};
  uint64_t written = 0;
  long played = 0, failed = 0;
  std::vector<Sample> samples;
  while (played < games) {
    const std::string& opening = openings[random.Below(static_cast<int>(openings.size()))];
    samples.clear();
    if (!PlaySelfPlayGame(opening, options, random, samples)) {
      // An opening that cannot be played at all would fail for ever.
      if (++failed > 100 * games) break;
      continue;
    }
    played++;
    for (const Sample& sample : samples) fprintf(out, "%s\n", FormatSample(sample).c_str());
    written += samples.size();
    if (played % 10 == 0 || played == games)
      fprintf(stderr, "games %ld positions %" PRIu64 "\n", played, written);
  }
  fclose(out);
  ReleaseStrongTable();
  ReleaseTranspositionTable();
  if (played < games) {
    fprintf(stderr, "torvane-datagen: the openings give no games\n");
    return 1;
  }
  return 0;
}
