// The strong search's move picker: over the perft reference positions and positions
// reached from them by random moves, it hands out every legal move once, in the order
// its ranks promise, and never a remembered move that the position does not allow.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/board.h"
#include "engine/keys.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "search/game.h"
#include "strong/ordering.h"
#include "strong/picker.h"
#include "strong/state.h"
#include "strong/table.h"
#include "support.h"

namespace {

void Place(const char* fen) {
  char error[128];
  ASSERT_TRUE(SetupFromFen(fen, error, sizeof error)) << fen << ": " << error;
}

std::string Text(const Move& m) {
  std::string text = {FileLetter(m.from), static_cast<char>('0' + RankOf(m.from)), FileLetter(m.to),
                      static_cast<char>('0' + RankOf(m.to))};
  if (m.promotion) text += "?pnbrqk"[__builtin_ctz(m.promotion & kKindBits)];
  return text + "/" + std::to_string(m.flags);
}

bool Contains(const std::vector<Move>& moves, const Move& m) {
  for (const Move& other : moves)
    if (SameMove(other, m)) return true;
  return false;
}

StrongEntry EntryOf(const Move& m) {
  StrongEntry entry{};
  entry.from = m.from;
  entry.to = m.to;
  entry.promotion = m.promotion;
  entry.flags = m.flags;
  entry.bound = kLower;
  return entry;
}

// Where a move belongs in the order the search wants: the table move, winning or even
// captures and promotions, the two killers, the counter-move, other quiet moves, captures
// that lose material.
enum Group { kTable, kGoodCapture, kFirstKiller, kSecondKiller, kCounter, kQuiet, kBadCapture };
Group GroupOf(const Move& m, const StrongEntry* entry, int ply) {
  if (entry != nullptr && SameEntryMove(*entry, m)) return kTable;
  if (m.flags & kCapture) return StaticExchange(m) < 0 ? kBadCapture : kGoodCapture;
  if (m.flags & kPromotion) return kGoodCapture;
  if (SameMove(m, strong.killers[ply][0])) return kFirstKiller;
  if (SameMove(m, strong.killers[ply][1])) return kSecondKiller;
  if (SameMove(m, CounterMove())) return kCounter;
  return kQuiet;
}

// Drains a picker for the current position as the search does: each move made, the
// position after it looked at (which overwrites the check and pin state) and taken back;
// out of check, the quiet moves are skipped after `skipAfter` moves (never when it is
// negative); `excluded` is left out, as in a singular test. Checks what came against the
// legal moves: each once but the quiet moves skipped and the excluded move, which never
// comes, no quiet move after the skip, the groups in order, the ranks never rising, a
// negative rank for exactly the losing captures among the captures and promotions, the
// killers and counter-move ranked for a smaller reduction and the other quiet moves by
// their history. Returns what went wrong, or "".
std::string CheckPicker(const StrongEntry* entry, int ply, int skipAfter,
                        const Move& excluded = Move{}) {
  const std::vector<Move> legal = LegalMoves();
  const bool inCheck = checks.checkCount != 0;
  auto isQuiet = [](const Move& m) { return !(m.flags & (kCapture | kPromotion)); };
  std::vector<Move> taken;
  std::vector<int> ranks;
  size_t skippedFrom = legal.size() + 1;
  {
    MovePicker picker(entry, ply, excluded);
    Move move;
    int rank;
    while (taken.size() <= legal.size() && picker.Next(&move, &rank)) {
      taken.push_back(move);
      ranks.push_back(rank);
      MakeMove(move, MoveTextForm{kBlack, false});
      LegalMoves();
      UnmakeMove();
      if (static_cast<int>(taken.size()) == skipAfter && !inCheck) {
        picker.SkipQuiets();
        skippedFrom = taken.size();
      }
    }
    if (picker.handedOut != static_cast<int>(taken.size())) return "the count handed out";
  }
  for (const Move& m : taken) {
    if (!Contains(legal, m)) return "gave " + Text(m) + ", not a legal move";
    if (SameMove(m, excluded)) return "gave the excluded move " + Text(m);
  }
  for (size_t i = 0; i < taken.size(); i++)
    for (size_t j = 0; j < i; j++)
      if (SameMove(taken[i], taken[j])) return "gave " + Text(taken[i]) + " twice";
  for (const Move& m : legal)
    if (!Contains(taken, m) && !(skippedFrom <= legal.size() && isQuiet(m)) &&
        !SameMove(m, excluded))
      return "left out " + Text(m);
  for (size_t i = skippedFrom; i < taken.size(); i++)
    if (isQuiet(taken[i])) return "gave the quiet move " + Text(taken[i]) + " after the skip";
  Group last = kTable;
  for (size_t i = 0; i < taken.size(); i++) {
    const Move& m = taken[i];
    const Group group = GroupOf(m, entry, ply);
    if (group < last) return Text(m) + " came after a move of a later group";
    last = group;
    if (i > 0 && ranks[i] > ranks[i - 1]) return Text(m) + " ranked above the move before";
    // The search tells a losing capture by its negative rank.
    if ((m.flags & (kCapture | kPromotion)) && (ranks[i] < 0) != (group == kBadCapture))
      return Text(m) + ": the sign of its rank";
    if (group == kTable && ranks[i] != kTableMoveRank) return "the table move's rank";
    // The search reduces the killers and the counter-move less by their rank's band.
    const bool killerBand = ranks[i] >= kCounterMoveRank && ranks[i] < kGoodCaptureRank;
    if ((group >= kFirstKiller && group <= kCounter) != killerBand)
      return Text(m) + ": a killer or counter-move rank";
    if (group == kQuiet && ranks[i] != QuietHistory(m, ply)) return Text(m) + ": not its history";
  }
  return "";
}

std::vector<std::string> ReferenceFens() {
  std::vector<std::string> fens;
  std::ifstream in(std::string(TORVANE_TEST_DATA) + "/reference.epd");
  std::string line;
  while (std::getline(in, line)) {
    const size_t semicolon = line.find(';');
    if (semicolon != std::string::npos)
      fens.push_back(line.substr(0, line.find_last_not_of(' ', semicolon - 1) + 1));
  }
  return fens;
}

class StrongPickerTest : public testing::Test {
 protected:
  void SetUp() override {
    FixHashSeed(97531);
    ClearOrderingState();
  }
  void TearDown() override { ClearOrderingState(); }

