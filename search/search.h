// Root search, alpha-beta and quiescence: the limits and options the front end hands
// down, the report that comes back, and the state the searches share.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "engine/movetext.h"
#include "eval/leaf.h"

// Depth limits above this return at once without a move.
constexpr int kMaxDepthLimit = 96;
// startPly never exceeds this; a later search start prints a warning.
constexpr uint16_t kMaxStartPly = 455;
// Room for every root move of a legal position.
constexpr int kMaxRootMoves = 256;
// Search lines stay inside the per-ply arrays: from this ply on the full-width search
// hands over to the quiescence search, and near the very end the quiescence search
// only stands pat.
constexpr int kFullWidthPlyLimit = kMaxPly - 256;
constexpr int kQuiescePlyLimit = kMaxPly - 8;

// What an iteration of the strong search found, handed to the front end as it ends (the
// clock spends more time on a best move that changes or a score that drops).
struct IterationReport {
  int depth;
  Move bestMove;
  int score;
};

// The limits of a search, filled in by the front end before each one.
struct SearchLimits {
  // Process-clock milliseconds: past it no further root move or iteration starts.
  int searchDeadline;
  // Process-clock milliseconds: past it the search stops wherever it is.
  int hardDeadline;
  // Iterations to run: 1..kMaxDepthLimit, or a special case (see SearchRoot).
  int8_t depthLimit;
  // When set (an analysis), asked now and then whether the search must stop for a
  // command that has arrived; unset in games, where the clock alone stops the search.
  // It may move the two deadlines while the search runs (a ponder hit starts the clock).
  bool (*interrupted)();
  // The strong search stops once it has counted this many nodes; 0 for no such limit
  // (the front end never sets one; the data generator plays by it). The default search
  // does not read it.
  uint64_t nodeLimit = 0;
  // When set, only these root moves are searched (they must be legal and at least one).
  const Move* rootMoves = nullptr;
  int rootMoveCount = 0;
  // When set, called by the strong search after each finished iteration; it may move the
  // deadlines (the design's search does not call it).
  void (*iterationDone)(const IterationReport& iteration) = nullptr;
};
extern SearchLimits limits;

// Whether a thinking line's score is exact or only a bound (an aspiration window failed).
enum class LineBound : uint8_t { kExactLine, kLowerLine, kUpperLine };

// One thinking line as a front end with a format of its own receives it.
struct ThinkingLine {
  int depth;
  int multiPv;  // 1 for the best line, 2 for the next best ...
  int16_t score;
  LineBound bound;
  uint64_t nodes;
  int milliseconds;
  const PathMove* line;  // the moves, from the root move on
  int selectiveDepth;    // 0 when the search does not keep it
};

// What shapes a search's behaviour and output besides its limits, set by the front end
// before each search.
struct SearchOptions {
  bool analyzeMode;     // no early stop on a found mate or a lost position
  bool postThinking;    // thinking lines and the early-stop remarks
  bool icsMode;         // a server copy of each thinking line
  bool positionEdited;  // thinking lines after a mate in analysis carry the remark
  bool forceMode;       // move texts are written as in force mode
  bool silent;          // nothing printed at all (tools)
  // Lines wanted, best first (the strong search; the design's gives one).
  int multiPv = 1;
  // Search threads sharing the table (the strong search; the design's runs one).
  int threads = 1;
  // When set, thinking lines go here instead of out in the design's form; nothing else is
  // printed when the search is silent too.
  void (*reportLine)(const ThinkingLine& line) = nullptr;
};
extern SearchOptions searchOptions;

// How a search ended, for the front end to act on.
struct SearchReport {
  bool stalemate;  // the root position has no move and its king is not attacked
  bool leavePlay;  // no move at the root, or a stored move that is not legal: stop playing
  // The strong search's expected reply to its move: the second move of its principal
  // variation, from-square 0 for none (the design's search gives none).
  Move ponderMove;
};

struct SearchStats {
  uint64_t nodes;
  uint64_t interiorNodes;
  uint64_t leafNodes;
  uint64_t quiesceNodes;
  uint64_t creditedNodes;
  uint64_t tableReads;
  uint64_t tableHits;
  uint64_t tableWrites;
  uint64_t illegalTableMoves;
};

extern TORVANE_PER_THREAD SearchStats stats;

// What the searches of one turn share while they run; SearchRoot sets it up.
struct SearchRun {
  uint8_t stopSearch = 0;
  uint16_t startPly = 0;
  double searchStartTime = 0;
  int analysisMateFound = 0;
  int reducedSearch = 0;
  // The form of the move texts the search writes: those of the side to move at the root
  // are the engine's own; after a search error all are written as in force mode.
  MoveTextForm textForm{0, false};
  // Calls left before the next question to limits.interrupted.
  int pollCountdown = 0;
  // What the next thinking line reports besides its score: a bound, and which line it is.
  LineBound lineBound = LineBound::kExactLine;
  int multiPvLine = 1;
  // The deepest ply a line of the search has reached, quiescence included; 0 when the
  // search does not keep it (the design's search).
  int selectiveDepth = 0;
  // Nodes that other search threads have counted, which the thinking lines add to this
  // thread's (the strong search's helpers; 0 otherwise).
  uint64_t otherThreadNodes = 0;
  // One line per root move, in the order of the root move list (the refutation lines).
  PathMove* rootPaths[kMaxRootMoves] = {};
};
extern TORVANE_PER_THREAD SearchRun searchRun;
// Back to the state before any search (the lines of an earlier search must have been freed).
void ResetSearchRun();

// The history counters of quiet moves that the ordering reads; a game starts them at 0.
struct MoveHistory {
  uint16_t historyTable[2][kSquareLimit][kSquareLimit];
};
extern MoveHistory moveHistory;

void ClearHistoryTable();
// Adds 2^depth to the counter of `move` for `colour`, wrapping at 16 bits; depths
// whose power does not fit the counter add nothing.
void AddHistory(int colour, const Move& move, int depth);

// The scores of the searches are 16-bit; negating one is a 16-bit result on purpose.
inline int16_t Negate(int score) {
  return static_cast<int16_t>(-score);
}

// Asks limits.interrupted (which must be set) once in so many calls, and sets stopSearch
// when it answers true.
void PollInterruption();

// Whether `move` may be searched at the root under limits.rootMoves.
bool RootMoveAllowed(const Move& move);
// Keeps only the root moves that limits.rootMoves allows, in their order; returns the count.
int KeepAllowedRootMoves(Move* list, int count);

// Milliseconds since the process started (deadlines).
int ProcessClock();
// Wall-clock seconds with a millisecond fraction (displayed times).
double WallClock();

// Finds the move of the side to move within `limits` (limits.depthLimit iterations): the
// best move (from-square 0 for none) and its score from the side to move's view.
SearchReport SearchRoot(Move* bestMove, int16_t* lastScore);
int16_t AlphaBeta(int8_t depth, int16_t alpha, int16_t beta, PathMove** line);
// The probe depth that asks the leaf evaluation to read the table itself.
constexpr int8_t kProbeAtLeaf = -2;
// The leaf evaluation with the table: probe depth kProbeAtLeaf probes the table here,
// kNoStoredResult means no table information, 0..31 passes the caller's probe result. Under the
// BigAll keeping method a stored result that was used credits its node count.
int16_t ScoreLeaf(int8_t probeDepth, int16_t storedValue, uint8_t storedBound,
                  uint64_t storedNodes);
int16_t Quiesce(int16_t alpha, int16_t beta, PathMove** line, int8_t probeDepth,
                int16_t storedValue, uint8_t storedBound, uint64_t storedNodes);
