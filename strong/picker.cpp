// The strong search's move picker.
#include "strong/picker.h"

#include <utility>

#include "engine/attacks.h"
#include "strong/ordering.h"
#include "strong/state.h"

namespace {

// The stages, in the order they come: out of check from the table move to the losing
// captures, in check from the table move to the evasions.
enum Stage {
  kTableStage,
  kGenerateCaptures,
  kGoodCaptures,
  kFindRemembered,
  kRemembered,
  kGenerateQuiets,
  kQuiets,
  kBadCaptures,
  kGenerateEvasions,
  kEvasions,
  kDone,
};

bool BitSet(const uint64_t* bits, int i) {
  return (bits[i >> 6] >> (i & 63)) & 1;
}
void SetBit(uint64_t* bits, int i) {
  bits[i >> 6] |= uint64_t{1} << (i & 63);
}
void ClearBit(uint64_t* bits, int i) {
  bits[i >> 6] &= ~(uint64_t{1} << (i & 63));
}

// Brings the best-ranked of list[from..count) to `from`, the first of equals, as a
// selection sort would. An unresolved capture's rank is never below the one its exchange
// gives it. So when the first best place holds a resolved rank, no other place's rank,
// resolved, could beat it or tie with it from an earlier place. A capture found to lose
// only moves down, and the places are looked at again.
void PickResolved(Move* list, int* ranks, uint64_t* unresolved, int from, int count) {
  int best;
  for (;;) {
    best = from;
    for (int i = from + 1; i < count; i++)
      if (ranks[i] > ranks[best]) best = i;
    if (!BitSet(unresolved, best)) break;
    ClearBit(unresolved, best);
    if (StaticExchange(list[best]) >= 0) break;
    ranks[best] = LosingCaptureRank(ranks[best]);
  }
  std::swap(list[from], list[best]);
  std::swap(ranks[from], ranks[best]);
  // `best` is resolved: the bit of `from` goes with its move.
  if (BitSet(unresolved, from)) {
    ClearBit(unresolved, from);
    SetBit(unresolved, best);
  }
}

}  // namespace

MovePicker::MovePicker(const StrongEntry* nodeEntry, int nodePly, const Move& excludedMove)
    : stage(kTableStage), ply(nodePly), entry(nodeEntry), excluded(excludedMove) {}

MovePicker::~MovePicker() {
  if (captures != nullptr) FreeMoveList(captures);
  if (quiets != nullptr) FreeMoveList(quiets);
}

// Whether a generated move stays out of the lists: the table move came first already, and
// the excluded move never comes. (The search's excluded move need not be the table move
// this picker found: another thread may have stored over the entry since.)
bool MovePicker::LeftOut(const Move& move) const {
  return SameMove(move, tableMove) || SameMove(move, excluded);
}

// Generation and the legality test rely on the check and pin state of this position,
// which the search of a move handed out overwrites.
void MovePicker::AnalyseIfMoved() {
  if (analysedAt == handedOut) return;
  AnalyseChecks();
  analysedAt = handedOut;
}

// The captures and promotions (every evasion in check) but those left out, ranked; the
// exchange of a capture waits until the capture comes up.
void MovePicker::GenerateCaptureStage() {
  AnalyseIfMoved();
  int generated = 0;
  GenerateCaptures(&captures, &generated);
  for (int i = 0; i < generated; i++) {
    if (LeftOut(captures[i])) continue;
    captures[captureCount] = captures[i];
    captureRanks[captureCount] = RankMove(captures[i], nullptr, ply);
    if (IsUnresolvedCapture(captures[i], captureRanks[captureCount]))
      SetBit(unresolved, captureCount);
    captureCount++;
  }
}

