// torvane-openings: makes a suite of balanced starting positions for engine matches. From
// the initial position it plays 6 to 8 plies, each chosen at random among the moves whose
// shallow strong-search score is within a margin of the best one; then it keeps the
// position when it is new, quiet (no check, no capture that wins material) and a deeper
// strong search scores it within the balance. Writes one FEN a line after `#` lines that
// give the seed and the command that makes the same file again.
// Usage: torvane-openings [--seed S] [--count N] [--depth D] [--choice-depth D]
//                         [--margin CP] [--balance CP]
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "config/settings.h"
#include "engine/board.h"
#include "engine/keys.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "search/game.h"
#include "search/search.h"
#include "search/ttable.h"
#include "strong/ordering.h"
#include "strong/root.h"
#include "strong/table.h"

namespace {

constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr uint32_t kKeySeed = 20261217;
// The strong table: 2^19 entries (8 MB), fresh for every line played.
constexpr int kTableBits = 18;
constexpr int kFewestPlies = 6;
constexpr int kMostPlies = 8;

struct Options {
  uint64_t seed = 1;
  int count = 1000;
  int depth = 12;       // the search that judges the balance of a position kept
  int choiceDepth = 3;  // the searches that score the moves to choose from
  int margin = 30;      // centipawns below the best move that a move may still score
  int balance = 50;     // the largest score, either way, of a position kept
};

// splitmix64: a small generator whose sequence is the same on every system and compiler.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
};

bool InCheck() {
  const int side = position.sideToMove;
  return IsSquareAttacked(position.kingSquare[side], 1 - side);
}

// The strong search of the current position to `depth`, silent and without a clock: its
// score from the side to move's view.
int SearchScore(int depth) {
  limits = SearchLimits{INT32_MAX, INT32_MAX, static_cast<int8_t>(depth), nullptr};
  searchOptions = SearchOptions{false, false, false, false, false, true};
  Move best{};
  int16_t score = 0;
  StrongSearchRoot(&best, &score);
  return score;
}

char FenLetter(Piece piece) {
  constexpr const char* kLetters = "pnbrqk";
  int kind = 0;
  while (kind < 6 && !(piece & (2 << kind))) kind++;
  const char letter = kLetters[kind];
  return (piece & 1) == kWhite ? static_cast<char>(letter - 'a' + 'A') : letter;
}

// The FEN of the current position without its two counters: the placement, the side to
// move, the castling rights whose king and rook stand at home, and the en-passant square
// only when a capture there is legal (so that equal positions give equal texts).
std::string FenWithoutCounters() {
  std::string fen;
  for (int rank = 8; rank >= 1; rank--) {
    int empty = 0;
    for (int file = 1; file <= 8; file++) {
      const Piece piece = position.board[MakeSquare(file, rank)];
      if (piece == kEmpty) {
        empty++;
        continue;
      }
      if (empty > 0) fen += static_cast<char>('0' + empty);
      empty = 0;
      fen += FenLetter(piece);
    }
    if (empty > 0) fen += static_cast<char>('0' + empty);
    if (rank > 1) fen += '/';
  }
  fen += position.sideToMove == kWhite ? " w " : " b ";
  const uint8_t rights = history.castlingRights[history.ply];
  struct Wing {
    uint8_t right;
    Square king;
    Square rook;
    Piece rookPiece;
    char letter;
  };
  const Wing wings[] = {{kWhiteShort, kE1, kH1, kRook | kWhite, 'K'},
                        {kWhiteLong, kE1, kA1, kRook | kWhite, 'Q'},
                        {kBlackShort, kE8, kH8, kRook | kBlack, 'k'},
                        {kBlackLong, kE8, kA8, kRook | kBlack, 'q'}};
  std::string castling;
  for (const Wing& wing : wings) {
    const Piece king = static_cast<Piece>(kKing | (wing.rookPiece & 1));
    if ((rights & wing.right) && position.board[wing.king] == king &&
        position.board[wing.rook] == wing.rookPiece)
      castling += wing.letter;
  }
  fen += castling.empty() ? "-" : castling;
  std::string enPassant = "-";
  for (const Move& move : LegalMoves())
    if (move.flags & kEnPassant) {
      enPassant = {FileLetter(move.to), static_cast<char>('0' + RankOf(move.to))};
      break;
    }
  return fen + " " + enPassant;
}

// Quiet enough to start a game from: not in check, and no capture that wins material.
bool Quiet() {
  if (InCheck()) return false;
  for (const Move& move : LegalMoves())
    if ((move.flags & kCapture) && StaticExchange(move) > 0) return false;
  return true;
}