  static void ClearOrderingState() {
    for (auto& pair : strong.killers) pair[0] = pair[1] = Move{};
    for (auto& bySide : strong.historyScore)
      for (auto& byFrom : bySide)
        for (int32_t& value : byFrom) value = 0;
    for (auto& byKey : strong.continuationHistory)
      for (int16_t& value : byKey) value = 0;
    for (auto& byFrom : strong.counterMoves)
      for (Move& move : byFrom) move = Move{};
    for (int& key : strong.continuationKey) key = 0;
  }
};

}  // namespace

// Positions of every kind (in check, en passant, castling, promotions, pins) reached from
// the reference file with random moves, each with a table move, killers and a counter-move
// that are sometimes moves of this position and sometimes of others, and with histories
// of a few values only, so that many quiet moves tie.
TEST_F(StrongPickerTest, EveryLegalMoveOnceInOrderOverManyPositions) {
  const std::vector<std::string> fens = ReferenceFens();
  ASSERT_EQ(fens.size(), 152u);
  std::mt19937 random(2024);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (auto& bySide : strong.historyScore)
    for (auto& byFrom : bySide)
      for (int32_t& value : byFrom) value = 1000 * (below(5) - 2);
  for (auto& byKey : strong.continuationHistory)
    for (int16_t& value : byKey) value = static_cast<int16_t>(1000 * (below(3) - 1));

  // Moves of earlier positions, to remember in positions where they may be illegal.
  std::vector<Move> elsewhere = {Move{}};
  struct Seen {
    int positions, inCheck, legalTableMoves, otherTableMoves, legalKillers, otherKillers;
    int castlings, enPassants, promotions, losingCaptures;
  } seen{};
  for (const std::string& fen : fens) {
    for (int walk = 0; walk < 4; walk++) {
      Place(fen.c_str());
      for (int step = 0; step < 8; step++) {
        const std::vector<Move> legal = LegalMoves();
        if (legal.empty()) break;
        const int ply = 2 + below(kMaxSearchPly - 2);
        strong.continuationKey[ply - 1] = below(kContinuationKeys);
        strong.continuationKey[ply - 2] = below(kContinuationKeys);
        auto pick = [&]() {
          return below(2) ? legal[below(static_cast<int>(legal.size()))]
                          : elsewhere[below(static_cast<int>(elsewhere.size()))];
        };
        // Killers and counter-moves are quiet moves; a table move may be any move.
        auto pickQuiet = [&]() {
          for (int tries = 0; tries < 8; tries++) {
            const Move m = pick();
            if (!(m.flags & (kCapture | kPromotion))) return m;
          }
          return Move{};
        };
        strong.killers[ply][0] = pickQuiet();
        strong.killers[ply][1] = pickQuiet();
        if (history.ply > 0) {
          const Move& lastMove = history.historyMove[history.ply - 1];
          strong.counterMoves[lastMove.from][lastMove.to] = pickQuiet();
        }
        for (int k = 0; k < 2; k++)
          (Contains(legal, strong.killers[ply][k]) ? seen.legalKillers : seen.otherKillers)++;

        const StrongEntry stored = EntryOf(pick());
        bool storedIsLegal = false;
        for (const Move& m : legal) storedIsLegal |= SameEntryMove(stored, m);
        (storedIsLegal ? seen.legalTableMoves : seen.otherTableMoves)++;
        const StrongEntry noMove = EntryOf(Move{});
        const StrongEntry* entries[] = {&stored, &noMove, nullptr};
        for (const StrongEntry* entry : entries) {
          const std::string failure = CheckPicker(entry, ply, -1);
          ASSERT_EQ(failure, "") << "in " << fen << " after " << step << " random moves";
        }
        // The search skips the quiet moves after some moves of any kind.
        const int skipAfter = 1 + below(static_cast<int>(legal.size()));
        ASSERT_EQ(CheckPicker(&stored, ply, skipAfter), "")
            << "skipped after " << skipAfter << " in " << fen << " after " << step << " moves";

        seen.positions++;
        AnalyseChecks();
        if (checks.checkCount != 0) seen.inCheck++;
        for (const Move& m : legal) {
          if (m.flags & (kShortCastling | kLongCastling)) seen.castlings++;
          if (m.flags & kEnPassant) seen.enPassants++;
          if (m.flags & kPromotion) seen.promotions++;
          if ((m.flags & kCapture) && StaticExchange(m) < 0) seen.losingCaptures++;
          if (below(8) == 0) elsewhere.push_back(m);
        }
        // Double pushes and captures first, half of the time: en passant and exchanges
        // come up more often then.
        Move next = legal[below(static_cast<int>(legal.size()))];
        if (below(2))
          for (const Move& m : legal)
            if ((m.flags & (kDoublePush | kCapture)) && below(3) == 0) next = m;
        MakeMove(next, MoveTextForm{kBlack, false});
      }
    }
  }
  // The walk met every kind of case many times.
  EXPECT_GT(seen.positions, 4000);
  EXPECT_GT(seen.inCheck, 150);
  EXPECT_GT(seen.legalTableMoves, 1000);
  EXPECT_GT(seen.otherTableMoves, 1000);
  EXPECT_GT(seen.legalKillers, 1000);
  EXPECT_GT(seen.otherKillers, 1000);
  EXPECT_GT(seen.castlings, 200);
  EXPECT_GT(seen.enPassants, 10);
  EXPECT_GT(seen.promotions, 500);
  EXPECT_GT(seen.losingCaptures, 200);
}

