// The UCI search: go's limits and the clock, the search through the search layer's
// request, the lines and the best move, and isready, stop, ponderhit and quit meanwhile.
#include "uci/go.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "config/settings.h"
#include "driver/request.h"
#include "engine/makemove.h"
#include "engine/movetext.h"
#include "engine/position.h"
#include "eval/evaltables.h"
#include "eval/leaf.h"
#include "search/search.h"
#include "strong/table.h"
#include "strong/timeshare.h"
#include "uci/input.h"
#include "uci/options.h"
#include "uci/position.h"

UciSession uciSession;

void ResetUciSession() {
  uciSession = UciSession{};
}

namespace {

// The go command as read.
struct GoLimits {
  int64_t time[2] = {-1, -1};  // by colour (kBlack 0, kWhite 1); -1 when not given
  int64_t increment[2] = {0, 0};
  int64_t movesToGo = 0;
  int64_t depth = 0;
  int64_t nodes = 0;
  int64_t moveTime = 0;
  int64_t mate = 0;
  bool infinite = false;
  bool ponder = false;
  std::vector<Move> searchMoves;
};

// The search under way: what the poll needs to answer the GUI and to stop it.
struct RunningGo {
  bool infinite = false;
  bool pondering = false;
  bool stopRequested = false;
  uint64_t nodeLimit = 0;
  // The deadlines a ponder hit starts, in milliseconds from that moment.
  int softMilliseconds = INT_MAX;
  int hardMilliseconds = INT_MAX;
  // A share of a clock bends with the strong search's findings (movetime does not): the
  // moment the turn's time started and the percent of the soft limit the pace asks for.
  bool paced = false;
  int turnStart = 0;
  int pacePercent = 100;
  StrongPace pace;
  // The best line's first two moves, for the ponder move.
  Move lineMoves[2] = {};
  int lineLength = 0;
};
RunningGo running;

// Milliseconds after now, kept inside the int clock.
int After(int64_t milliseconds) {
  if (milliseconds >= INT_MAX) return INT_MAX;
  return ClampToInt(int64_t{ProcessClock()} + milliseconds);
}

// The soft limit: the share, or under a clock the percent of it the pace asks for, never
// past the hard deadline; none without a share.
void ApplyPace() {
  if (running.softMilliseconds == INT_MAX) {
    limits.searchDeadline = INT_MAX;
    return;
  }
  const int64_t soft = running.paced ? int64_t{running.softMilliseconds} * running.pacePercent / 100
                                     : running.softMilliseconds;
  limits.searchDeadline =
      ClampToInt(std::min<int64_t>(int64_t{running.turnStart} + soft, limits.hardDeadline));
}

void SetDeadlines() {
  running.turnStart = ProcessClock();
  limits.hardDeadline = After(running.hardMilliseconds);
  ApplyPace();
}

// After each finished iteration of the strong search; while pondering only the pace is
// kept, for the deadlines that ponderhit starts.
void IterationDone(const IterationReport& iteration) {
  running.pacePercent =
      StrongPacePercent(&running.pace, iteration.depth, iteration.bestMove, iteration.score);
  if (!running.pondering) ApplyPace();
}

// The time for this move: all of movetime; from a clock, a share of what is left (less the
// overhead) and most of the increment, no iteration started after 0.6 of the share, the
// hard stop at three shares but never past a quarter of what is left.
void Budget(const GoLimits& go, int side) {
  const int64_t overhead = uciOptions.moveOverhead;
  int64_t soft = INT_MAX, hard = INT_MAX;
  if (go.moveTime > 0) {
    soft = hard = std::max<int64_t>(go.moveTime - overhead, 1);
  } else if (go.time[side] >= 0 || go.time[1 - side] >= 0) {
    // A GUI that gave only the other clock is taken to mean it for both.
    const int own = go.time[side] >= 0 ? side : 1 - side;
    const int64_t left = std::max<int64_t>(go.time[own] - overhead, 1);
    const int64_t movesToGo = go.movesToGo > 0 ? std::min<int64_t>(go.movesToGo, 40) : 30;
    const StrongTurnTime turn =
        StrongClockShare(left, std::max<int64_t>(go.increment[own], 0), movesToGo);
    hard = std::max<int64_t>(turn.hard, 1);
    soft = std::max<int64_t>(turn.soft, 1);
    running.paced = true;
  }
  hard = std::min<int64_t>(hard, uciCaps.maxMoveMilliseconds);
  soft = std::min(soft, hard);
  running.softMilliseconds = static_cast<int>(std::min<int64_t>(soft, INT_MAX));
  running.hardMilliseconds = static_cast<int>(std::min<int64_t>(hard, INT_MAX));
}

// The lines that come while a search runs or waits for stop: isready at once, stop,
// ponderhit, quit and debug. Any other command waits until the search has answered, and
// nothing after it is read before then (so that isready after it is answered in turn);
// a search without an end of its own (infinite, ponder) takes it as stop.
void HandleWhileSearching(const std::string& line) {
  std::istringstream words(line);
  std::string word;
  words >> word;
  if (word.empty()) return;
  if (word == "isready") {
    printf("readyok\n");
  } else if (word == "stop") {
    running.stopRequested = true;
  } else if (word == "ponderhit") {
    if (!running.pondering) return;
    running.pondering = false;
    SetDeadlines();
  } else if (word == "quit") {
    uciSession.quit = true;
    running.stopRequested = true;
  } else if (word == "debug") {
    std::string rest;
    std::getline(words, rest);
    DebugCommand(rest);
  } else {
    uciSession.deferred.push_back(line);
    if (running.infinite || running.pondering) running.stopRequested = true;
  }
}

// The search's poll: the node limit, then the lines that have arrived.
bool PollDuringSearch() {
  if (running.nodeLimit != 0 && stats.nodes >= running.nodeLimit) return true;
  std::string line;
  while (!running.stopRequested && uciSession.deferred.empty() && PollUciLine(&line))
    HandleWhileSearching(line);
  // Nothing more can come to stop a search without an end of its own.
  if (uciInput.ended && (running.infinite || running.pondering)) running.stopRequested = true;
  return running.stopRequested;
}

void PrintScore(std::string* text, int score) {
  char part[48];
  if (score >= kMateBound)
    snprintf(part, sizeof part, " score mate %d", (kMate - score + 1) / 2);
  else if (score <= -kMateBound)
    snprintf(part, sizeof part, " score mate -%d", (kMate + score + 1) / 2);
  else
    snprintf(part, sizeof part, " score cp %d", score);
  *text += part;
}

// One thinking line as an info line.
void ReportLine(const ThinkingLine& line) {
  std::string text;
  char part[160];
  snprintf(part, sizeof part, "info depth %d", line.depth);
  text += part;
  if (line.selectiveDepth > 0) text += " seldepth " + std::to_string(line.selectiveDepth);
  if (uciOptions.multiPv > 1) text += " multipv " + std::to_string(line.multiPv);
  PrintScore(&text, line.score);
  if (line.bound == LineBound::kLowerLine) text += " lowerbound";
  if (line.bound == LineBound::kUpperLine) text += " upperbound";
  const int milliseconds = std::max(line.milliseconds, 0);
  const uint64_t rate = line.nodes * 1000 / static_cast<uint64_t>(std::max(milliseconds, 1));
  snprintf(part, sizeof part, " nodes %" PRIu64 " nps %" PRIu64, line.nodes, rate);
  text += part;
  if (!uciOptions.classic) text += " hashfull " + std::to_string(StrongTablePermill());
  text += " time " + std::to_string(milliseconds) + " pv";
  for (const PathMove* node = line.line; node != nullptr; node = node->next) {
    char coordinates[kCoordinateTextSize];
    FormatCoordinateText(node->move, coordinates);
    text += ' ';
    text += coordinates;
  }
  text += '\n';
  fputs(text.c_str(), stdout);
  if (line.multiPv == 1 && line.line != nullptr) {
    running.lineMoves[0] = line.line->move;
    running.lineLength = 1;
    if (line.line->next != nullptr) {
      running.lineMoves[1] = line.line->next->move;
      running.lineLength = 2;
    }
  }
}

// A number after a go word: the whole word, saturated; negative times count as none left.
bool ReadNumber(const std::vector<std::string>& words, size_t* i, int64_t* value) {
  if (*i + 1 >= words.size()) {
    printf("info string go: no number after %s\n", words[*i].c_str());
    return false;
  }
  const std::string& word = words[*i + 1];
  char* end = nullptr;
  const long long read = strtoll(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0') {
    printf("info string go: '%s' after %s is not a number\n", word.c_str(), words[*i].c_str());
    ++*i;
    return false;
  }
  *value = std::clamp<long long>(read, -1000000000000LL, 1000000000000LL);
  ++*i;
  return true;
}

GoLimits ReadGo(const std::string& arguments) {
  GoLimits go;
  std::istringstream text(arguments);
  std::vector<std::string> words;
  for (std::string word; text >> word;) words.push_back(word);
  static const char* const numberWords[] = {"wtime", "btime", "winc",     "binc", "movestogo",
                                            "depth", "nodes", "movetime", "mate"};
  int64_t* const numbers[] = {&go.time[kWhite],
                              &go.time[kBlack],
                              &go.increment[kWhite],
                              &go.increment[kBlack],
                              &go.movesToGo,
                              &go.depth,
                              &go.nodes,
                              &go.moveTime,
                              &go.mate};
  for (size_t i = 0; i < words.size(); i++) {
    const std::string& word = words[i];
    bool known = false;
    for (size_t k = 0; k < sizeof numberWords / sizeof numberWords[0] && !known; k++) {
      if (word != numberWords[k]) continue;
      known = true;
      int64_t value = 0;
      // A clock that has run out (or a negative count) still leaves time for a move.
      if (ReadNumber(words, &i, &value)) *numbers[k] = std::max<int64_t>(value, 0);
    }
    if (known) continue;
    if (word == "infinite") {
      go.infinite = true;
    } else if (word == "ponder") {
      go.ponder = true;
    } else if (word == "searchmoves") {
      // The moves up to the next go word; a word that is no legal move is reported.
      for (; i + 1 < words.size(); i++) {
        Move move{};
        const std::string& next = words[i + 1];
        if (FindLegalMove(next, &move)) {
          go.searchMoves.push_back(move);
        } else if (next.size() >= 4 && next.size() <= 5 &&
                   isdigit(static_cast<unsigned char>(next[1]))) {
          printf("info string go: searchmoves '%s' is not a legal move\n", next.c_str());
        } else {
          break;
        }
      }
    } else {
      printf("info string go: unknown word '%s'\n", word.c_str());
    }
  }
  return go;
}

// The ponder move: the second move of the best line, when it follows the chosen move and
// is legal after it.
bool PonderMove(const Move& best, Move* ponder) {
  if (running.lineLength < 2 || !SameMove(running.lineMoves[0], best)) return false;
  MakeMove(best, MoveTextForm{kWhite, false});
  const bool legal = IsPlayableMove(running.lineMoves[1]);
  UnmakeMove();
  *ponder = running.lineMoves[1];
  return legal;
}

}  // namespace

