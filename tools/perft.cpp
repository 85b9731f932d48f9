// torvane-perft: counts the leaves of the legal move tree of a position, to check the
// move generator against known counts and to measure its speed.
//
//   torvane-perft [--divide] FEN DEPTH    one position (FEN as one argument)
//   torvane-perft --suite FILE [--depth D] [--max-nodes N]
//       every line "FEN ;D1 n ;D2 n ..." of FILE, at the listed depths up to D whose
//       expected count is at most N
//
// Standard output carries the counts only; times and speeds go to standard error.
// Bad input gives one error line and exit status 2.
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/settings.h"
#include "engine/board.h"
#include "engine/keys.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "search/game.h"
#include "search/ttable.h"

namespace {

constexpr int kExitBadInput = 2;
constexpr long kDeepestDepth = 64;

[[noreturn]] void BadInput(const char* format, const char* detail) {
  fprintf(stderr, "torvane-perft: ");
  fprintf(stderr, format, detail);
  fprintf(stderr, "\n");
  exit(kExitBadInput);
}

[[noreturn]] void Usage() {
  fprintf(stderr,
          "usage: torvane-perft [--divide] FEN DEPTH | --suite FILE [--depth D] [--max-nodes N]\n");
  exit(kExitBadInput);
}

// A whole decimal number in 0..limit, or -1.
long ParseNumber(const char* text, long limit) {
  if (text == nullptr || *text < '0' || *text > '9') return -1;
  errno = 0;
  char* end = nullptr;
  const long value = strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || value > limit) return -1;
  return value;
}

// The game set-up from FEN, with the smallest table the set-up allows: perft never
// looks positions up.
bool SetUpPosition(const char* fen, char* error, size_t errorSize) {
  settings.hashBits = kMinTableBits + 1;
  return SetupFromFen(fen, error, errorSize);
}

// Move texts are never shown; they are written as the opponent's would be.
constexpr MoveTextForm kTextForm{kBlack, false};

// Coordinate notation: from-square, to-square and a lower-case promotion letter.
void CoordinateText(const Move& move, char* text) {
  int n = 0;
  text[n++] = FileLetter(move.from);
  text[n++] = static_cast<char>('0' + RankOf(move.from));
  text[n++] = FileLetter(move.to);
  text[n++] = static_cast<char>('0' + RankOf(move.to));
  if (move.flags & kPromotion) text[n++] = textLetters.pieceLetters[move.promotion & ~1];
  text[n] = '\0';
}

// Leaves of the tree `depth` plies below the current position. The last ply is counted
// from the generated list without making its moves.
uint64_t Perft(int depth) {
  if (depth == 0) return 1;
  Move* list = nullptr;
  int count = 0;
  GenerateMoves(&list, &count);
  if (count == 0) return 0;
  uint64_t nodes = 0;
  if (depth == 1) {
    nodes = static_cast<uint64_t>(count);
  } else {
    for (int i = 0; i < count; i++) {
      MakeMove(list[i], kTextForm);
      nodes += Perft(depth - 1);
      UnmakeMove();
    }
  }
  FreeMoveList(list);
  return nodes;
}

// Perft with one line per root move, in generation order.
uint64_t Divide(int depth) {
  if (depth == 0) {
    printf("\n");
    return 1;
  }
  Move* list = nullptr;
  int count = 0;
  GenerateMoves(&list, &count);
  uint64_t nodes = 0;
  for (int i = 0; i < count; i++) {
    char text[8];
    CoordinateText(list[i], text);
    MakeMove(list[i], kTextForm);
    const uint64_t below = Perft(depth - 1);
    UnmakeMove();
    printf("%s: %" PRIu64 "\n", text, below);
    nodes += below;
  }
  if (count > 0) FreeMoveList(list);
  printf("\n");
  return nodes;
}

using Clock = std::chrono::steady_clock;

void ReportSpeed(uint64_t nodes, Clock::time_point start) {
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const double mnps = ms > 0 ? static_cast<double>(nodes) / (ms * 1000.0) : 0.0;
  fprintf(stderr, "%" PRIu64 " nodes in %.0f ms (%.2f Mnps)\n", nodes, ms, mnps);
}

int RunOne(const char* fen, const char* depthText, bool divide) {
  const long depth = ParseNumber(depthText, kDeepestDepth);
  if (depth < 0) BadInput("depth must be a whole number from 0 to 64, not \"%s\"", depthText);
  char error[128];
  if (!SetUpPosition(fen, error, sizeof error)) BadInput("bad FEN: %s", error);
  const Clock::time_point start = Clock::now();
  const uint64_t nodes = divide ? Divide(static_cast<int>(depth)) : Perft(static_cast<int>(depth));
  printf("Nodes searched: %" PRIu64 "\n", nodes);
  fflush(stdout);
  ReportSpeed(nodes, start);
  return 0;
}

