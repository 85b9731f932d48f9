// Move ordering of the strong search: the static exchange, the ranks of a node's moves,
// picking the next one, the killers and the history of quiet moves.
#pragma once

#include "engine/board.h"
#include "strong/table.h"

// Order of the moves of a node: the table move, winning and even captures and queen
// promotions by victim then attacker, the killers, the reply that refuted the last move,
// quiet moves by history, and the captures that lose material last.
constexpr int kTableMoveRank = 1 << 30;
constexpr int kGoodCaptureRank = 1 << 28;
constexpr int kKillerRank = 1 << 27;
constexpr int kCounterMoveRank = kKillerRank - 1;
constexpr int kBadCaptureRank = -(1 << 28);

// The exchange value of the piece on a square, by its kind.
int KindValue(Piece piece);

// The static exchange value of a capture, in centipawns for the side that makes it:
// what it wins when both sides go on capturing on the target square with their least
// valuable piece while that pays.
int StaticExchange(const Move& move);

// The rank of `move` at `ply`: higher is searched first. `entry` is the node's table
// entry (or nullptr). Captures are ranked as if none lost material: the exchange, which
// costs more than the rest, is worked out only for the captures that come up.
int RankMove(const Move& move, const StrongEntry* entry, int ply);
// Whether RankMove's rank of `move` still waits for the exchange of the capture.
inline bool IsUnresolvedCapture(const Move& move, int rank) {
  return (move.flags & kCapture) && rank < kTableMoveRank;
}
// The rank of a capture that loses material, from the rank RankMove gave it.
constexpr int LosingCaptureRank(int rank) {
  return rank - kGoodCaptureRank + kBadCaptureRank;
}
// The quiet move that last refuted the move just played (none after a pass).
Move CounterMove();
// Remembers `move` as the refutation of the move just played.
void SetCounterMove(const Move& move);
// Brings the best-ranked of list[from..count) to `from`.
void PickNext(Move* list, int* ranks, int from, int count);

// Older cut-offs count half: at each turn.
void HalveHistory();
// The key of a move not yet made for the continuation history: its piece and target.
int ContinuationKey(const Move& move);
// How often a quiet move made a cut-off, by itself and after each of the two moves of the
// line before it.
int QuietHistory(const Move& move, int ply);
// After a quiet move's cut-off at `ply`: its histories grow, those of the quiet moves
// tried before it shrink, both by an amount that grows with the depth.
constexpr int kQuietBonusCap = 1200;
void UpdateQuietHistories(const Move& best, const Move* tried, int triedCount, int depth, int ply);
