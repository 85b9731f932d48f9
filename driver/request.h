// The one door through which a front end has a position searched: what to search and
// within what limits goes in as a request, thinking lines come back through the request's
// report hook, and the move and score come back as the result.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "search/search.h"

// A search of the current position (the side to move plays).
struct SearchRequest {
  bool strong;            // the strong mode's search, else the design's
  SearchLimits limits;    // deadlines, depth, root moves, the poll for commands
  SearchOptions options;  // output and behaviour, with the report hook for thinking lines
  // The score of the front end's last search, where the design's search starts from.
  int16_t previousScore;
};

struct SearchResult {
  Move bestMove;  // from-square 0 when the position has no move
  int16_t score;  // from the side to move's view
  SearchReport report;
};

// Runs the search the request asks for. The request's limits and options become the
// search's for its run (the poll may move the deadlines while it runs).
SearchResult RunSearchRequest(const SearchRequest& request);
