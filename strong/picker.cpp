// The strong search's move picker.
#include "strong/picker.h"

#include <utility>

#include "strong/ordering.h"

namespace {

bool BitSet(const uint64_t* bits, int i) {
  return (bits[i >> 6] >> (i & 63)) & 1;
}
void SetBit(uint64_t* bits, int i) {
  bits[i >> 6] |= uint64_t{1} << (i & 63);
}
void ClearBit(uint64_t* bits, int i) {
  bits[i >> 6] &= ~(uint64_t{1} << (i & 63));
}

}  // namespace

MovePicker::MovePicker(const StrongEntry* entry, int ply) {
  GenerateMoves(&list, &count);
  for (int i = 0; i < count; i++) {
    ranks[i] = RankMove(list[i], entry, ply);
    if (IsUnresolvedCapture(list[i], ranks[i])) SetBit(unresolved, i);
  }
}

MovePicker::~MovePicker() {
  if (count > 0) FreeMoveList(list);
}

bool MovePicker::Next(Move* move, int* rank) {
  if (next >= count) return false;
  // An unresolved capture's rank is never below the one its exchange gives it. So when
  // the first best place holds a resolved rank, no other place's rank, resolved, could
  // beat it or tie with it from an earlier place: it is the move a selection sort over
  // the resolved ranks would take. A capture found to lose only moves down, and the
  // places are looked at again.
  int best;
  for (;;) {
    best = next;
    for (int i = next + 1; i < count; i++)
      if (ranks[i] > ranks[best]) best = i;
    if (!BitSet(unresolved, best)) break;
    ClearBit(unresolved, best);
    if (StaticExchange(list[best]) >= 0) break;
    ranks[best] = LosingCaptureRank(ranks[best]);
  }
  std::swap(list[next], list[best]);
  std::swap(ranks[next], ranks[best]);
  // `best` is resolved: the bit of `next` goes with its move.
  if (BitSet(unresolved, next)) {
    ClearBit(unresolved, next);
    SetBit(unresolved, best);
  }
  *move = list[next];
  *rank = ranks[next];
  next++;
  return true;
}