// A node searched without one of its moves (a singular test) never gets that move, from
// whichever stage would have handed it out: the table move, a capture, a killer, the
// counter-move, a quiet move. The move left out need not be the entry's: another thread
// may have stored over the entry since.
TEST_F(StrongPickerTest, NeverHandsOutTheExcludedMove) {
  const std::vector<std::string> fens = ReferenceFens();
  ASSERT_FALSE(fens.empty());
  std::mt19937 random(4048);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // How often the move left out was of each group, and how often the side was in check.
  int byGroup[kBadCapture + 1] = {};
  int inCheck = 0;
  for (const std::string& fen : fens) {
    for (int walk = 0; walk < 2; walk++) {
      Place(fen.c_str());
      for (int step = 0; step < 8; step++) {
        const std::vector<Move> legal = LegalMoves();
        if (legal.empty()) break;
        auto any = [&]() { return legal[below(static_cast<int>(legal.size()))]; };
        std::vector<Move> quiets;
        for (const Move& m : legal)
          if (!(m.flags & (kCapture | kPromotion))) quiets.push_back(m);
        auto anyQuiet = [&]() {
          return quiets.empty() ? Move{} : quiets[below(static_cast<int>(quiets.size()))];
        };
        const int ply = 2 + below(kMaxSearchPly - 2);
        strong.killers[ply][0] = anyQuiet();
        strong.killers[ply][1] = anyQuiet();
        if (history.ply > 0) {
          const Move& lastMove = history.historyMove[history.ply - 1];
          strong.counterMoves[lastMove.from][lastMove.to] = anyQuiet();
        }
        const StrongEntry entry = EntryOf(any());
        // Any move, or one of the moves each stage would hand out, if the position has it.
        std::vector<Move> choices = {any()};
        std::vector<Move> captures[2];  // those that win or keep material, those that lose
        for (const Move& m : legal) {
          if (SameEntryMove(entry, m)) choices.push_back(m);
          if (m.flags & kCapture) captures[StaticExchange(m) < 0].push_back(m);
        }
        for (const std::vector<Move>& kind : captures)
          if (!kind.empty()) choices.push_back(kind[below(static_cast<int>(kind.size()))]);
        for (const Move& m : {strong.killers[ply][0], strong.killers[ply][1], CounterMove()})
          if (Contains(legal, m)) choices.push_back(m);
        Move excluded = choices[below(static_cast<int>(choices.size()))];
        // Losing captures are rare in these positions: one met is left out half of the time.
        if (!captures[1].empty() && below(2) == 0)
          excluded = captures[1][below(static_cast<int>(captures[1].size()))];

        AnalyseChecks();
        inCheck += checks.checkCount != 0;
        byGroup[GroupOf(excluded, &entry, ply)]++;
        ASSERT_EQ(CheckPicker(&entry, ply, -1, excluded), "")
            << "without " << Text(excluded) << " in " << fen << " after " << step << " moves";
        ASSERT_EQ(CheckPicker(nullptr, ply, -1, excluded), "")
            << "without " << Text(excluded) << ", no entry, in " << fen << " after " << step;
        MakeMove(any(), MoveTextForm{kBlack, false});
      }
    }
  }
  for (int group = kTable; group <= kBadCapture; group++)
    EXPECT_GT(byGroup[group], 20) << "group " << group;
  EXPECT_GT(inCheck, 20);
}

