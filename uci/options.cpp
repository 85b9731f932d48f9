// The UCI options.
#include "uci/options.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "config/settings.h"
#include "strong/table.h"

UciOptions uciOptions;
UciCaps uciCaps;

void ResetUciOptions() {
  uciOptions = UciOptions{};
  // The strong table of the default Hash, counted in its true entry size.
  settings.strongTableBits = StrongTableBitsFor(HashMegabytes());
}

// The megabytes of Hash follow the design's table bits (hashBits 15 is 1 MB), which grow
// with it (40 bytes an entry), so the top is kept modest; the strong table gets the most
// entries that fit in those megabytes.
constexpr int kMegabyteHashBits = 15;
constexpr int kMaxHashMegabytes = 128;
constexpr int kMaxMultiPv = 64;
constexpr int kMaxMoveOverhead = 5000;

int HashMegabytes() {
  const int bits = std::clamp(settings.hashBits, kMegabyteHashBits, kMegabyteHashBits + 7);
  return 1 << (bits - kMegabyteHashBits);
}

void PrintOptions() {
  printf("option name Hash type spin default %d min 1 max %d\n", HashMegabytes(),
         kMaxHashMegabytes);
  printf("option name Clear Hash type button\n");
  printf("option name Ponder type check default false\n");
  printf("option name MultiPV type spin default 1 min 1 max %d\n", kMaxMultiPv);
  printf("option name Threads type spin default 1 min 1 max %d\n", kMostSearchThreads);
  printf("option name Move Overhead type spin default 30 min 0 max %d\n", kMaxMoveOverhead);
  printf("option name Search type combo default strong var strong var classic\n");
}

static std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

// The whole value as a whole number within [low, high]; false otherwise.
static bool ReadSpin(const std::string& value, int low, int high, int* number) {
  if (value.empty() || value.size() > 12) return false;
  char* end = nullptr;
  const long long read = strtoll(value.c_str(), &end, 10);
  if (*end != '\0' || read < low || read > high) return false;
  *number = static_cast<int>(read);
  return true;
}

static bool ReadCheck(const std::string& value, bool* flag) {
  const std::string word = Lower(value);
  if (word != "true" && word != "false") return false;
  *flag = word == "true";
  return true;
}

static void SetHash(int megabytes) {
  int bits = kMegabyteHashBits;
  while ((2 << (bits - kMegabyteHashBits)) <= megabytes) bits++;
  settings.hashBits = std::min(bits, uciCaps.maxHashBits);
  settings.strongTableBits = StrongTableBitsFor(megabytes);
  ReleaseStrongTable();
  uciOptions.freshTables = true;
}

void SetOptionCommand(const std::string& arguments) {
  // Step 1. The name: the words after "name" up to "value"; the value: the rest.
  std::istringstream words(arguments);
  std::string word, name, value;
  words >> word;
  if (word != "name") {
    printf("info string setoption needs 'name': setoption name NAME [value VALUE]\n");
    return;
  }
  bool inValue = false;
  while (words >> word) {
    if (!inValue && word == "value") {
      inValue = true;
      continue;
    }
    std::string& part = inValue ? value : name;
    part += part.empty() ? word : " " + word;
  }
  // Step 2. The option, case aside, and its value.
  const std::string key = Lower(name);
  int number = 0;
  bool flag = false;
  bool valid = true;
  if (key == "hash") {
    valid = ReadSpin(value, 1, kMaxHashMegabytes, &number);
    if (valid) SetHash(number);
  } else if (key == "clear hash") {
    ReleaseStrongTable();
    uciOptions.freshTables = true;
  } else if (key == "ponder") {
    valid = ReadCheck(value, &flag);
    if (valid) uciOptions.ponder = flag;
  } else if (key == "multipv") {
    valid = ReadSpin(value, 1, kMaxMultiPv, &number);
    if (valid) uciOptions.multiPv = number;
  } else if (key == "threads") {
    valid = ReadSpin(value, 1, kMostSearchThreads, &number);
    if (valid) uciOptions.threads = number;
  } else if (key == "move overhead") {
    valid = ReadSpin(value, 0, kMaxMoveOverhead, &number);
    if (valid) uciOptions.moveOverhead = number;
  } else if (key == "search") {
    const std::string choice = Lower(value);
    valid = choice == "strong" || choice == "classic";
    if (valid) uciOptions.classic = choice == "classic";
  } else {
    printf("info string unknown option '%s'\n", name.c_str());
    return;
  }
  if (!valid) printf("info string option %s: value '%s' refused\n", name.c_str(), value.c_str());
}
