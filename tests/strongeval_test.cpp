// The strong mode's evaluation: phase, colour symmetry, the sign of the
// side to move, orderings the terms must keep, and a position left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/board.h"
#include "engine/fen.h"
#include "engine/keys.h"
#include "search/game.h"
#include "search/ttable.h"
#include "strong/eval.h"
#include "support.h"

namespace {

// The position with ranks reversed and colours swapped, the other side to move.
std::string ColourFlipped(const std::string& fen) {
  // Only the first four fields are read, so the move counters are dropped. The two defaults stay
  // in place when the FEN ends after the side to move.
  std::istringstream fields(fen);
  std::string placement, side, castling = "-", enPassant = "-";
  fields >> placement >> side >> castling >> enPassant;
  // Starts with one empty rank so that the first letters have somewhere to go; each slash then
  // opens the next one.
  std::vector<std::string> ranks(1);
  for (char c : placement) {
    if (c == '/') {
      ranks.emplace_back();
      continue;
    }
    // Digits pass through toupper unchanged, so runs of empty squares survive the swap. The casts
    // to unsigned char are needed because the character functions are undefined for negative
    // values.
    ranks.back() += static_cast<char>(isupper(static_cast<unsigned char>(c))
                                          ? tolower(static_cast<unsigned char>(c))
                                          : toupper(static_cast<unsigned char>(c)));
  }
  // The ranks are joined last to first while the files keep their order:
  // "8/5pk1/1P6/8/3K4/8/5P2/8" becomes "8/5p2/8/3k4/8/1p6/5PK1/8". Kings therefore stay on their
  // files, and a king-side right remains a king-side right.
  std::string flipped;
  for (auto rank = ranks.rbegin(); rank != ranks.rend(); ++rank)
    flipped += (flipped.empty() ? "" : "/") + *rank;
  // Swapping case gives each right to the other colour without reordering the letters, so "KQkq"
  // comes out as "kqKQ". When nothing is left, the return below writes "-".
  std::string rights;
  for (char c : castling)
    if (c != '-')
      rights += static_cast<char>(isupper(static_cast<unsigned char>(c))
                                      ? tolower(static_cast<unsigned char>(c))
                                      : toupper(static_cast<unsigned char>(c)));
  // Only the rank digit changes, as the files are not mirrored: e3 becomes e6 and the reverse.
  if (enPassant != "-") enPassant[1] = enPassant[1] == '3' ? '6' : '3';
  return flipped + (side == "w" ? " b " : " w ") + (rights.empty() ? "-" : rights) + " " +
         enPassant;
}

// The same placement with the other side to move and no castling or en passant.
std::string OtherSideToMove(const std::string& fen) {
  // An en-passant square belongs to the side about to move, so it could not be carried over.
  // Castling rights are dropped too, which means a comparison with the original position also
  // requires the score not to depend on those rights.
  std::istringstream fields(fen);
  std::string placement, side;
  fields >> placement >> side;
  return placement + (side == "w" ? " b" : " w") + " - - 0 1";
}

// Fixture that evaluates positions given as FEN. The evaluation functions take no position
// argument: they read the global one that Place last set up, so the order of Place and evaluation
// calls decides what is measured.
class StrongEvalTest : public testing::Test {
 protected:
  void SetUp() override { FixHashSeed(2718); }
  void TearDown() override { ReleaseTranspositionTable(); }

