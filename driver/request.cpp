// The front ends' door to the two searches.
#include "driver/request.h"

#include "strong/root.h"

SearchResult RunSearchRequest(const SearchRequest& request) {
  limits = request.limits;
  searchOptions = request.options;
  searchRun.lineBound = LineBound::kExactLine;
  searchRun.multiPvLine = 1;
  // The score travels in as well as out: SearchRoot gets its address while it still holds
  // previousScore, so seeding it must come before the call.
  SearchResult result{Move{}, request.previousScore, SearchReport{}};
  result.report = request.strong ? StrongSearchRoot(&result.bestMove, &result.score)
                                 : SearchRoot(&result.bestMove, &result.score);
  return result;
}
