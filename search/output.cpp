// What the search prints: thinking lines and their server copy, lines of moves, its
// remarks and error reports, and the statistics at the end of a search. A silent search
// prints none of it.
#include "search/output.h"

#include <cinttypes>
#include <cstdio>

#include "engine/board.h"
#include "engine/movetext.h"
#include "search/search.h"

// The moves of a line in coordinate notation, one blank apart, all on one line: the form
// xboard, PyChess and Scid read (a text such as Ng1-f3 splits into words no GUI parses).
void PrintPath(const PathMove* line) {
  for (const PathMove* node = line; node != nullptr; node = node->next) {
    char text[kCoordinateTextSize];
    FormatCoordinateText(node->move, text);
    printf(node == line ? "%s" : " %s", text);
  }
}

void PrintThinkingLine(int depth, int16_t score, const PathMove* root) {
  if (searchOptions.reportLine != nullptr) {
    const int milliseconds = static_cast<int>((WallClock() - searchRun.searchStartTime) * 1000);
    searchOptions.reportLine(ThinkingLine{depth, searchRun.multiPvLine, score, searchRun.lineBound,
                                          stats.nodes + searchRun.otherThreadNodes, milliseconds,
                                          root, searchRun.selectiveDepth});
    return;
  }
  if (!searchOptions.postThinking || searchOptions.silent) return;
  const int centiseconds = static_cast<int>((WallClock() - searchRun.searchStartTime) * 100);
  const uint64_t nodes = stats.nodes + searchRun.otherThreadNodes;
  printf("%2d %d %d %" PRIu64 " ", depth, score, centiseconds, nodes);
  PrintPath(root);
  if (searchOptions.positionEdited && searchRun.analysisMateFound)
    printf(" (%s)", "--> Shortest mate found!");
  printf("\n");
  if (searchOptions.icsMode && depth > 0) {
    printf("tellics whisper kibitz %2d %d %d %" PRIu64 " ", depth, score, centiseconds, nodes);
    PrintPath(root);
    printf("\n");
  }
}

void PrintNodeStatistics(double elapsedSeconds) {
  // Nodes credited from table entries were never visited.
  stats.nodes -= stats.creditedNodes;
  // A wall clock set back would make the time negative; the rate is then left at 0.
  if (searchOptions.silent) return;
  uint64_t rate = 0;
  if (stats.nodes != 0 && elapsedSeconds > 0)
    rate = static_cast<uint64_t>(static_cast<double>(stats.nodes) / elapsedSeconds);
  printf("%" PRIu64 " nodes (int:%" PRIu64 ", leaf:%" PRIu64 ", quies:%" PRIu64 "), %" PRIu64
         " n/s\n",
         stats.nodes, stats.interiorNodes, stats.leafNodes, stats.quiesceNodes, rate);
}

void PrintTableStatistics() {
  if (searchOptions.silent) return;
  const double hitRate = stats.tableReads ? 100.0 * static_cast<double>(stats.tableHits) /
                                                static_cast<double>(stats.tableReads)
                                          : 0.0;
  printf("%" PRIu64 " reads, %" PRIu64 " hits (%5.2f%%) %" PRIu64 " writes\n", stats.tableReads,
         stats.tableHits, hitRate, stats.tableWrites);
  if (stats.illegalTableMoves != 0)
    printf("Error (illegal moves): %d\n", static_cast<int>(stats.illegalTableMoves));
}

void PrintGeneratorStatistics() {
  if (searchOptions.silent) return;
  const double perCall = counters.generatorCalls ? static_cast<double>(counters.generatedMoves) /
                                                       static_cast<double>(counters.generatorCalls)
                                                 : 0.0;
  printf("%" PRIu64 " moves in %" PRIu64 " times (%5.2f)\n", counters.generatedMoves,
         counters.generatorCalls, perCall);
}

void PrintRemark(const char* remark) {
  if (searchOptions.postThinking && !searchOptions.silent) printf("%s\n", remark);
}

void PrintWarning(const char* warning) {
  if (!searchOptions.silent) printf("%s\n", warning);
}

void PrintIllegalTableMove(const char* text, bool withError) {
  if (searchOptions.silent) return;
  printf("Illegal move: %s\n", text);
  if (withError) printf("Error (Illegal move): %s\n", text);
}

// A stored move that is not legal here: reported, and the search stops with its texts
// written as in force mode; the front end stops playing when it ends.
void StopOnIllegalTableMove(const Move& move, bool withError) {
  char text[kMoveTextSize];
  FormatMoveText(move, text, searchRun.textForm);
  PrintIllegalTableMove(text, withError);
  searchRun.textForm = MoveTextForm{kBlack, true};
  searchRun.stopSearch = 1;
  stats.illegalTableMoves++;
}

void PrintSumsLine() {
  if (!searchOptions.silent) printf("\n");
}
