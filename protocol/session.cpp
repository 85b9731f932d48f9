// The front end's records and the process's ways out.
#include "protocol/session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/settings.h"

// Holds the state that commands, the engine's turn and the search share, and resets each record by
// assigning a default-constructed one. Recoverable errors go through LeavePlay, which keeps the
// process running; fatal ones flush the output and end it through EndProcess.
Modes modes;
Play play;
LastSearch lastSearch;

void ResetModes() {
  modes = Modes{};
}

void ResetPlay() {
  play = Play{};
}

void ResetLastSearch() {
  lastSearch = LastSearch{};
}

const char* NameSuffix() {
  return settings.strongMode ? " strong" : "";
}

void PrintBanner() {
  printf("\nTorvane chess engine v%s%s\n", kVersionText, NameSuffix());
  printf("------------------------------\n");
  printf("Search and evaluation by the Torvane developers, 2026\n");
  printf("WinBoard/xboard protocol support, last updated December 2026\n");
}

void ReportAllocations() {
  printf("Allocated move lists: %d\n", counters.allocatedMoveLists);
  printf("Allocated path moves: %d\n", counters.allocatedPathMoves);
}

// With black to move engineSide still matches, so forceMode is what keeps EnginesTurn false in a
// game; an analysis ignores both and waits on analysisIdle instead.
void LeavePlay() {
  play.engineSide = kBlack;
  searchRun.stopSearch = 1;
  play.forceMode = 1;
}

ProcessEnd processEnd;

void SetEndProcessHook(void (*hook)(int code)) {
  processEnd.endProcessHook = hook;
}

[[noreturn]] void EndProcess(int code) {
  // Flushed before the hook, since a hook that leaves by another way than exit would skip exit's
  // own flush.
  fflush(stdout);
  if (processEnd.endProcessHook) processEnd.endProcessHook(code);
  exit(code);
}

[[noreturn]] static void EndOnFailedAllocation() {
  printf("ERROR: malloc van ptr mislukt\n");
  EndProcess(0);
}

void InstallFailureHandlers() {
  SetAllocationFailureHandler(EndOnFailedAllocation);
}

MoveTextForm OwnTextForm() {
  return MoveTextForm{play.engineSide, play.forceMode != 0};
}

SearchOptions OwnSearchOptions() {
  SearchOptions options{modes.analyzeMode != 0,    modes.postThinking != 0, modes.icsMode != 0,
                        modes.positionEdited != 0, play.forceMode != 0,     false};
  options.threads = modes.searchThreads;
  return options;
}

void ReportPositionFault() {
  // A null selector means no fault is recorded, so calling this without one changes nothing.
  if (pieceCodeFault.selector == nullptr) return;
  // The two selectors have always written their complaint differently.
  const bool keys = strcmp(pieceCodeFault.selector, "GetHashTable") == 0;
  printf(keys ? "ERROR: wrong piece %d in %s\n" : "Error: wrong piece %d in %s\n",
         pieceCodeFault.piece, pieceCodeFault.selector);
  // Cleared so that one fault is reported once.
  pieceCodeFault = PieceCodeFault{};
  LeavePlay();
}
