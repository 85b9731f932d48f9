// Setting up the UCI position: a FEN and the moves from it, checked whole.
#include "uci/position.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "eval/evaltables.h"
#include "search/game.h"
#include "uci/options.h"

UciPosition uciPosition;

void ResetUciPosition() {
  uciPosition = UciPosition{};
}

bool FindLegalMove(const std::string& text, Move* move) {
  if (text.size() < 4 || text.size() > 5) return false;
  std::string wanted = text;
  for (char& c : wanted) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  Move* list = nullptr;
  int count = 0;
  GenerateMoves(&list, &count);
  bool found = false;
  for (int i = 0; i < count && !found; i++) {
    char coordinates[kCoordinateTextSize];
    FormatCoordinateText(list[i], coordinates);
    if (wanted == coordinates) {
      *move = list[i];
      found = true;
    }
  }
  if (count != 0) FreeMoveList(list);
  return found;
}

// Sets up `fen` and plays `moves` on the board. Returns false with the reason in `error`
// when the FEN or a move cannot be played (the board then holds no sound position).
static bool PlacePosition(const std::string& fen, const std::vector<std::string>& moves,
                          std::string* error) {
  // Step 1. The FEN, on fresh tables when an option asked for them.
  char reason[160] = "";
  const bool placed = uciOptions.freshTables
                          ? SetupFromFen(fen.c_str(), reason, sizeof reason)
                          : SetupFromFenOnTable(fen.c_str(), reason, sizeof reason);
  if (!placed) {
    *error = "FEN '" + fen + "' refused: " + reason;
    return false;
  }
  uciOptions.freshTables = false;
  // Each position starts in the phase its material gives, whatever came before.
  evalState.endgameReached = 0;
  evalState.raisedPawnValue = 0;
  // Step 2. The moves, each legal where it stands.
  for (size_t i = 0; i < moves.size(); i++) {
    Move move{};
    if (history.ply >= kMaxGamePly) {
      *error = "more than " + std::to_string(kMaxGamePly) + " plies";
      return false;
    }
    if (!FindLegalMove(moves[i], &move)) {
      *error = "illegal move '" + moves[i] + "' (move " + std::to_string(i + 1) + ")";
      return false;
    }
    MakeMove(move, MoveTextForm{kWhite, false});
  }
  return true;
}

void EnsurePosition() {
  if (uciPosition.onBoard && !uciOptions.freshTables) return;
  std::string error;
  // The start position, or one that was played before: it cannot fail.
  uciPosition.onBoard = PlacePosition(uciPosition.fen, uciPosition.moves, &error);
}

void PositionCommand(const std::string& arguments) {
  // Step 1. startpos or fen with its fields, then optionally moves.
  std::istringstream text(arguments);
  std::vector<std::string> words;
  for (std::string word; text >> word;) words.push_back(word);
  size_t next = 1;
  std::string fen;
  if (!words.empty() && words[0] == "startpos") {
    fen = kStartFen;
  } else if (!words.empty() && words[0] == "fen") {
    for (; next < words.size() && words[next] != "moves"; next++)
      fen += fen.empty() ? words[next] : " " + words[next];
  } else {
    printf("info string position needs startpos or fen, not '%s'\n",
           words.empty() ? "" : words[0].c_str());
    return;
  }
  if (next < words.size() && words[next] != "moves") {
    printf("info string position: '%s' where moves was expected\n", words[next].c_str());
    return;
  }
  const std::vector<std::string> moves(words.begin() + std::min(next + 1, words.size()),
                                       words.end());
  // Step 2. Played whole, or the position before the command comes back.
  std::string error;
  if (PlacePosition(fen, moves, &error)) {
    uciPosition.fen = fen;
    uciPosition.moves = moves;
    uciPosition.onBoard = true;
    return;
  }
  printf("info string position refused, the previous one stays: %s\n", error.c_str());
  uciPosition.onBoard = false;
  EnsurePosition();
}
