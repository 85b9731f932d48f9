// Helpers the unit tests share: squares by name, the position state a make/unmake pair
// must restore, and the search's way of draining a move heap.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/board.h"
#include "engine/keys.h"
#include "search/ordering.h"

// "e4" -> the square.
inline Square Sq(const char* name) {
  return MakeSquare(name[0] - 'a' + 1, name[1] - '0');
}

// The state a make/unmake pair must restore.
struct Snapshot {
  Piece cells[kBoardCells];
  uint8_t counts[2];
  uint64_t material[2];
  int16_t sums[2];
  Square kings[2];
  uint8_t side;
  uint16_t ply;
  HashKey key;
};

inline Snapshot TakeSnapshot() {
  Snapshot s;
  memcpy(s.cells, position.board, sizeof position.board);
  memcpy(s.counts, position.pieceCount, sizeof position.pieceCount);
  memcpy(s.material, position.material, sizeof position.material);
  memcpy(s.sums, position.pieceSquareSum, sizeof position.pieceSquareSum);
  memcpy(s.kings, position.kingSquare, sizeof position.kingSquare);
  s.side = position.sideToMove;
  s.ply = history.ply;
  s.key = CurrentKey();
  return s;
}

// Names the parts that differ.
inline testing::AssertionResult SameSnapshot(const Snapshot& a, const Snapshot& b) {
  std::string differ;
  if (memcmp(a.cells, b.cells, sizeof a.cells) != 0) differ += " cells";
  if (memcmp(a.counts, b.counts, sizeof a.counts) != 0) differ += " counts";
  if (memcmp(a.material, b.material, sizeof a.material) != 0) differ += " material";
  if (memcmp(a.sums, b.sums, sizeof a.sums) != 0) differ += " sums";
  if (memcmp(a.kings, b.kings, sizeof a.kings) != 0) differ += " kings";
  if (a.side != b.side) differ += " side";
  if (a.ply != b.ply) differ += " ply";
  if (!SameKey(a.key, b.key)) differ += " key";
  if (differ.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "differ:" << differ;
}

// The moves in the order the search takes them from its heap.
inline std::vector<Move> DrainMoveHeap(std::vector<Move> moves) {
  const int count = static_cast<int>(moves.size());
  std::vector<Move> taken;
  BuildMoveHeap(moves.data(), count);
  for (int remaining = count - 1; remaining >= 0; remaining--) {
    taken.push_back(TopOfMoveHeap(moves.data(), remaining));
    moves[0] = moves[remaining];
  }
  return taken;
}
