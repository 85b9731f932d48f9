// State shared by the root, alpha-beta and quiescence searches, the history counters,
// and the legality test for moves that come from the table or from earlier lines.
#include "search/search.h"

#include <chrono>
#include <climits>
#include <cstring>

#include "config/settings.h"
#include "engine/attacks.h"
#include "engine/movegen.h"

SearchLimits limits = {0, INT_MAX, 96, nullptr};
SearchOptions searchOptions;
SearchStats stats;
SearchRun searchRun;
MoveHistory moveHistory;

void ResetSearchRun() {
  searchRun = SearchRun{};
}

// Taken during static initialisation, before main runs.
static const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

// Interior nodes between two questions whether a command has arrived: often enough to
// answer within milliseconds, seldom enough that the question costs nothing measurable.
constexpr int kPollInterval = 1024;

void PollInterruption() {
  if (--searchRun.pollCountdown > 0) return;
  searchRun.pollCountdown = kPollInterval;
  if (limits.interrupted()) searchRun.stopSearch = 1;
}

int ProcessClock() {
  const auto elapsed = std::chrono::steady_clock::now() - processStart;
  return ClampToInt(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

double WallClock() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<double>(
             std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count()) /
         1000.0;
}

void ClearHistoryTable() {
  memset(moveHistory.historyTable, 0, sizeof moveHistory.historyTable);
}

void AddHistory(int colour, const Move& move, int depth) {
  // 2^16 and more vanish in a 16-bit counter; larger shifts would not even be defined.
  if (depth < 0 || depth >= 16) return;
  uint16_t& counter = moveHistory.historyTable[colour][move.from][move.to];
  counter = static_cast<uint16_t>(counter + (1u << depth));  // wraps on purpose
}

// True when `to` lies on one of the four rays before or at the first occupied square.
static bool SlidesTo(const Square (&rays)[4][8], Square to) {
  for (int i = 0; i < 4; i++) {
    for (const Square* s = rays[i]; *s != 0; s++) {
      if (*s == to) return true;
      if (position.board[*s] != kEmpty) break;
    }
  }
  return false;
}

static bool IsNeighbour(Square from, Square to) {
  for (int i = 0; i < 4; i++)
    if (geometry.diagonalRays[from][i][0] == to || geometry.orthogonalRays[from][i][0] == to)
      return true;
  return false;
}

static bool IsKnightStep(Square from, Square to) {
  for (const Square* t = geometry.knightTargets[from]; *t != 0; t++)
    if (*t == to) return true;
  return false;
}

// Castling by the generator's rules, from the king's home square to its castling square.
// The generator knows from its check analysis that the king is not in check; here the
// attack test on the king's square says so.
static bool CanCastle(const Move& move, int side) {
  const Square home = side == kWhite ? kE1 : kE8;
  const int jump = move.flags == kShortCastling ? 2 : -2;
  if (move.from != home || move.to != home + jump) return false;
  return CastlingAllowed(side, move.flags) && !IsSquareAttacked(home, 1 - side);
}

bool IsPlayableMove(const Move& move) {
  const int side = position.sideToMove;
  const int enemy = 1 - side;
  if (move.from >= kSquareLimit || move.to >= kSquareLimit || move.from == move.to) return false;
  const Piece piece = position.board[move.from];
  const Piece target = position.board[move.to];
  if (!IsPieceOf(piece, side) || target == kBorder) return false;

  // The fields must describe what stands on the board.
  const bool promotes = move.flags & kPromotion;
  if (promotes) {
    const Piece kind = move.promotion & kKindBits;
    if ((move.promotion & 1) != side ||
        (kind != kQueen && kind != kKnight && kind != kRook && kind != kBishop))
      return false;
  } else if (move.promotion != 0) {
    return false;
  }
  const Piece enemyPawn = static_cast<Piece>(kPawn | enemy);
  Square takenSquare = move.to;
  switch (move.flags) {
    case 0:
    case kDoublePush:
    case kShortCastling:
    case kLongCastling:
    case kPromotion:
      if (target != kEmpty || move.captured != 0) return false;
      break;
    case kCapture:
    case kCapture | kPromotion:
      if (!IsPieceOf(target, enemy) || (target & kKing) || move.captured != target) return false;
      break;
    case kCapture | kEnPassant:
      if (target != kEmpty || move.to != history.enPassantSquare[history.ply] ||
          move.captured != enemyPawn)
        return false;
      takenSquare = geometry.pawnPushTargets[enemy][move.to].single;
      if (position.board[takenSquare] != enemyPawn) return false;
      break;
    default:
      return false;
  }

  // The piece must be able to make the move.
  const bool plainOrCapture = (move.flags & ~kCapture) == 0;
  if (piece & kPawn) {
    const int forward = side == kWhite ? 16 : -16;
    const int step = move.to - move.from;
    if (move.flags & (kShortCastling | kLongCastling)) return false;
    if ((RankOf(move.to) == (side == kWhite ? 8 : 1)) != promotes) return false;
    if (move.flags & kCapture) {
      if (step != forward + 1 && step != forward - 1) return false;
    } else if (move.flags & kDoublePush) {
      if (RankOf(move.from) != (side == kWhite ? 2 : 7) || step != 2 * forward ||
          position.board[move.from + forward] != kEmpty)
        return false;
    } else if (step != forward) {
      return false;
    }
  } else if (piece & kKnight) {
    if (!plainOrCapture || !IsKnightStep(move.from, move.to)) return false;
  } else if (piece & kKing) {
    if (move.flags == kShortCastling || move.flags == kLongCastling) return CanCastle(move, side);
    if (!plainOrCapture || !IsNeighbour(move.from, move.to)) return false;
  } else {
    if (!plainOrCapture) return false;
    const bool diagonal =
        (piece & kDiagonalSlider) && SlidesTo(geometry.diagonalRays[move.from], move.to);
    const bool orthogonal =
        (piece & kOrthogonalSlider) && SlidesTo(geometry.orthogonalRays[move.from], move.to);
    if (!diagonal && !orthogonal) return false;
  }

  // The own king must not stand attacked afterwards: play the move on the board cells and
  // on the bitboards the attack test reads (the occupied squares and the taken piece's
  // squares), ask, and put them back.
  const Piece taken = position.board[takenSquare];
  const uint64_t takenBits = position.pieceBits[taken];
  position.pieceBits[taken] &= ~SquareBit(takenSquare);
  const uint64_t wasOccupied = position.occupied;
  position.board[move.to] = piece;
  position.board[move.from] = kEmpty;
  position.occupied = (position.occupied & ~SquareBit(move.from)) | SquareBit(move.to);
  if (takenSquare != move.to) {
    position.board[takenSquare] = kEmpty;
    position.occupied &= ~SquareBit(takenSquare);
  }
  const Square king = (piece & kKing) ? move.to : position.kingSquare[side];
  const bool exposed = IsSquareAttacked(king, enemy);
  position.board[move.from] = piece;
  position.board[move.to] = target;
  if (takenSquare != move.to) position.board[takenSquare] = enemyPawn;
  position.occupied = wasOccupied;
  position.pieceBits[taken] = takenBits;
  return !exposed;
}
