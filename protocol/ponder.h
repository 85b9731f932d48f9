// Pondering in the strong mode: after its move the engine searches the position its
// expected reply leads to, on the opponent's time, while it reads the commands that come.
#pragma once

#include <cstdint>

#include "engine/board.h"

// What a ponder search left for the engine's next turn: its move, when the opponent
// played the expected reply and the search ended on the position that is now on the
// board.
struct PonderResult {
  bool ready = false;
  Move bestMove{};
  int16_t score = 0;
  Move ponderMove{};
  uint64_t key1 = 0, key2 = 0;
};
extern PonderResult ponderResult;

// Ponders when the strong mode plays a game with hard on and the engine has just moved
// with an expected reply: the reply is made on the board, searched without a deadline
// until a command comes, and taken back. On the expected move (a ponder hit) the search
// goes on under the turn's clock, the move is then made as the opponent's and the result
// is kept for the engine's turn; any other command stops the search and stays read
// ahead for the command loop.
void PonderAfterMove();
// The kept ponder result when it belongs to the current position (taken once); false
// otherwise.
bool TakePonderResult(Move* bestMove, int16_t* score, Move* ponderMove);
