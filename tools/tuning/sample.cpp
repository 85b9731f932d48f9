// The data lines of the tuner and the data generator.
#include "tools/tuning/sample.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/board.h"
#include "engine/fen.h"
#include "eval/leaf.h"

namespace {

// Text of nothing but blanks comes back empty, which lets ParseSample reject a blank field with a
// plain empty() test.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

// One decimal is enough for the results 0, 0.5 and 1, so ParseSample reads back exactly the value
// written here.
std::string FormatSample(const Sample& sample) {
  char tail[64];
  snprintf(tail, sizeof tail, " | %d | %.1f", sample.score, sample.result);
  return sample.fen + tail;
}

bool ParseSample(const char* line, Sample* sample) {
  const std::string text(line);
  const size_t first = text.find('|');
  if (first == std::string::npos) return false;
  const size_t second = text.find('|', first + 1);
  // Exactly two bars are accepted: one bar leaves a field out, and a third would otherwise end up
  // inside the result.
  if (second == std::string::npos || text.find('|', second + 1) != std::string::npos) return false;
  sample->fen = Trimmed(text.substr(0, first));
  const std::string score = Trimmed(text.substr(first + 1, second - first - 1));
  const std::string result = Trimmed(text.substr(second + 1));

  FenPosition parsed;
  char error[128];
  if (sample->fen.empty() || !ParseFen(sample->fen.c_str(), &parsed, error, sizeof error))
    return false;
  char* end = nullptr;
  // strtol reports overflow only through errno and never clears it, so a value left by an earlier
  // call would reject a good score.
  errno = 0;
  const long value = strtol(score.c_str(), &end, 10);
  // An empty field needs its own test, because strtol then stops at the terminator just as it does
  // after a whole number. Trailing text such as "35x" leaves `end` on the x and fails.
  if (score.empty() || *end != '\0' || errno != 0 || value <= -kMateBound || value >= kMateBound)
    return false;
  sample->score = static_cast<int>(value);
  const double outcome = strtod(result.c_str(), &end);
  // Exact comparison works because 0, 0.5 and 1 have exact binary forms.
  if (result.empty() || *end != '\0' || (outcome != 0 && outcome != 0.5 && outcome != 1))
    return false;
  sample->result = outcome;
  return true;
}

std::string CurrentFen() {
  std::string fen;
  for (int rank = 8; rank >= 1; rank--) {
    int empty = 0;
    for (int file = 1; file <= 8; file++) {
      const Piece piece = position.board[MakeSquare(file, rank)];
      const int kind = KindOf(piece);
      if (piece == kEmpty || kind == kNoKind) {
        empty++;
        continue;
      }
      // The run of empty squares is written before the piece that ends it: two empty squares and
      // then a white knight give "2N". A run reaching the end of the rank is written after the
      // loop.
      if (empty) fen += static_cast<char>('0' + empty);
      empty = 0;
      const char letter = "pnbrqk"[kind];
      fen += (piece & 1) == kWhite ? static_cast<char>(letter - 'a' + 'A') : letter;
    }
    if (empty) fen += static_cast<char>('0' + empty);
    if (rank > 1) fen += '/';
  }
  fen += position.sideToMove == kWhite ? " w " : " b ";
  const uint8_t rights = history.castlingRights[history.ply];
  std::string castling;
  if (rights & kWhiteShort) castling += 'K';
  if (rights & kWhiteLong) castling += 'Q';
  if (rights & kBlackShort) castling += 'k';
  if (rights & kBlackLong) castling += 'q';
  fen += castling.empty() ? "-" : castling;
  // The half-move clock is the distance to the last irreversible ply: at ply 7 with that ply at 4
  // it is 3. The move number is 1 + 7 / 2 = 4.
  const int quiet = history.ply - history.lastIrreversiblePly[history.ply];
  fen += " - " + std::to_string(quiet) + " " + std::to_string(1 + history.ply / 2);
  return fen;
}