// Plays the random plies of line `index`; false when the line ended in mate or stalemate.
// Counts the plies since the last capture or pawn move in `quietPlies`.
bool PlayLine(const Options& options, uint64_t index, int* plies, int* quietPlies) {
  // Each line draws from its own sequence, so that a line does not depend on the ones
  // before it and a shorter run gives the first lines of a longer one.
  Random random{options.seed * 0x2545F4914F6CDD1DULL + index};
  random.Next();
  char error[128];
  if (!SetupFromFen(kStartFen, error, sizeof error)) return false;
  ResetStrongSearch();
  ResetSearchRun();
  *plies = kFewestPlies + random.Below(kMostPlies - kFewestPlies + 1);
  *quietPlies = 0;
  for (int ply = 0; ply < *plies; ply++) {
    const std::vector<Move> moves = LegalMoves();
    std::vector<int> scores(moves.size());
    int best = -kInfinity;
    for (size_t i = 0; i < moves.size(); i++) {
      MakeMove(moves[i], MoveTextForm{position.sideToMove, false});
      // A move that ends the game is no opening move.
      scores[i] = LegalMoves().empty() ? -kInfinity : -SearchScore(options.choiceDepth);
      UnmakeMove();
      if (scores[i] > best) best = scores[i];
    }
    if (best == -kInfinity) return false;
    std::vector<Move> sensible;
    for (size_t i = 0; i < moves.size(); i++)
      if (scores[i] != -kInfinity && scores[i] >= best - options.margin)
        sensible.push_back(moves[i]);
    const Move chosen =
        sensible[static_cast<size_t>(random.Below(static_cast<int>(sensible.size())))];
    const bool irreversible =
        (chosen.flags & kCapture) || (position.board[chosen.from] & kKindBits) == kPawn;
    *quietPlies = irreversible ? 0 : *quietPlies + 1;
    MakeMove(chosen, MoveTextForm{position.sideToMove, false});
  }
  return !LegalMoves().empty();
}

bool ReadNumber(const char* text, long long low, long long high, long long* value) {
  char* end = nullptr;
  const long long number = strtoll(text, &end, 10);
  if (end == text || *end != '\0' || number < low || number > high) return false;
  *value = number;
  return true;
}

bool ReadOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; i++) {
    const char* name = argv[i];
    if (i + 1 >= argc) return false;
    const char* text = argv[++i];
    long long value = 0;
    if (strcmp(name, "--seed") == 0 && ReadNumber(text, 0, INT64_MAX, &value))
      options->seed = static_cast<uint64_t>(value);
    else if (strcmp(name, "--count") == 0 && ReadNumber(text, 1, 1000000, &value))
      options->count = static_cast<int>(value);
    else if (strcmp(name, "--depth") == 0 && ReadNumber(text, 1, kMaxDepthLimit, &value))
      options->depth = static_cast<int>(value);
    else if (strcmp(name, "--choice-depth") == 0 && ReadNumber(text, 1, kMaxDepthLimit, &value))
      options->choiceDepth = static_cast<int>(value);
    else if (strcmp(name, "--margin") == 0 && ReadNumber(text, 0, 1000, &value))
      options->margin = static_cast<int>(value);
    else if (strcmp(name, "--balance") == 0 && ReadNumber(text, 0, 1000, &value))
      options->balance = static_cast<int>(value);
    else
      return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ReadOptions(argc, argv, &options)) {
    fprintf(stderr,
            "usage: torvane-openings [--seed S] [--count N] [--depth D] [--choice-depth D] "
            "[--margin CP] [--balance CP]\n");
    return 2;
  }
  FixHashSeed(kKeySeed);
  settings.hashBits = kTableBits;

  printf(
      "# Torvane openings: %d positions after %d to %d random plies among the moves a "
      "depth-%d strong search scores within %d cp of the best; each new, quiet, and "
      "within %d cp at depth %d.\n",
      options.count, kFewestPlies, kMostPlies, options.choiceDepth, options.margin, options.balance,
      options.depth);
  printf("# seed %" PRIu64 "\n", options.seed);
  printf("# made by: torvane-openings --seed %" PRIu64
         " --count %d --depth %d --choice-depth %d --margin %d --balance %d\n",
         options.seed, options.count, options.depth, options.choiceDepth, options.margin,
         options.balance);

  std::set<std::string> seen;
  int kept = 0;
  uint64_t lines = 0;
  for (uint64_t index = 0; kept < options.count; index++) {
    lines++;
    int plies = 0, quietPlies = 0;
    if (!PlayLine(options, index, &plies, &quietPlies)) continue;
    const std::string fen = FenWithoutCounters();
    if (!seen.insert(fen).second || !Quiet()) continue;
    const int score = SearchScore(options.depth);
    if (score > options.balance || score < -options.balance) continue;
    printf("%s %d %d\n", fen.c_str(), quietPlies, 1 + plies / 2);
    fflush(stdout);
    kept++;
    if (kept % 50 == 0)
      fprintf(stderr, "torvane-openings: %d positions from %" PRIu64 " lines\n", kept, lines);
  }
  ReleaseStrongTable();
  ReleaseTranspositionTable();
  fprintf(stderr, "torvane-openings: %d positions from %" PRIu64 " lines\n", kept, lines);
  return 0;
}