// One "FEN ;D1 n ;D2 n ..." line, split into the FEN and its expected counts by depth.
struct SuiteLine {
  std::string fen;
  uint64_t expected[kDeepestDepth + 1];
  bool present[kDeepestDepth + 1];
};

// Reads one suite line; false with a reason when it has no count or a malformed one.
bool ParseSuiteLine(const std::string& text, SuiteLine& line, std::string& why) {
  size_t semicolon = text.find(';');
  if (semicolon == std::string::npos) {
    why = "no \";D<depth> <count>\" field";
    return false;
  }
  std::string fen = text.substr(0, semicolon);
  while (!fen.empty() && (fen.back() == ' ' || fen.back() == '\t')) fen.pop_back();
  line.fen = fen;
  for (int d = 0; d <= kDeepestDepth; d++) line.present[d] = false;
  while (semicolon != std::string::npos) {
    const size_t next = text.find(';', semicolon + 1);
    std::string field =
        text.substr(semicolon + 1, next == std::string::npos ? next : next - semicolon - 1);
    semicolon = next;
    int depth = 0;
    unsigned long long count = 0;
    char rest = '\0';
    if (field.find('-') != std::string::npos ||
        sscanf(field.c_str(), " D%d %llu %c", &depth, &count, &rest) != 2 || depth < 1 ||
        depth > kDeepestDepth) {
      why = "malformed count field \"" + field + "\"";
      return false;
    }
    line.expected[depth] = count;
    line.present[depth] = true;
  }
  return true;
}

// Reads one line of any length into `text`, its newline dropped; false at the end of the
// file. (POSIX getline would do, but the Windows C library has none.)
bool ReadLine(FILE* file, std::string& text) {
  text.clear();
  int c;
  while ((c = fgetc(file)) != EOF && c != '\n') text += static_cast<char>(c);
  return c != EOF || !text.empty();
}

// Checks every line of the suite at its listed depths up to `depthLimit`, leaving out
// counts above `maxNodes` (a budget for quick runs).
int RunSuite(const char* path, long depthLimit, uint64_t maxNodes) {
  FILE* file = fopen(path, "r");
  if (file == nullptr) BadInput("cannot read suite file \"%s\"", path);
  int passed = 0, failed = 0, lineNumber = 0;
  uint64_t totalNodes = 0;
  const Clock::time_point start = Clock::now();
  std::string text;
  while (ReadLine(file, text)) {
    lineNumber++;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.find_first_not_of(" \t") == std::string::npos || text[0] == '#') continue;
    SuiteLine line;
    std::string why;
    const std::string where = std::string(path) + ":" + std::to_string(lineNumber) + ": ";
    if (!ParseSuiteLine(text, line, why)) BadInput("%s", (where + why).c_str());
    char error[128];
    if (!SetUpPosition(line.fen.c_str(), error, sizeof error))
      BadInput("%s", (where + "bad FEN: " + error).c_str());
    bool ok = true;
    for (int depth = 1; depth <= kDeepestDepth && depth <= depthLimit; depth++) {
      if (!line.present[depth] || line.expected[depth] > maxNodes) continue;
      const uint64_t nodes = Perft(depth);
      totalNodes += nodes;
      if (nodes != line.expected[depth]) {
        printf("%s depth %d: expected %" PRIu64 ", counted %" PRIu64 "\n", line.fen.c_str(), depth,
               line.expected[depth], nodes);
        ok = false;
      }
    }
    if (ok)
      passed++;
    else
      failed++;
  }
  const bool readError = ferror(file) != 0;
  fclose(file);
  if (readError) BadInput("cannot read suite file \"%s\"", path);
  printf("%d passed, %d failed\n", passed, failed);
  fflush(stdout);
  ReportSpeed(totalNodes, start);
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Repeatable keys; the counts do not depend on them.
  FixHashSeed(1);
  if (argc >= 2 && strcmp(argv[1], "--suite") == 0) {
    if (argc < 3) Usage();
    long depthLimit = kDeepestDepth;
    uint64_t maxNodes = UINT64_MAX;
    for (int i = 3; i < argc; i += 2) {
      if (i + 1 >= argc) Usage();
      if (strcmp(argv[i], "--depth") == 0) {
        depthLimit = ParseNumber(argv[i + 1], kDeepestDepth);
        if (depthLimit < 0)
          BadInput("depth must be a whole number from 0 to 64, not \"%s\"", argv[i + 1]);
      } else if (strcmp(argv[i], "--max-nodes") == 0) {
        const long limit = ParseNumber(argv[i + 1], LONG_MAX);
        if (limit < 0) BadInput("--max-nodes needs a whole number, not \"%s\"", argv[i + 1]);
        maxNodes = static_cast<uint64_t>(limit);
      } else {
        Usage();
      }
    }
    return RunSuite(argv[2], depthLimit, maxNodes);
  }
  const bool divide = argc >= 2 && strcmp(argv[1], "--divide") == 0;
  const int first = divide ? 2 : 1;
  if (argc != first + 2) Usage();
  return RunOne(argv[first], argv[first + 1], divide);
}
