// The process's command loop: a command read and carried out, or the engine's turn.
#include "protocol/loop.h"

#include <cstdio>
#include <cstring>

#include "protocol/commands.h"
#include "protocol/input.h"
#include "protocol/ponder.h"
#include "protocol/session.h"
#include "protocol/turn.h"

int ReadCommand() {
  // Step 1. One line; empty lines and lines of blanks only are ignored.
  if (!ReadInputLine(input.inputLine)) return 1;
  // Any command lets a finished analysis start again, on whatever the command left.
  play.analysisIdle = false;
  if (input.inputLine[0] == '\n') return 0;
  char word[kLineSize];
  const bool hasWord = sscanf(input.inputLine, "%255s", word) == 1;
  if (!hasWord) return 0;
  // Step 2. The prompt outside xboard mode, then dispatch the word.
  if (!modes.xboardMode) printf("\n> ");
  memcpy(input.commandWord, word, sizeof word);
  DispatchCommand();
  return 0;
}

int CommandLoop() {
  play.forceMode = 1;
  for (;;) {
    const bool enginesTurn = EnginesTurn();
    const int ended = enginesTurn ? EngineTurn() : ReadCommand();
    ReportPositionFault();
    if (ended) return 1;
    // After its move the strong mode may ponder on the opponent's time.
    if (enginesTurn) PonderAfterMove();
  }
}