// The killers, then the counter-move, that are quiet moves of this position not left out,
// each once.
void MovePicker::FindRemembered() {
  AnalyseIfMoved();
  const Move* killers = strong.killers[ply];
  const Move candidates[3] = {killers[0], killers[1], CounterMove()};
  const int ranks[3] = {kKillerRank + 1, kKillerRank, kCounterMoveRank};
  for (int c = 0; c < 3; c++) {
    const Move& candidate = candidates[c];
    if ((candidate.flags & (kCapture | kPromotion)) || LeftOut(candidate)) continue;
    bool seen = false;
    for (int r = 0; r < rememberedCount; r++) seen |= SameMove(candidate, remembered[r]);
    Move found;
    if (seen || !FindLegalMove(candidate.from, candidate.to, candidate.promotion, &found) ||
        !SameMove(found, candidate))
      continue;
    remembered[rememberedCount] = found;
    rememberedRanks[rememberedCount++] = ranks[c];
  }
}

// The quiet moves but those left out, the killers and counter-move, ranked by history.
void MovePicker::GenerateQuietStage() {
  AnalyseIfMoved();
  int generated = 0;
  GenerateQuiets(&quiets, &generated);
  for (int i = 0; i < generated; i++) {
    bool handed = LeftOut(quiets[i]);
    for (int r = 0; r < rememberedCount; r++) handed |= SameMove(quiets[i], remembered[r]);
    if (handed) continue;
    quiets[quietCount] = quiets[i];
    quietRanks[quietCount++] = QuietHistory(quiets[i], ply);
  }
}

// The best capture left; with `winningOnly`, none when the best left loses material.
bool MovePicker::PickCapture(Move* move, int* rank, bool winningOnly) {
  if (captureNext >= captureCount) return false;
  PickResolved(captures, captureRanks, unresolved, captureNext, captureCount);
  if (winningOnly && captureRanks[captureNext] < 0) return false;
  *move = captures[captureNext];
  *rank = captureRanks[captureNext++];
  return true;
}

bool MovePicker::Next(Move* move, int* rank) {
  for (;;) {
    switch (stage) {
      case kTableStage:
        AnalyseIfMoved();
        stage = checks.checkCount != 0 ? kGenerateEvasions : kGenerateCaptures;
        if (entry != nullptr && entry->from != entry->to &&
            FindLegalMove(entry->from, entry->to, entry->promotion, &tableMove)) {
          // An excluded table move stays the table move, so that the lists leave it out.
          if (SameMove(tableMove, excluded)) break;
          *move = tableMove;
          *rank = kTableMoveRank;
          handedOut++;
          return true;
        }
        tableMove = Move{};
        break;
      case kGenerateCaptures:
        GenerateCaptureStage();
        stage = kGoodCaptures;
        break;
      case kGoodCaptures:
        if (PickCapture(move, rank, true)) {
          handedOut++;
          return true;
        }
        stage = kFindRemembered;
        break;
      case kFindRemembered:
        if (!skipQuiets) FindRemembered();
        stage = kRemembered;
        break;
      case kRemembered:
        if (!skipQuiets && rememberedNext < rememberedCount) {
          *move = remembered[rememberedNext];
          *rank = rememberedRanks[rememberedNext++];
          handedOut++;
          return true;
        }
        stage = kGenerateQuiets;
        break;
      case kGenerateQuiets:
        if (!skipQuiets) GenerateQuietStage();
        stage = kQuiets;
        break;
      case kQuiets:
        if (!skipQuiets && quietNext < quietCount) {
          PickNext(quiets, quietRanks, quietNext, quietCount);
          *move = quiets[quietNext];
          *rank = quietRanks[quietNext++];
          handedOut++;
          return true;
        }
        stage = kBadCaptures;
        break;
      case kBadCaptures:
      case kEvasions:
        if (PickCapture(move, rank, false)) {
          handedOut++;
          return true;
        }
        stage = kDone;
        break;
      case kGenerateEvasions:
        // GenerateCaptures gives every evasion, ranked as any move of the node would be.
        GenerateCaptureStage();
        stage = kEvasions;
        break;
      default:
        return false;
    }
  }
}
