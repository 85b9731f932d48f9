// The strong mode's search: iterative deepening with aspiration windows, a principal
// variation search with a table of its own, null-move pruning, late-move reductions,
// reverse futility pruning, a check extension, killer and history ordering, and a
// quiescence search that skips the captures that lose material.
#include "search/strong.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "config/settings.h"
#include "engine/attacks.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "eval/leaf.h"
#include "eval/strongeval.h"
#include "search/output.h"

namespace {

constexpr int kMaxSearchPly = 100;
// Scores at or beyond this size are mates (kMate less the distance in plies).
constexpr int kMateScore = kMateBound;

enum Bound : uint8_t { kNoBound, kUpper, kLower, kExactScore };

// One table entry: 16 bytes, the key's second half to tell positions apart.
struct StrongEntry {
  uint64_t check;
  Square from;
  Square to;
  Piece promotion;
  uint8_t flags;
  int16_t score;
  int8_t depth;
  uint8_t bound;
};

// What the strong search keeps between its nodes and its turns.
struct StrongSearch {
  StrongEntry* table = nullptr;
  uint64_t tableMask = 0;
  Move killers[kMaxSearchPly + 1][2];
  // Quiet moves that caused a cut-off, by colour, from and to; halved each turn.
  int32_t historyScore[2][kSquareLimit][kSquareLimit];
  Move pv[kMaxSearchPly + 1][kMaxSearchPly + 1];
  int pvLength[kMaxSearchPly + 1];
  // The best root move of the iteration under way, and its score.
  Move rootBest;
  int rootScore;
  bool rootBestFound;
  // The root moves already given a line in this iteration (several lines); not searched
  // again for the next line.
  Move rootExcluded[kMaxRootMoves];
  int rootExcludedCount = 0;
  uint8_t reductions[64][64];
  bool reductionsReady = false;
};
StrongSearch strong;

// Exchange values by kind, pawn .. king.
constexpr int kExchangeValue[7] = {100, 320, 330, 500, 950, 20000, 0};

int KindValue(Piece piece) {
  return kExchangeValue[kindTable.kind[piece]];
}

void EnsureTable() {
  if (strong.table != nullptr) return;
  // Sixteen bytes an entry: 2^(hashBits + 1) entries, 16 MB at the default size, unless
  // the xboard memory command chose the size.
  const int bits = settings.strongTableBits != 0 ? settings.strongTableBits : settings.hashBits + 1;
  const uint64_t entries = uint64_t{1} << bits;
  strong.table = static_cast<StrongEntry*>(AllocateOrDie(entries * sizeof(StrongEntry)));
  std::fill(strong.table, strong.table + entries, StrongEntry{});
  strong.tableMask = entries - 1;
}

void EnsureReductions() {
  if (strong.reductionsReady) return;
  for (int depth = 0; depth < 64; depth++)
    for (int moves = 0; moves < 64; moves++)
      strong.reductions[depth][moves] =
          depth == 0 || moves == 0
              ? 0
              : static_cast<uint8_t>(0.75 + std::log(depth) * std::log(moves) / 2.25);
  strong.reductionsReady = true;
}

// Mate scores are stored relative to the node, so that an entry is right at any distance
// from the root.
int ToStored(int score, int ply) {
  if (score >= kMateScore) return score + ply;
  if (score <= -kMateScore) return score - ply;
  return score;
}
int FromStored(int score, int ply) {
  if (score >= kMateScore) return score - ply;
  if (score <= -kMateScore) return score + ply;
  return score;
}

StrongEntry* ProbeEntry() {
  const HashKey& key = CurrentKey();
  StrongEntry* entry = &strong.table[key.key1 & strong.tableMask];
  return entry->check == key.key2 ? entry : nullptr;
}

void StoreEntry(int depth, int bound, int score, const Move& move, int ply) {
  const HashKey& key = CurrentKey();
  StrongEntry& entry = strong.table[key.key1 & strong.tableMask];
  // A deeper result of the same position is kept over a shallower one that is no exact one.
  if (entry.check == key.key2 && entry.depth > depth && bound != kExactScore) return;
  entry = StrongEntry{key.key2,
                      move.from,
                      move.to,
                      move.promotion,
                      move.flags,
                      static_cast<int16_t>(ToStored(score, ply)),
                      static_cast<int8_t>(std::clamp(depth, -1, 127)),
                      static_cast<uint8_t>(bound)};
}

bool SameEntryMove(const StrongEntry& entry, const Move& move) {
  return entry.from == move.from && entry.to == move.to && entry.promotion == move.promotion &&
         entry.from != 0;
}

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

bool HasPiecesBeyondPawns(int side) {
  return (position.pieceBits[kKnight | side] | position.pieceBits[kBishop | side] |
          position.pieceBits[kRook | side] | position.pieceBits[kQueen | side]) != 0;
}

// A root move is searched unless limits.rootMoves leaves it out or it has a line already.
bool IsRootCandidate(const Move& move) {
  for (int i = 0; i < strong.rootExcludedCount; i++)
    if (SameMove(strong.rootExcluded[i], move)) return false;
  return RootMoveAllowed(move);
}

bool InCheck() {
  const int side = position.sideToMove;
  return IsSquareAttacked(position.kingSquare[side], 1 - side);
}

// Stops the search at the hard deadline, at the node limit, or when an analysis's command
// has come.
void CheckStop() {
  if ((stats.nodes & 1023) == 0 && ProcessClock() > limits.hardDeadline) searchRun.stopSearch = 1;
  if (limits.nodeLimit != 0 && stats.nodes >= limits.nodeLimit) searchRun.stopSearch = 1;
  if (limits.interrupted != nullptr) PollInterruption();
}

// Order of the moves of a node: the table move, winning and even captures and queen
// promotions by victim then attacker, the killers, quiet moves by history, and the
// captures that lose material last.
constexpr int kTableMoveRank = 1 << 30;
constexpr int kGoodCaptureRank = 1 << 28;
constexpr int kKillerRank = 1 << 27;
constexpr int kBadCaptureRank = -(1 << 28);

int RankMove(const Move& move, const StrongEntry* entry, int ply, bool quiescence) {
  if (entry != nullptr && SameEntryMove(*entry, move)) return kTableMoveRank;
  if (move.flags & (kCapture | kPromotion)) {
    const int victim = move.captured ? KindValue(move.captured) : 0;
    const int promotion = (move.flags & kPromotion) ? KindValue(move.promotion) : 0;
    const int order = 16 * (victim + promotion) - KindValue(position.board[move.from]) / 16;
    if (!quiescence && (move.flags & kCapture) && StaticExchange(move) < 0)
      return kBadCaptureRank + order;
    return kGoodCaptureRank + order;
  }
  const Move* killers = strong.killers[ply];
  if (SameMove(move, killers[0])) return kKillerRank + 1;
  if (SameMove(move, killers[1])) return kKillerRank;
  return strong.historyScore[position.sideToMove][move.from][move.to];
}

// Brings the best-ranked of list[from..count) to `from`.
void PickNext(Move* list, int* ranks, int from, int count) {
  int best = from;
  for (int i = from + 1; i < count; i++)
    if (ranks[i] > ranks[best]) best = i;
  std::swap(list[from], list[best]);
  std::swap(ranks[from], ranks[best]);
}

// Older cut-offs count half: at each turn, and when a counter grows too large.
void HalveHistory() {
  for (auto& bySide : strong.historyScore)
    for (auto& byFrom : bySide)
      for (int32_t& value : byFrom) value /= 2;
}

// A quiet move's history grows with each cut-off it makes and shrinks each time another
// move made the cut-off after it was tried.
void AddHistoryScore(const Move& move, int bonus) {
  int32_t& score = strong.historyScore[position.sideToMove][move.from][move.to];
  score += bonus;
  if (score > (1 << 24) || score < -(1 << 24)) HalveHistory();
}

void UpdatePv(int ply, const Move& move) {
  strong.pv[ply][ply] = move;
  for (int i = ply + 1; i < strong.pvLength[ply + 1]; i++)
    strong.pv[ply][i] = strong.pv[ply + 1][i];
  strong.pvLength[ply] = std::max(strong.pvLength[ply + 1], ply + 1);
}

int Quiesce(int alpha, int beta, int ply) {
  stats.nodes++;
  stats.quiesceNodes++;
  CheckStop();
  if (searchRun.stopSearch) return 0;
  strong.pvLength[ply] = ply;
  if (ply >= kMaxSearchPly) return StrongEvaluate();

  // The side to move may stand on its score unless in check, when every evasion counts.
  AnalyseChecks();
  const bool inCheck = checks.checkCount != 0;
  int best = -kInfinity;
  int standPat = 0;
  if (!inCheck) {
    standPat = StrongEvaluate();
    if (standPat >= beta) return standPat;
    if (standPat > alpha) alpha = standPat;
    best = standPat;
  }

  Move* list = nullptr;
  int count = 0;
  GenerateCaptures(&list, &count);
  if (count == 0) return inCheck ? -(kMate - ply) : best;
  int ranks[kMaxMoves];
  for (int i = 0; i < count; i++) ranks[i] = RankMove(list[i], nullptr, ply, true);
  for (int i = 0; i < count; i++) {
    PickNext(list, ranks, i, count);
    const Move move = list[i];
    if (!inCheck) {
      // A capture that cannot lift the score to alpha even with a margin, or that loses
      // material in the exchange, is not worth a node.
      const bool promotes = move.flags & kPromotion;
      const int victim = move.captured ? KindValue(move.captured) : 0;
      if (!promotes && standPat + victim + 200 < alpha) continue;
      if (!promotes && StaticExchange(move) < 0) continue;
    }
    MakeMove(move, searchRun.textForm);
    const int score = -Quiesce(-beta, -alpha, ply + 1);
    UnmakeMove();
    if (searchRun.stopSearch) break;
    if (score > best) {
      best = score;
      if (score > alpha) {
        alpha = score;
        if (score >= beta) break;
      }
    }
  }
  FreeMoveList(list);
  return best;
}

int Search(int depth, int alpha, int beta, int ply, bool nullAllowed) {
  const bool pvNode = beta - alpha > 1;
  strong.pvLength[ply] = ply;
  if (ply > 0 && IsDrawByRule()) return 0;
  if (ply >= kMaxSearchPly) return StrongEvaluate();

  // Step 1. A check is searched one ply deeper; at the horizon the quiescence search.
  const bool inCheck = InCheck();
  if (inCheck) depth++;
  if (depth <= 0) return Quiesce(alpha, beta, ply);
  stats.nodes++;
  stats.interiorNodes++;
  CheckStop();
  if (searchRun.stopSearch) return 0;

  // Step 2. A stored result deep enough ends a node off the principal variation.
  const StrongEntry* entry = ProbeEntry();
  if (entry != nullptr && !pvNode && ply > 0 && entry->depth >= depth) {
    const int score = FromStored(entry->score, ply);
    if (entry->bound == kExactScore || (entry->bound == kLower && score >= beta) ||
        (entry->bound == kUpper && score <= alpha))
      return score;
  }

  // Step 3. Far above beta near the horizon, or still above it after passing the move: cut.
  const int side = position.sideToMove;
  const int staticScore = inCheck ? -kInfinity : StrongEvaluate();
  if (!pvNode && !inCheck && depth <= 6 && std::abs(beta) < kMateScore &&
      staticScore - 85 * depth >= beta)
    return staticScore;
  if (!pvNode && !inCheck && nullAllowed && depth >= 3 && staticScore >= beta &&
      HasPiecesBeyondPawns(side)) {
    const int reduction = 3 + depth / 4;
    MakeNullMove();
    const int score = -Search(depth - 1 - reduction, -beta, -beta + 1, ply + 1, false);
    UnmakeNullMove();
    if (searchRun.stopSearch) return 0;
    if (score >= beta) return score >= kMateScore ? beta : score;
  }

  // Step 4. The moves; none is mate or stalemate.
  Move* list = nullptr;
  int count = 0;
  GenerateMoves(&list, &count);
  if (count == 0) return inCheck ? -(kMate - ply) : 0;
  int ranks[kMaxMoves];
  for (int i = 0; i < count; i++) ranks[i] = RankMove(list[i], entry, ply, false);

  // Step 5. The first move with the whole window, later ones with a null window, quiet
  // late ones reduced first; a move that beats alpha is searched again in full.
  const int entryAlpha = alpha;
  int best = -kInfinity;
  Move bestMove{};
  // Near the horizon, quiet moves late in the order or far below alpha are not searched.
  const bool pruneQuiets = !pvNode && !inCheck && depth <= 4 && std::abs(alpha) < kMateScore;
  const bool futile = pruneQuiets && staticScore + 100 + 120 * depth <= alpha;
  const int lateQuietLimit = 3 + depth * depth;
  Move triedQuiets[kMaxMoves];
  int quietCount = 0;
  int searched = 0;
  for (int i = 0; i < count; i++) {
    PickNext(list, ranks, i, count);
    const Move move = list[i];
    if (ply == 0 && !IsRootCandidate(move)) continue;
    const bool quiet = !(move.flags & (kCapture | kPromotion));
    if (pruneQuiets && quiet && i > 0 && (futile || quietCount >= lateQuietLimit) &&
        best > -kMateScore)
      continue;
    MakeMove(move, searchRun.textForm);
    searched++;
    int score;
    if (searched == 1) {
      score = -Search(depth - 1, -beta, -alpha, ply + 1, true);
    } else {
      int reduction = 0;
      if (depth >= 3 && i >= 3 && quiet && !inCheck && !InCheck()) {
        reduction = strong.reductions[std::min(depth, 63)][std::min(i, 63)];
        if (pvNode) reduction--;
        if (ranks[i] >= kKillerRank) reduction--;
        reduction = std::clamp(reduction, 0, depth - 2);
      }
      score = -Search(depth - 1 - reduction, -alpha - 1, -alpha, ply + 1, true);
      if (score > alpha && reduction > 0)
        score = -Search(depth - 1, -alpha - 1, -alpha, ply + 1, true);
      if (score > alpha && score < beta) score = -Search(depth - 1, -beta, -alpha, ply + 1, true);
    }
    UnmakeMove();
    if (searchRun.stopSearch) break;
    if (quiet) triedQuiets[quietCount++] = move;  // one entry a move: never past kMaxMoves
    if (score > best) {
      best = score;
      bestMove = move;
      if (score > alpha) {
        alpha = score;
        UpdatePv(ply, move);
        if (ply == 0) {
          strong.rootBest = move;
          strong.rootScore = score;
          strong.rootBestFound = true;
        }
        if (score >= beta) {
          if (quiet) {
            Move* killers = strong.killers[ply];
            if (!SameMove(move, killers[0])) {
              killers[1] = killers[0];
              killers[0] = move;
            }
            AddHistoryScore(move, depth * depth);
            for (int q = 0; q + 1 < quietCount; q++)
              AddHistoryScore(triedQuiets[q], -depth * depth);
          }
          break;
        }
      }
    }
  }
  FreeMoveList(list);
  if (searchRun.stopSearch) return 0;
  // Every root move left out (searchmoves, or all given a line already): no result.
  if (searched == 0) return -kInfinity;

  // Step 6. Store with the bound the result has against the window; a root searched
  // without some of its moves has no result of its own.
  if (ply == 0 && strong.rootExcludedCount != 0) return best;
  const int bound = best >= beta ? kLower : (best > entryAlpha ? kExactScore : kUpper);
  StoreEntry(depth, bound, best, bestMove, ply);
  return best;
}

// The principal variation as a line of moves for the thinking line.
void PrintIteration(int depth, int score) {
  PathMove nodes[kMaxSearchPly + 1];
  const int length = strong.pvLength[0];
  for (int i = 0; i < length; i++) {
    nodes[i].move = strong.pv[0][i];
    nodes[i].text[0] = '\0';
    nodes[i].next = i + 1 < length ? &nodes[i + 1] : nullptr;
  }
  PrintThinkingLine(depth, static_cast<int16_t>(score), length > 0 ? nodes : nullptr);
}

// One root line of iteration `depth`: from depth 5 in a window around `previous`, widened
// on the side it fails. Returns the score; strong.rootBestFound tells whether a root move
// was searched in full.
int AspirationSearch(int depth, int previous) {
  int window = 25;
  int alpha = -kInfinity, beta = kInfinity;
  if (depth >= 5 && std::abs(previous) < kMateScore) {
    alpha = std::max(previous - window, -kInfinity);
    beta = std::min(previous + window, static_cast<int>(kInfinity));
  }
  strong.rootBestFound = false;
  int result;
  for (;;) {
    result = Search(depth, alpha, beta, 0, false);
    if (searchRun.stopSearch) break;
    if (result <= alpha) {
      // A root without a move to search fails low however wide the window.
      if (alpha <= -kInfinity) break;
      beta = (alpha + beta) / 2;
      alpha = std::max(result - window, -kInfinity);
    } else if (result >= beta) {
      beta = std::min(result + window, static_cast<int>(kInfinity));
    } else {
      break;
    }
    window *= 2;
  }
  return result;
}

// The line of a root move that an iteration cut short by the stop found best: the
// principal variation when it still begins with that move, else the move alone.
void PrintStoppedIteration(int depth, int score, const Move& move) {
  if (strong.pvLength[0] == 0 || !SameMove(strong.pv[0][0], move)) {
    strong.pv[0][0] = move;
    strong.pvLength[0] = 1;
  }
  PrintIteration(depth, score);
}

}  // namespace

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