// A table entry or killer of another position with the same key names a move that this
// position does not allow: the picker leaves it out and hands out the legal moves alone.
TEST_F(StrongPickerTest, RemembersNoMoveThePositionDoesNotAllow) {
  struct Case {
    const char* name;
    const char* fen;
    Move stored;
  };
  auto move = [](const char* from, const char* to, Piece captured, Piece promotion, uint8_t flags) {
    return Move{Sq(from), Sq(to), captured, promotion, flags};
  };
  const Case cases[] = {
      {"a pinned knight leaves its line", "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1",
       move("e2", "c3", 0, 0, 0)},
      {"the king steps into a rook's file", "3rk3/8/8/8/8/8/8/4K3 w - - 0 1",
       move("e1", "d2", 0, 0, 0)},
      {"the king steps back along the line of the rook that checks it",
       "4k3/8/8/8/4r3/8/4K3/8 w - - 0 1", move("e2", "e1", 0, 0, 0)},
      {"a move that leaves the check standing", "4k3/4r3/8/8/8/8/3N4/4K3 w - - 0 1",
       move("d2", "f3", 0, 0, 0)},
      {"castling without the right", "4k3/8/8/8/8/8/8/4K2R w - - 0 1",
       move("e1", "g1", 0, 0, kShortCastling)},
      {"castling through an attacked square", "4kr2/8/8/8/8/8/8/4K2R w K - 0 1",
       move("e1", "g1", 0, 0, kShortCastling)},
      {"castling out of check", "4k3/4r3/8/8/8/8/8/R3K3 w Q - 0 1",
       move("e1", "c1", 0, 0, kLongCastling)},
      {"en passant without the square", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1",
       move("e5", "d6", kPawn | kBlack, 0, kEnPassant | kCapture)},
      {"en passant that bares the king on its rank", "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1",
       move("e5", "d6", kPawn | kBlack, 0, kEnPassant | kCapture)},
      {"a double push through a piece", "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1",
       move("e2", "e4", 0, 0, kDoublePush)},
      {"a rook through a piece", "4k3/8/8/8/R7/8/8/R3K3 w - - 0 1", move("a1", "a8", 0, 0, 0)},
      {"a move of the other side's piece", "4k3/4p3/8/8/8/8/8/4K3 w - - 0 1",
       move("e7", "e5", 0, 0, kDoublePush)},
      {"a move from an empty square", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", move("d4", "d5", 0, 0, 0)},
      {"a capture of an own piece", "4k3/8/8/8/8/8/3P4/4K3 w - - 0 1",
       move("e1", "d2", kPawn | kWhite, 0, kCapture)},
      {"a promotion to the other side's queen", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1",
       move("a7", "a8", 0, kQueen | kBlack, kPromotion)},
      {"a pawn's step as a promotion short of the last rank", "4k3/8/P7/8/8/8/8/4K3 w - - 0 1",
       move("a6", "a7", 0, kQueen | kWhite, kPromotion)},
      {"a knight's jump with a bishop on its square", "4k3/8/8/8/8/8/8/1B2K3 w - - 0 1",
       move("b1", "c3", 0, 0, 0)},
      {"a king's step of two squares that is no castling", "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
       move("e1", "g1", 0, 0, 0)},
      {"a quiet move onto a piece", "4k3/8/8/8/8/8/4p3/4K1N1 w - - 0 1", move("g1", "e2", 0, 0, 0)},
      {"a block of one of two checks", "k3r3/8/8/8/7R/3n4/8/4K3 w - - 0 1",
       move("h4", "e4", 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place(c.fen);
    const std::vector<Move> legal = LegalMoves();
    ASSERT_FALSE(Contains(legal, c.stored)) << Text(c.stored);
    const int ply = 3;
    strong.killers[ply][0] = c.stored;
    strong.killers[ply][1] = c.stored;
    const StrongEntry entry = EntryOf(c.stored);
    EXPECT_EQ(CheckPicker(&entry, ply, -1), "");
  }
}
