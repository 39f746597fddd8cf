// A search as a routine makes it, named once: the routine calls Slot::Search (Slot::TextSearch) with
// it and its family lists it for the catalog, so the template sheet and the stuck-search line show
// the very numbers the routine uses.
#pragma once

namespace orvane {

struct SearchSpec {
  const char* step;  // the routine step that makes it: "secret chamber: find the carpet"
  int x1, y1, x2, y2;  // inclusive, window coordinates (screen coordinates for a desktop search)
  const char* list;
  const char* delta;
  double similarity;
  int direction = 0;
  bool desktop = false;  // searched on the whole screen, not in a game window
};

// A search for dictionary words ("zk.txt") drawn in the given colours.
struct TextSearchSpec {
  const char* step;
  int x1, y1, x2, y2;  // inclusive, window coordinates
  const char* words;
  const char* colours;  // "RRGGBB-DDDDDD|…"
  double similarity;
};

}  // namespace orvane