SearchReport StrongSearchRoot(Move* bestMove, int16_t* score) {
  SearchReport report{};
  // Step 1. The turn's state.
  searchRun.stopSearch = 0;
  searchRun.analysisMateFound = 0;
  searchRun.searchStartTime = WallClock();
  searchRun.startPly = history.ply;
  searchRun.textForm = MoveTextForm{position.sideToMove, searchOptions.forceMode};
  stats = SearchStats{};
  EnsureTable();
  EnsureReductions();
  HalveHistory();
  for (auto& pair : strong.killers) pair[0] = pair[1] = Move{};

  // Step 2. No move at the root: mate or stalemate ends play.
  Move* list = nullptr;
  int count = 0;
  GenerateMoves(&list, &count);
  if (count != 0) count = KeepAllowedRootMoves(list, count);
  if (count == 0) {
    report.stalemate = !InCheck();
    report.leavePlay = true;
    *bestMove = Move{};
    return report;
  }
  // Until an iteration has found better, the first move stands.
  Move chosen = list[0];
  int chosenScore = 0;
  FreeMoveList(list);
  const int lines = std::clamp(searchOptions.multiPv, 1, count);
  int lineScores[kMaxRootMoves] = {};
  // The root move of the last thinking line, none before the first.
  Move shown{};
  // The first two moves of the last full line, for the reply the move expects.
  Move lineStart{}, lineReply{};

  // Step 3. Deeper and deeper; each further line leaves out the root moves of the lines
  // before it.
  for (int depth = 1; depth <= limits.depthLimit && depth < kMaxSearchPly; depth++) {
    strong.rootExcludedCount = 0;
    for (int line = 0; line < lines; line++) {
      const int result = AspirationSearch(depth, line == 0 ? chosenScore : lineScores[line]);
      // A stopped iteration still gives its best root move when one was searched in full.
      if (line == 0 && strong.rootBestFound) {
        chosen = strong.rootBest;
        chosenScore = searchRun.stopSearch ? strong.rootScore : result;
      }
      if (searchRun.stopSearch || !strong.rootBestFound) break;
      lineScores[line] = line == 0 ? chosenScore : result;
      searchRun.multiPvLine = line + 1;
      PrintIteration(depth, lineScores[line]);
      if (line == 0 && strong.pvLength[0] > 0) shown = strong.pv[0][0];
      if (line == 0 && strong.pvLength[0] > 1) {
        lineStart = strong.pv[0][0];
        lineReply = strong.pv[0][1];
      }
      strong.rootExcluded[strong.rootExcludedCount++] = strong.rootBest;
    }
    searchRun.multiPvLine = 1;
    strong.rootExcludedCount = 0;
    if (searchRun.stopSearch) {
      // A move found in the unfinished iteration is played: a line says so first.
      if (strong.rootBestFound && !SameMove(chosen, shown))
        PrintStoppedIteration(depth, chosenScore, chosen);
      break;
    }
    if (limits.iterationDone != nullptr)
      limits.iterationDone(IterationReport{depth, chosen, chosenScore});
    // Step 4. A mate within reach ends a game's search; no iteration starts past the
    // deadline.
    if (!searchOptions.analyzeMode && std::abs(chosenScore) >= kMate - depth) break;
    if (ProcessClock() > limits.searchDeadline) break;
  }
  *bestMove = chosen;
  *score = static_cast<int16_t>(chosenScore);
  if (SameMove(lineStart, chosen))
    report.ponderMove = lineReply;
  else if (strong.pvLength[0] > 1 && SameMove(strong.pv[0][0], chosen))
    report.ponderMove = strong.pv[0][1];
  return report;
}

size_t StrongTableEntryBytes() {
  return sizeof(StrongEntry);
}

void PrepareStrongTable() {
  EnsureTable();
}

int StrongTablePermill() {
  if (strong.table == nullptr) return 0;
  const uint64_t sample = std::min<uint64_t>(1000, strong.tableMask + 1);
  uint64_t used = 0;
  for (uint64_t i = 0; i < sample; i++) used += strong.table[i].check != 0;
  return static_cast<int>(used * 1000 / sample);
}

void ReleaseStrongTable() {
  free(strong.table);
  strong.table = nullptr;
  strong.tableMask = 0;
}

void ResetStrongSearch() {
  ReleaseStrongTable();
  EnsureTable();
  for (auto& bySide : strong.historyScore)
    for (auto& byFrom : bySide) std::fill(std::begin(byFrom), std::end(byFrom), 0);
  for (auto& pair : strong.killers) pair[0] = pair[1] = Move{};
}
