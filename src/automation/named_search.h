// A template search as a routine makes it, named once: the routine calls Slot::Search with it and
// its family lists it for the catalog, so the template sheet and the stuck-search line show the
// very numbers the routine uses.
#pragma once

namespace orvane {

struct SearchSpec {
  const char* step;  // the routine step that makes it: "secret chamber: find the carpet"
  int x1, y1, x2, y2;  // inclusive, window coordinates
  const char* list;
  const char* delta;
  double similarity;
  int direction = 0;
};

}  // namespace orvane
