// The UCI command loop and its command table.
#include "uci/uci.h"

#include <cstdio>
#include <sstream>

#include "strong/table.h"
#include "uci/go.h"
#include "uci/input.h"
#include "uci/options.h"
#include "uci/position.h"

void ResetUci(FILE* in) {
  ResetUciInput(in);
  ResetUciOptions();
  ResetUciPosition();
  ResetUciSession();
}

// The answer to `uci`: identity, options, uciok.
static void Identify() {
  printf("id name %s\n", kUciName);
  printf("id author the Torvane developers\n");
  PrintOptions();
  printf("uciok\n");
}

static void NewGameCommand() {
  uciOptions.freshTables = true;
  uciPosition = UciPosition{};
}

bool UciCommand(const std::string& line) {
  std::istringstream words(line);
  std::string word, rest;
  words >> word;
  std::getline(words, rest);
  // One entry a command, in the order a GUI's session uses them.
  if (word.empty()) {
  } else if (word == "uci") {  // identity and options again
    Identify();
  } else if (word == "debug") {  // info strings about the clock: on or off
    DebugCommand(rest);
  } else if (word == "isready") {  // answered when every command before it is done
    // The time the table takes to set up is not taken from the first move's clock.
    if (!uciOptions.classic) PrepareStrongTable();
    printf("readyok\n");
  } else if (word == "setoption") {  // an option's value
    SetOptionCommand(rest);
    // Tables made afresh now, while the GUI waits for isready, not on a move's clock.
    EnsurePosition();
  } else if (word == "ucinewgame") {  // fresh tables, the start position
    NewGameCommand();
    EnsurePosition();
  } else if (word == "position") {  // the position of the next search
    PositionCommand(rest);
  } else if (word == "go") {  // search and answer with bestmove
    GoCommand(rest);
  } else if (word == "stop" || word == "ponderhit") {  // nothing searches: nothing to do
  } else if (word == "quit") {                         // end the process
    return false;
  } else {
    printf("info string unknown command '%s'\n", word.c_str());
  }
  return !uciSession.quit;
}

int RunUci(FILE* in) {
  ResetUci(in);
  // The xboard start-up's "> " prompt has no line end: the name must not follow it on its
  // line, where a GUI would not read it.
  printf("\n");
  EnsurePosition();
  Identify();
  std::string line;
  for (;;) {
    if (!uciSession.deferred.empty()) {
      line = std::move(uciSession.deferred.front());
      uciSession.deferred.pop_front();
    } else if (!ReadUciLine(&line)) {
      return 0;
    }
    if (!UciCommand(line)) return 0;
  }
}
