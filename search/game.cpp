// The game set-up shared by every way a position comes to be played or searched.
#include "search/game.h"

#include <cstdio>

#include "engine/board.h"
#include "engine/fen.h"
#include "engine/keys.h"
#include "engine/movegen.h"
#include "eval/evaltables.h"
#include "search/search.h"
#include "search/ttable.h"

// The empty board and the game's move tables, values and counters, on the table and keys
// as they are.
static void ClearGameBoard(bool report) {
  ClearBoard();
  if (report) printf("\n");  // the blank line that goes with every recomputation of the sums
  InitMoveTables();
  InitPieceLetters();
  SetPieceValues();
  ResetAllocationCounters();
  ClearHistoryTable();
}

bool BeginGameSetUp(bool report) {
  if (!InitTranspositionTable(report)) return false;
  InitHashKeys();
  if (report) CheckHashKeys();
  ClearGameBoard(report);
  return true;
}

void FinishGameSetUp() {
  ScalePieceSquareTables();
  InitMovePacking();
}

bool SetupFromFen(const char* fen, char* error, size_t errorSize) {
  FenPosition parsed;
  if (!ParseFen(fen, &parsed, error, errorSize)) return false;
  if (!BeginGameSetUp(false)) {
    snprintf(error, errorSize, "the table cannot be set up with %d index bits", kMinTableBits - 1);
    return false;
  }
  const bool placed = PlaceFenPosition(parsed, error, errorSize);
  FinishGameSetUp();
  return placed;
}

bool SetupFromFenOnTable(const char* fen, char* error, size_t errorSize) {
  FenPosition parsed;
  if (!ParseFen(fen, &parsed, error, errorSize)) return false;
  ClearGameBoard(false);
  const bool placed = PlaceFenPosition(parsed, error, errorSize);
  FinishGameSetUp();
  return placed;
}

std::vector<Move> LegalMoves() {
  Move* list = nullptr;
  int count = 0;
  GenerateMoves(&list, &count);
  std::vector<Move> moves(list, list + count);
  if (count > 0) FreeMoveList(list);
  return moves;
}
