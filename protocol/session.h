// The front end's state of the process and of the game, and what the process does on
// its way out.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "engine/movetext.h"
#include "search/search.h"

constexpr int kLineSize = 256;  // 255 characters and the terminator

// The version as the banner and the feature list write it.
constexpr const char* kVersionText = TORVANE_VERSION " QT";
// What follows the version in the engine's name: " strong" in the strong mode, so that
// games and rating lists tell the modes apart; nothing otherwise.
const char* NameSuffix();

// How the GUI has told the engine to behave. Commands set it; it outlives a game.
struct Modes {
  int analyzeMode = 0;
  int icsMode = 0;
  int xboardMode = 0;
  int postThinking = 1;
  // Set once post or nopost has been sent; xboard and protover then leave postThinking be.
  int postChosen = 0;
  // Set once a position has been set up by edit or setboard.
  int positionEdited = 0;
  // hard (1) or easy (0): whether the strong mode ponders after its move.
  int ponder = 0;
  // cores: the strong search's threads (the default mode searches with one whatever it says).
  int searchThreads = 1;
  char opponentName[256] = "";
};
extern Modes modes;
void ResetModes();

// The game as the front end plays it; new starts it afresh.
struct Play {
  uint8_t engineSide = kBlack;
  int forceMode = 0;
  int moveCount = 0;
  // True once a game has been set up (by new or edit); commands that need a position wait
  // for it.
  bool gameReady = false;
  // True once new has set up a game's tables and keys (a refused edit leaves it set).
  bool gameSetUp = false;
  // True while the commands since the last black or a2a3 have all been force: the GUI's
  // mark that the position it sets up next with edit has black to move. xboard plays a2a3
  // in the initial position (or sends black when it has no pawn on a2 to play it with);
  // PyChess sends a2a3 wherever it stands, legal there or not.
  bool blackPending = false;
  // Set when an analysis search has ended; the next command clears it, and the analysis
  // starts again on the position that command leaves.
  bool analysisIdle = false;
};
extern Play play;
void ResetPlay();

// The last search's move and score, which the reports and the answers to the GUI's
// questions read until the next search.
struct LastSearch {
  Move bestMove{};
  int16_t lastScore = 0;
  // The reply the strong search expects to the move, from-square 0 for none.
  Move ponderMove{};
};
extern LastSearch lastSearch;
void ResetLastSearch();

void PrintBanner();
void ReportAllocations();
// Stops playing after an error: engineSide black, stopSearch and forceMode set.
void LeavePlay();
// Ends the process (quit, fatal errors). A test harness may take over the ending through
// the hook, which must not return.
[[noreturn]] void EndProcess(int code);
struct ProcessEnd {
  void (*endProcessHook)(int code);
};
extern ProcessEnd processEnd;
void SetEndProcessHook(void (*hook)(int code));
// Makes a failed allocation print its error line and end the process.
void InstallFailureHandlers();
// The form in which the front end writes moves: the engine's colour and force mode.
MoveTextForm OwnTextForm();
// The search options that follow from the front end's modes.
SearchOptions OwnSearchOptions();
// Reports a corrupt piece code that the position's table selectors met, and stops playing.
void ReportPositionFault();
