// Pondering in the strong mode: one search on the opponent's time, polled for commands
// as an analysis is; no thread of its own.
#include "protocol/ponder.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "driver/request.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "protocol/clock.h"
#include "protocol/commands.h"
#include "protocol/input.h"
#include "protocol/session.h"

PonderResult ponderResult;

namespace {

// The ponder search under way.
struct PonderState {
  // The expected reply as xboard sends it.
  char expectedText[kCoordinateTextSize] = "";
  // Set when the expected reply came: the search is the engine's turn from then on.
  bool hit = false;
  // Set when a command stopped the search; it waits read ahead.
  bool stopped = false;
  // The line of the hit, carried out as a command once the search has ended.
  char hitLine[kLineSize] = "";
};
PonderState ponderState;

// Carries out `line` as the command loop would. What is read ahead stays.
void CarryOut(const char* line, const char* word) {
  snprintf(input.inputLine, sizeof input.inputLine, "%s", line);
  snprintf(input.commandWord, sizeof input.commandWord, "%s", word);
  DispatchCommand();
}

enum class PonderStep { kGoOn, kHit, kStop };

// What the complete line read ahead does to the ponder search before a hit: commands
// that leave the game as it is are carried out at once and the search goes on; the
// expected reply is a hit; anything else stops the search and waits for the loop.
PonderStep TakePendingLine() {
  char line[kLineSize];
  PendingLine(line);
  char word[kLineSize];
  if (sscanf(line, "%255s", word) != 1 || strcmp(word, ".") == 0 || strcmp(word, "?") == 0 ||
      strcmp(word, "otim") == 0 || strcmp(word, "hard") == 0) {
    // Nothing to move now before the opponent has moved.
    ClearReadAhead();
    return PonderStep::kGoOn;
  }
  if (strcmp(word, "ping") == 0 || strcmp(word, "time") == 0 || strcmp(word, "post") == 0 ||
      strcmp(word, "nopost") == 0) {
    ClearReadAhead();
    CarryOut(line, word);
    searchOptions.postThinking = modes.postThinking != 0;
    return PonderStep::kGoOn;
  }
  if (strcmp(word, "hint") == 0) {
    printf("Hint: %s\n", ponderState.expectedText);
    ClearReadAhead();
    return PonderStep::kGoOn;
  }
  if (strcmp(word, "easy") == 0) {
    ClearReadAhead();
    CarryOut(line, word);
    return PonderStep::kStop;
  }
  char rest[kLineSize];
  if (strcmp(word, ponderState.expectedText) == 0 && sscanf(line, "%*255s %255s", rest) != 1) {
    snprintf(ponderState.hitLine, sizeof ponderState.hitLine, "%s", line);
    ClearReadAhead();
    return PonderStep::kHit;
  }
  return PonderStep::kStop;
}

// The clock of the turn starts at the hit: the move's line has just arrived.
void StartHitClock() {
  input.lineArrival = ProcessClock();
  StartStrongTurnClock();
}

// Takes the complete line read ahead before a hit and records in the ponder state what
// it did: the hit (whose clock starts now), or the stop. The running search's poll and
// the wait after a search that ended by itself both come here, so that neither can drop
// the hit.
void TakeLineBeforeHit() {
  switch (TakePendingLine()) {
    case PonderStep::kGoOn:
      break;
    case PonderStep::kHit:
      ponderState.hit = true;
      StartHitClock();
      break;
    case PonderStep::kStop:
      ponderState.stopped = true;
      break;
  }
}

// The poll of the ponder search: true to stop it.
bool PonderInterrupted() {
  for (;;) {
    if (!ReadLineAhead()) return false;
    if (!input.pendingComplete) {
      ponderState.stopped = true;  // the input has ended
      return true;
    }
    // The engine's turn: only "?" (move now) is taken; the rest waits for the move.
    if (ponderState.hit) return MoveNowRequested();
    TakeLineBeforeHit();
    if (ponderState.stopped) return true;
  }
}

// Whether `move` is a legal move of the position.
bool IsLegalHere(const Move& move) {
  Move* list = nullptr;
  int count = 0;
  GenerateMoves(&list, &count);
  bool found = false;
  for (int i = 0; i < count && !found; i++)
    found = SameMove(list[i], move) && list[i].flags == move.flags;
  if (count != 0) FreeMoveList(list);
  return found;
}

}  // namespace

void PonderAfterMove() {
  const Move expected = lastSearch.ponderMove;
  ponderResult = PonderResult{};
  // Step 1. Only in a game of the strong mode, with hard on, right after the engine's move.
  if (!settings.strongMode || !modes.ponder || modes.analyzeMode || play.forceMode ||
      !play.gameReady || expected.from == 0 || position.sideToMove == play.engineSide ||
      history.ply + 1 >= kMaxGamePly || !IsLegalHere(expected))
    return;
  // Step 2. The expected reply on the board, as a line of the search is.
  ponderState = PonderState{};
  FormatCoordinateText(expected, ponderState.expectedText);
  const int engineSide = play.engineSide;
  MakeMove(expected, OwnTextForm());
  const HashKey pondered = CurrentKey();
  // Step 3. The search, with no deadline until a hit brings the turn's clock.
  SearchLimits ponderLimits = limits;
  ponderLimits.depthLimit = ClampDepth(limits.depthLimit);
  ponderLimits.searchDeadline = INT_MAX;
  ponderLimits.hardDeadline = INT_MAX;
  ponderLimits.interrupted = PonderInterrupted;
  ponderLimits.iterationDone = StrongIterationDone;
  StopStrongClock();
  const SearchResult result =
      RunSearchRequest(SearchRequest{true, ponderLimits, OwnSearchOptions(), lastSearch.lastScore});
  // Step 4. A search that ended on its own (a mate found, the depth reached) waits for
  // the opponent's move or another command; its result stands for a hit.
  char word[kLineSize];
  while (!ponderState.hit && !ponderState.stopped) {
    if (!PeekFirstWord(word)) break;
    input.lineArrival = ProcessClock();
    TakeLineBeforeHit();
  }
  limits.interrupted = nullptr;
  limits.iterationDone = nullptr;
  // Step 5. The board back as the game left it; the engine still plays its side.
  UnmakeMove();
  play.engineSide = static_cast<uint8_t>(engineSide);
  if (!ponderState.hit) return;
  // Step 6. The hit: the move made as the opponent's, and the result kept for the turn.
  // A line that came after the hit stays read ahead for the loop, after the engine's move.
  sscanf(ponderState.hitLine, "%255s", word);
  CarryOut(ponderState.hitLine, word);
  const HashKey& now = CurrentKey();
  if (result.bestMove.from != 0 && now.key1 == pondered.key1 && now.key2 == pondered.key2)
    ponderResult = PonderResult{true,     result.bestMove, result.score, result.report.ponderMove,
                                now.key1, now.key2};
}

bool TakePonderResult(Move* bestMove, int16_t* score, Move* ponderMove) {
  const HashKey& now = CurrentKey();
  const bool fits =
      ponderResult.ready && now.key1 == ponderResult.key1 && now.key2 == ponderResult.key2;
  if (fits) {
    *bestMove = ponderResult.bestMove;
    *score = ponderResult.score;
    *ponderMove = ponderResult.ponderMove;
  }
  ponderResult = PonderResult{};
  return fits;
}