  // Records a failure for a refused FEN but does not end the test; callers use the result to skip
  // the row. A fatal ASSERT could not be used here, since it needs a function returning void.
  static bool Place(const std::string& fen) {
    char error[128];
    const bool placed = SetupFromFen(fen.c_str(), error, sizeof error);
    EXPECT_TRUE(placed) << fen << ": " << error;
    return placed;
  }
  // The 0 for a refused FEN may happen to satisfy a caller's check, but Place has already failed
  // the test by then. The position stays set up afterwards, so further terms can be read from it.
  static int Evaluate(const std::string& fen) { return Place(fen) ? StrongEvaluate() : 0; }
};

// The expected values fit a minor piece counting 1, a rook 2 and a queen 4, with pawns and kings
// at 0. The full set gives 8 + 4*2 + 2*4 = 24, bishop, knight and queen give 1 + 1 + 4 = 6, and
// seven queens would give 28 but are held at 24.
TEST_F(StrongEvalTest, PhaseCountsPiecesAndIsClamped) {
  struct Case {
    const char* fen;
    int phase;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 24},
      {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", 0},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 2},
      {"2b1k3/8/8/8/8/8/8/1N1QK3 w - - 0 1", 6},
      // Promotions beyond the initial material count as the full phase.
      {"k7/8/8/8/8/8/1QQQQQQQ/K7 b - - 0 1", 24},
  };
  for (const Case& c : cases) {
    if (!Place(c.fen)) continue;
    EXPECT_EQ(StrongPhase(), c.phase) << c.fen;
    // The phase is reported by two routes, and callers that taper a term use the one in the terms,
    // so both must agree.
    EXPECT_EQ(StrongEvaluateTerms().phase, c.phase) << c.fen;
  }
}

// Varied positions: openings, middlegames with castled and attacked kings, endgames with
// passers, drawish material and piles of promoted pieces, one beyond the score limit.
const char* const kVariedFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1b2rk1/pp3ppp/2n5/6NQ/3P4/2P5/P4PPP/R4RK1 b - - 0 1",
    "2r3k1/pb3ppp/1p6/3n4/8/1B3N2/PP3PPP/3R2K1 w - - 0 1",
    "8/5pk1/1P6/8/3K4/8/5P2/8 w - - 0 1",
    "8/1R3pk1/6p1/8/P7/6P1/r4PK1/8 b - - 0 1",
    "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1",
    "k7/8/8/8/8/8/1QQQQQQQ/K7 b - - 0 1",
    "k7/8/8/8/8/RRRRRRRR/1QQQQQQQ/K7 b - - 0 1",
    "3r2k1/p4ppp/1p2p3/2qnP3/3N4/P3Q1P1/1P3P1P/3R2K1 b - - 0 1",
};

TEST_F(StrongEvalTest, ColourFlippedPositionScoresTheSame) {
  // Kept for the count at the end: an evaluation returning one constant would pass the score
  // comparison for every position.
  std::vector<int> scores;
  for (const char* fen : kVariedFens) {
    const std::string flipped = ColourFlipped(fen);
    const int score = Evaluate(fen);
    // Must be read before the flipped position is evaluated, because that call replaces the
    // position the terms come from.
    const StrongTerms terms = StrongEvaluateTerms();
    EXPECT_EQ(Evaluate(flipped), score) << fen << " against " << flipped;
    // Each term from white's view changes sign.
    const StrongTerms other = StrongEvaluateTerms();
    // Pointers to members let one loop compare the same term of both positions. The phase is not
    // among them, as it is the same for both colours and has no sign to turn.
    const StrongScore StrongTerms::*parts[] = {&StrongTerms::material, &StrongTerms::pawns,
                                               &StrongTerms::mobility, &StrongTerms::kingSafety,
                                               &StrongTerms::pieces};
    for (auto part : parts) {
      EXPECT_EQ((other.*part).mg, -(terms.*part).mg) << fen;
      EXPECT_EQ((other.*part).eg, -(terms.*part).eg) << fen;
    }
    scores.push_back(score);
  }
  // The table is not one of positions that all score alike.
  EXPECT_NE(std::count(scores.begin(), scores.end(), scores.front()),
            static_cast<long>(scores.size()));
}

// With v the score from one side before the tempo, the two sides to move get v + tempo and -v +
// tempo, so the sum is twice the tempo whatever v is.
TEST_F(StrongEvalTest, SideToMoveTurnsTheSignAndGetsTheTempo) {
  for (const char* fen : kVariedFens) {
    const std::string other = OtherSideToMove(fen);
    char error[128];
    // ParseFen tests the swapped position without setting it up, so an impossible one is skipped
    // without failing the test, as Place would. With seven queens on the second rank, the one on
    // g2 checks the king on a8, so white cannot be the side to move there.
    FenPosition parsed;
    // A side in check cannot be the side not to move.
    if (!ParseFen(other.c_str(), &parsed, error, sizeof error)) continue;
    const int score = Evaluate(fen);
    // Uses the phase of the position just evaluated. It serves for the other one too, since both
    // have the same pieces.
    const int tempo = StrongTaper(strongWeights.tempo, StrongPhase());
    EXPECT_EQ(score + Evaluate(other), 2 * tempo) << fen;
  }
}

