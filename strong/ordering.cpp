// Move ordering of the strong search.
#include "strong/ordering.h"

#include <algorithm>
#include <cstdlib>

#include "engine/attacks.h"
#include "strong/state.h"

namespace {

// Exchange values by kind, pawn .. king.
constexpr int kExchangeValue[7] = {100, 320, 330, 500, 950, 20000, 0};

// Both sides' pieces that attack `square` among `occupied`.
uint64_t AttackersOf(Square square, uint64_t occupied) {
  uint64_t attackers = 0;
  for (int colour = kBlack; colour <= kWhite; colour++) {
    const Square* pawnFrom = geometry.pawnCaptureTargets[1 - colour][square];
    for (int k = 0; k < 2; k++)
      if (pawnFrom[k] != 0)
        attackers |= SquareBit(pawnFrom[k]) & position.pieceBits[kPawn | colour];
  }
  attackers |=
      masks.knightMasks[square] & (position.pieceBits[kKnight] | position.pieceBits[kKnight | 1]);
  attackers |=
      masks.kingMasks[square] & (position.pieceBits[kKing] | position.pieceBits[kKing | 1]);
  const uint64_t diagonal = DiagonalSliders(kBlack) | DiagonalSliders(kWhite);
  const uint64_t orthogonal = OrthogonalSliders(kBlack) | OrthogonalSliders(kWhite);
  for (int ray = 0; ray < 8; ray++) {
    if (masks.rayMasks[square][ray].squares == 0) continue;
    const uint64_t sliders = ray < kOrthogonalRays ? diagonal : orthogonal;
    attackers |= (uint64_t{1} << FirstStop(square, ray, occupied)) & sliders;
  }
  return attackers & occupied;
}

}  // namespace

int KindValue(Piece piece) {
  return kExchangeValue[kindTable.kind[piece]];
}

int StaticExchange(const Move& move) {
  const Square to = move.to;
  int gain[40];
  int d = 0;
  gain[0] = move.captured ? KindValue(move.captured) : 0;
  uint64_t occupied = position.occupied ^ SquareBit(move.from);
  if (move.flags & kEnPassant)
    occupied ^= SquareBit(geometry.pawnPushTargets[1 - position.sideToMove][to].single);
  int onSquare = KindValue(position.board[move.from]);
  int side = 1 - position.sideToMove;
  uint64_t attackers = AttackersOf(to, occupied);
  for (;;) {
    const uint64_t own = attackers & PiecesOf(side);
    if (own == 0) break;
    // The least valuable attacker takes next.
    int kind = 0;
    uint64_t pick = 0;
    for (; kind < 6; kind++) {
      pick = own & position.pieceBits[(2 << kind) | side];
      if (pick != 0) break;
    }
    d++;
    gain[d] = onSquare - gain[d - 1];
    if (std::max(-gain[d - 1], gain[d]) < 0 || d >= 38) break;
    occupied ^= pick & (~pick + 1);
    onSquare = kExchangeValue[kind];
    attackers = AttackersOf(to, occupied);
    side = 1 - side;
  }
  for (; d > 0; d--) gain[d - 1] = -std::max(-gain[d - 1], gain[d]);
  return gain[0];
}
int RankMove(const Move& move, const StrongEntry* entry, int ply) {
  if (entry != nullptr && SameEntryMove(*entry, move)) return kTableMoveRank;
  if (move.flags & (kCapture | kPromotion)) {
    const int victim = move.captured ? KindValue(move.captured) : 0;
    const int promotion = (move.flags & kPromotion) ? KindValue(move.promotion) : 0;
    return kGoodCaptureRank + 16 * (victim + promotion) - KindValue(position.board[move.from]) / 16;
  }
  const Move* killers = strong.killers[ply];
  if (SameMove(move, killers[0])) return kKillerRank + 1;
  if (SameMove(move, killers[1])) return kKillerRank;
  if (SameMove(move, CounterMove())) return kCounterMoveRank;
  return QuietHistory(move, ply);
}

int ContinuationKey(const Move& move) {
  const Piece piece = position.board[move.from];
  const int kind = kindTable.kind[piece];
  return 1 + (kind * 2 + (piece & 1)) * 64 + (RankOf(move.to) - 1) * 8 + FileOf(move.to) - 1;
}

namespace {

// The continuation-history scores of `move` at `ply`: after the opponent's last move, and
// after this side's move before it (none for a pass or before the root). Returns how many.
int ContinuationScores(const Move& move, int ply, int16_t* scores[2]) {
  const int key = ContinuationKey(move);
  int count = 0;
  for (int back = 1; back <= 2 && back <= ply; back++) {
    const int earlier = strong.continuationKey[ply - back];
    if (earlier != 0) scores[count++] = &strong.continuationHistory[earlier][key];
  }
  return count;
}

}  // namespace

int QuietHistory(const Move& move, int ply) {
  int score = strong.historyScore[position.sideToMove][move.from][move.to];
  int16_t* scores[2];
  const int count = ContinuationScores(move, ply, scores);
  for (int i = 0; i < count; i++) score += *scores[i];
  return score;
}

Move CounterMove() {
  if (history.ply == 0) return Move{};
  const Move& last = history.historyMove[history.ply - 1];
  return strong.counterMoves[last.from][last.to];
}

void SetCounterMove(const Move& move) {
  if (history.ply == 0) return;
  const Move& last = history.historyMove[history.ply - 1];
  // A pass has no squares: nothing refutes it in particular.
  if (last.from != last.to) strong.counterMoves[last.from][last.to] = move;
}

// Brings the best-ranked of list[from..count) to `from`.
void PickNext(Move* list, int* ranks, int from, int count) {
  int best = from;
  for (int i = from + 1; i < count; i++)
    if (ranks[i] > ranks[best]) best = i;
  std::swap(list[from], list[best]);
  std::swap(ranks[from], ranks[best]);
}

// Older cut-offs count half: at each turn.
void HalveHistory() {
  for (auto& bySide : strong.historyScore)
    for (auto& byFrom : bySide)
      for (int32_t& value : byFrom) value /= 2;
}

namespace {

// A bonus moves a score towards the limit by less the nearer it already is, so that
// scores stay within +-kHistoryLimit and recent cut-offs weigh more than old ones.
constexpr int kHistoryLimit = 16384;
template <typename Score>
void AddBounded(Score& score, int bonus) {
  score = static_cast<Score>(score + bonus - score * std::abs(bonus) / kHistoryLimit);
}

void AddQuietBonus(const Move& move, int ply, int bonus) {
  AddBounded(strong.historyScore[position.sideToMove][move.from][move.to], bonus);
  int16_t* scores[2];
  const int count = ContinuationScores(move, ply, scores);
  for (int i = 0; i < count; i++) AddBounded(*scores[i], bonus);
}

}  // namespace

void UpdateQuietHistories(const Move& best, const Move* tried, int triedCount, int depth, int ply) {
  const int bonus = std::min(kQuietBonusCap, 24 * depth * depth + 32 * depth);
  AddQuietBonus(best, ply, bonus);
  for (int q = 0; q < triedCount; q++)
    if (!SameMove(tried[q], best)) AddQuietBonus(tried[q], ply, -bonus);
}