void DebugCommand(const std::string& arguments) {
  std::istringstream words(arguments);
  std::string word;
  words >> word;
  if (word == "on" || word == "off")
    uciOptions.debug = word == "on";
  else
    printf("info string debug takes on or off, not '%s'\n", word.c_str());
}

void GoCommand(const std::string& arguments) {
  // Step 1. The position, the limits and the clock.
  EnsurePosition();
  const GoLimits go = ReadGo(arguments);
  running = RunningGo{};
  running.infinite =
      go.infinite || (go.time[kWhite] < 0 && go.time[kBlack] < 0 && go.moveTime <= 0 &&
                      go.depth <= 0 && go.nodes <= 0 && go.mate <= 0);
  running.pondering = go.ponder;
  running.nodeLimit = go.nodes > 0 ? static_cast<uint64_t>(go.nodes) : 0;
  const int side = position.sideToMove;
  Budget(go, side);
  int depth = kMaxDepthLimit;
  if (go.depth > 0) depth = static_cast<int>(std::min<int64_t>(go.depth, kMaxDepthLimit));
  if (go.mate > 0) depth = static_cast<int>(std::min<int64_t>(go.mate * 2, depth));
  depth = std::clamp(depth, 1, uciCaps.maxDepth);

  // Step 2. The request: the chosen search, its limits, and the lines reported here.
  SearchRequest request{};
  request.strong = !uciOptions.classic;
  request.limits.depthLimit = static_cast<int8_t>(depth);
  request.limits.interrupted = PollDuringSearch;
  if (!go.searchMoves.empty()) {
    request.limits.rootMoves = go.searchMoves.data();
    request.limits.rootMoveCount = static_cast<int>(go.searchMoves.size());
  }
  request.options = SearchOptions{running.infinite, true, false, false, false, true};
  request.options.multiPv = uciOptions.multiPv;
  request.options.threads = uciOptions.threads;
  request.options.reportLine = ReportLine;
  if (uciOptions.classic && uciOptions.multiPv > 1)
    printf("info string MultiPV needs the strong search; one line\n");
  if (uciOptions.debug && (running.infinite || running.pondering))
    printf("info string %s search, depth %d, until stop%s\n", request.strong ? "strong" : "classic",
           depth, running.pondering ? " or ponderhit" : "");
  else if (uciOptions.debug)
    printf("info string %s search, depth %d, %d ms, stop at %d ms\n",
           request.strong ? "strong" : "classic", depth, running.softMilliseconds,
           running.hardMilliseconds);
  if (running.pondering) {
    request.limits.searchDeadline = INT_MAX;
    request.limits.hardDeadline = INT_MAX;
  } else {
    running.turnStart = ProcessClock();
    request.limits.searchDeadline = After(running.softMilliseconds);
    request.limits.hardDeadline = After(running.hardMilliseconds);
  }
  if (request.strong && running.paced) request.limits.iterationDone = IterationDone;
  // The design's search reads the tables of the position's phase.
  if (uciOptions.classic) PrepareEvaluation(side, false);

  // Step 3. The search; one that ends on its own while pondering or searching without
  // end waits for stop or ponderhit before it answers.
  const SearchResult result = RunSearchRequest(request);
  std::string line;
  while ((running.infinite || running.pondering) && !running.stopRequested &&
         uciSession.deferred.empty() && ReadUciLine(&line))
    HandleWhileSearching(line);
  limits.interrupted = nullptr;
  limits.rootMoves = nullptr;
  limits.rootMoveCount = 0;

  // Step 4. The answer.
  if (result.bestMove.from == 0) {
    printf("bestmove 0000\n");
    return;
  }
  char best[kCoordinateTextSize];
  FormatCoordinateText(result.bestMove, best);
  Move ponder{};
  if (PonderMove(result.bestMove, &ponder)) {
    char reply[kCoordinateTextSize];
    FormatCoordinateText(ponder, reply);
    printf("bestmove %s ponder %s\n", best, reply);
  } else {
    printf("bestmove %s\n", best);
  }
}