TEST_F(StrongEvalTest, ScoresInTheirRange) {
  // The positions given the tempo have all their pieces.
  const int kStrongTempo = StrongTaper(strongWeights.tempo, kStrongFullPhase);
  // Both bounds are inclusive, and equal bounds demand one exact score. Scores are for the side to
  // move: in the rows with piles of queens black is to move and lost, so the lowest value is the
  // negative limit with the tempo added after the cut.
  struct Case {
    const char* fen;
    int least;
    int most;
    const char* why;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", kStrongTempo, kStrongTempo,
       "a symmetric position is only the tempo"},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R b KQkq - 4 4", kStrongTempo,
       kStrongTempo, "a symmetric position is only the tempo"},
      {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 200, 450,
       "an extra knight is clearly ahead"},
      {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", -450, -200,
       "and clearly behind for the side without it"},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 400, 800, "a rook mates"},
      {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", -50, 50, "a lone bishop cannot mate"},
      {"4k2r/8/8/8/8/8/8/1RB1K3 w - - 0 1", 0, 150, "a minor more without pawns is drawish"},
      {"k7/8/8/8/8/8/1QQQQQQQ/K7 b - - 0 1", kStrongTempo - kStrongEvalLimit, -5000,
       "the score stays below the mate range"},
      {"k7/8/8/8/8/RRRRRRRR/1QQQQQQQ/K7 b - - 0 1", kStrongTempo - kStrongEvalLimit,
       kStrongTempo - kStrongEvalLimit, "more material than the limit is cut at the limit"},
  };
  for (const Case& c : cases) {
    const int score = Evaluate(c.fen);
    EXPECT_GE(score, c.least) << c.why << ": " << c.fen;
    EXPECT_LE(score, c.most) << c.why << ": " << c.fen;
  }
}

TEST_F(StrongEvalTest, BetterPositionsScoreHigher) {
  // Which number is compared: the whole score, or one term mixed by the phase.
  enum Part { kTotal, kPawns, kMobility, kKingSafety, kPieces };
  // White is to move in every row, so the total, which is from the side to move, and the single
  // terms, which are from white's view, both grow when white does better. A single term is chosen
  // where other differences would decide the total, as when the worse position also has an extra
  // black pawn.
  struct Case {
    const char* better;
    const char* worse;
    Part part;
    const char* why;
  } cases[] = {
      {"4k3/8/1P6/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/1P6/8/4K3 w - - 0 1", kTotal,
       "a passed pawn on the sixth beats one on the third"},
      {"4k3/8/8/1P6/8/8/8/4K3 w - - 0 1", "4k3/1p6/8/1P6/8/8/8/4K3 w - - 0 1", kPawns,
       "a passed pawn beats a blocked one"},
      {"4k3/8/n7/1P6/8/8/8/4K3 w - - 0 1", "4k3/8/1n6/1P6/8/8/8/4K3 w - - 0 1", kPawns,
       "a passer with a free path beats one with a piece in front"},
      {"8/8/8/1P6/8/8/8/K6k w - - 0 1", "8/2k5/8/1P6/8/8/8/K7 w - - 0 1", kPawns,
       "a passer far from the enemy king beats one it catches"},
      {"4k3/pp6/8/8/8/8/PP6/4K3 w - - 0 1", "4k3/pp6/8/8/8/1P6/1P6/4K3 w - - 0 1", kPawns,
       "connected pawns beat doubled isolated ones"},
      {"r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 1",
       "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1PPPP/2NP1N2/PPP5/R1BQ1RK1 w - - 0 1", kKingSafety,
       "a king behind its pawn shield beats one whose shield has run forward"},
      {"r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 1",
       "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1NP1/PPP2P1P/R1BQ1RK1 w - - 0 1", kKingSafety,
       "a shield pawn one step forward is worth less than at home"},
      {"6k1/5ppp/n7/q7/8/8/5PPP/6K1 w - - 0 1", "6k1/5ppp/8/8/7q/4n3/5PPP/6K1 w - - 0 1",
       kKingSafety, "enemy queen and knight at the king's squares are a danger"},
      {"4k3/p7/8/8/8/8/8/R3K3 w - - 0 1", "4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", kPieces,
       "a rook on a half-open file beats one behind its own pawn"},
      {"4k3/8/8/8/8/8/8/2BBK3 w - - 0 1", "4k3/8/8/8/8/8/8/2BNK3 w - - 0 1", kPieces,
       "the bishop pair earns a bonus"},
      {"4k3/8/8/8/3B4/8/1P6/4K3 w - - 0 1", "4k3/8/8/8/8/8/1P6/B3K3 w - - 0 1", kMobility,
       "a free bishop beats one shut in by its own pawn"},
      {"4k3/pp6/8/8/3N4/8/PP6/4K3 w - - 0 1", "4k3/pp6/8/8/N7/8/PP6/4K3 w - - 0 1", kTotal,
       "a central knight beats one on the rim"},
      {"4k3/p7/8/8/3K4/8/P7/8 w - - 0 1", "4k3/p7/8/8/8/8/P7/7K w - - 0 1", kTotal,
       "in the endgame the king belongs in the centre"},
      {"r1bq1r2/ppppkppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 1",
       "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 1", kTotal,
       "with queens on, an enemy king left in the centre is good for us"},
  };
  // Reads whichever position is set up at the moment of the call, so it has to run between the two
  // Place calls below.
  const auto score = [](Part part) {
    if (part == kTotal) return StrongEvaluate();
    const StrongTerms terms = StrongEvaluateTerms();
    const StrongScore chosen = part == kPawns        ? terms.pawns
                               : part == kMobility   ? terms.mobility
                               : part == kKingSafety ? terms.kingSafety
                                                     : terms.pieces;
    // Mixes the middlegame and endgame halves into one number by the position's own phase, so the
    // two sides of a comparison may be tapered differently.
    return StrongTaper(chosen, terms.phase);
  };
  for (const Case& c : cases) {
    if (!Place(c.better)) continue;
    // Saved now because the next Place overwrites the position.
    const int better = score(c.part);
    if (!Place(c.worse)) continue;
    EXPECT_GT(better, score(c.part)) << c.why << ": " << c.better << " against " << c.worse;
  }
}

