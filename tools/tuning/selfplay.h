// Self-play of the strong mode for tuning data: games from openings with a few random
// plies, a node or depth limit a move, adjudicated by score; the quiet positions of each
// game with the search's score and the game's result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/tuning/sample.h"

// The generator's random numbers (splitmix64): the same seed gives the same games on
// every platform.
struct SelfPlayRandom {
  uint64_t state;
  uint64_t Next();
  // 0 .. count - 1 (count > 0).
  int Below(int count) { return static_cast<int>(Next() % static_cast<uint64_t>(count)); }
};

struct SelfPlayOptions {
  int randomPlies = 8;    // random legal moves before the search plays
  uint64_t nodes = 5000;  // a search's node limit (0: none)
  int depth = 0;          // a search's depth limit (0: none but the node limit)
  int winScore = 1000;    // adjudicated as won once the score stays this far ahead
  int winPlies = 6;       //   for so many plies running
  int drawScore = 10;     // adjudicated as drawn once the score stays this close to 0
  int drawPlies = 12;     //   for so many plies running
  int drawAfterPly = 80;  //   from this ply of the game on
  int maxPlies = 400;     // a draw when the game reaches it
};

// Plays one game from `openingFen` and appends its quiet positions (not in check, with a
// quiet best move and a score below the mate scores) with the game's result. Returns
// false, adding nothing, when the opening cannot be set up or the random plies run into
// the game's end.
bool PlaySelfPlayGame(const std::string& openingFen, const SelfPlayOptions& options,
                      SelfPlayRandom& random, std::vector<Sample>& samples);

// The FEN lines of an opening file: one a line, blank lines and `#` comments skipped.
std::vector<std::string> ReadOpenings(const char* path);