// The terms whose worth the tuner sets (a doubled pawn, an open file, a passer's rank)
// are judged by the data, not by their sign here; what must hold is that each counts
// where it applies, once, for the right side.
TEST_F(StrongEvalTest, TermsCountWhereTheyApply) {
  // A row names a weight and how often it should apply, not a score, so retuning the weights
  // leaves the expected counts valid.
  struct Case {
    const char* fen;
    const StrongScore* weight;
    // White pawns on b2 and b3 count as one doubled pawn, not two, and black's pair on b6 and b7
    // gives -1. Passed pawns are indexed by rank less one, so a pawn on b6 is found at index 5 and
    // one on b3 at index 2.
    int count;  // white's count less black's
    const char* why;
  } cases[] = {
      {"4k3/8/8/8/8/8/P7/3RK3 w - - 0 1", &strongWeights.rookOpenFile, 1, "a rook on an open file"},
      {"4k3/8/8/8/8/8/P7/3RK3 w - - 0 1", &strongWeights.rookHalfOpenFile, 0,
       "an open file is not also half-open"},
      {"4k3/p7/8/8/8/8/7P/R3K3 w - - 0 1", &strongWeights.rookHalfOpenFile, 1,
       "a rook on a file with only an enemy pawn"},
      {"4k3/p7/8/8/8/8/7P/R3K3 w - - 0 1", &strongWeights.rookOpenFile, 0,
       "a half-open file is not open"},
      {"4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", &strongWeights.rookHalfOpenFile, 0,
       "a rook behind its own pawn"},
      {"4k3/ppp5/8/8/8/1P6/PP6/4K3 w - - 0 1", &strongWeights.doubledPawn, 1,
       "a pawn behind another of its own"},
      {"4k3/ppp5/8/8/8/8/PPP5/4K3 w - - 0 1", &strongWeights.doubledPawn, 0,
       "pawns side by side"},
      {"4k3/1p6/1p6/8/8/8/PPP5/4K3 w - - 0 1", &strongWeights.doubledPawn, -1,
       "black's doubled pawn counts against black"},
      {"k7/1b6/1P6/8/4K3/8/8/8 w - - 0 1", &strongWeights.passedPawn[5], 1,
       "a passer on the sixth, blocked or not"},
      {"k7/1b6/8/8/4K3/1P6/8/8 w - - 0 1", &strongWeights.passedPawn[2], 1,
       "a passer on the third"},
      {"k7/1b6/8/8/4K3/1P6/8/8 w - - 0 1", &strongWeights.passedPawn[5], 0,
       "only its own rank"},
  };
  for (const Case& c : cases) {
    // Unlike the loops that skip a row, this ends the test at the first refused position.
    ASSERT_TRUE(Place(c.fen)) << c.fen;
    StrongTrace trace;
    StrongEvaluateTraced(&trace);
    EXPECT_EQ(trace.coefficient[StrongWeightIndex(*c.weight)], c.count) << c.why << ": " << c.fen;
  }
}

TEST_F(StrongEvalTest, LeavesThePositionAsItWas) {
  for (const char* fen : kVariedFens) {
    if (!Place(fen)) continue;
    const Snapshot before = TakeSnapshot();
    // Static, so one copy is reused for each position and kept off the stack.
    static Position board;
    // Copied as raw bytes, since the memcmp below also compares any padding, which a plain
    // assignment need not preserve.
    memcpy(&board, &position, sizeof board);
    const int first = StrongEvaluate();
    StrongEvaluateTerms();
    StrongPhase();
    EXPECT_TRUE(SameSnapshot(before, TakeSnapshot())) << fen;
    EXPECT_EQ(memcmp(&board, &position, sizeof board), 0) << fen;
    // Evaluating again after the other calls shows that none of them left anything behind that
    // changes the score.
    EXPECT_EQ(StrongEvaluate(), first) << fen;
  }
}

}  // namespace
