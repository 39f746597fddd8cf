/*
 * Turns the component's find answers into structs and performs the mouse gestures. Both parsers
 * walk the text from bar to bar and accept short parts without failing. The three click functions
 * share one sequence and differ only in its final action. That sequence and the parking move take
 * the slot's instance from the runtime tables and do nothing when there is none.
 */
#include "automation/primitives.h"

#include <cstdio>

#include <mutex>
#include <vector>

#include "automation/instance.h"
#include "frame/timing.h"

namespace orvane {

FindResult ParseFindResult(const std::string& text) {
  FindResult result;
  if (text == kNotFoundResult || text.empty()) return result;
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    const auto bar = text.find('|', start);
    // On the last part bar is npos, so the count is huge and substr clamps it to the rest of the
    // text. At least one part is always pushed, which is why parts[0] below exists.
    parts.push_back(text.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  result.found = true;
  result.index = parts[0];
  if (parts.size() > 1) result.x_text = parts[1];
  if (parts.size() > 2) result.y_text = parts[2];
  result.x = IntegerValue(result.x_text);
  result.y = IntegerValue(result.y_text);
  return result;
}

std::vector<BestPlace> ParseBestPlaces(const std::string& text) {
  std::vector<BestPlace> places;
  if (text.empty()) return places;
  std::string::size_type start = 0;
  for (;;) {
    const auto bar = text.find('|', start);
    const std::string part = text.substr(start, bar - start);
    BestPlace place;
    // A part without all three numbers goes back to the -1 defaults but keeps its place, so later
    // entries still line up with their names: "12,40" would otherwise leave x 12 and y 40 beside
    // fraction -1.
    if (std::sscanf(part.c_str(), "%d,%d,%lf", &place.x, &place.y, &place.fraction) != 3) place = {};
    places.push_back(place);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return places;
}

namespace {

enum class Action { Left, Right, Double };

void ClickSequence(Runtime& rt, int slot, int x, int y, Action action) {
  AutomationRef dm = rt.tables.SlotAutomation.Get(slot);
  if (!dm) return;
  // Declared after dm, so the lock is released before the reference to its instance is dropped.
  std::lock_guard input(dm->input_lock());
  ReseedRandom(rt.clock);
  dm->MoveTo(x, y);
  RandomPause(rt.clock, 100, 300);
  dm->MoveTo(x, y);
  RandomPause(rt.clock, 100, 300);
  switch (action) {
    case Action::Left: dm->LeftClick(); break;
    case Action::Right: dm->RightClick(); break;
    case Action::Double: dm->LeftDoubleClick(); break;
  }
  RandomPause(rt.clock, 100, 300);
}

}  // namespace

void ClickAt(Runtime& rt, int slot, int x, int y) { ClickSequence(rt, slot, x, y, Action::Left); }
void RightClickAt(Runtime& rt, int slot, int x, int y) {
  ClickSequence(rt, slot, x, y, Action::Right);
}
void DoubleClickAt(Runtime& rt, int slot, int x, int y) {
  ClickSequence(rt, slot, x, y, Action::Double);
}

void ParkMouse(Runtime& rt, int slot) {
  AutomationRef dm = rt.tables.SlotAutomation.Get(slot);
  if (!dm) return;
  std::lock_guard input(dm->input_lock());
  ReseedRandom(rt.clock);
  dm->MoveTo(683, 193);
  RandomPause(rt.clock, 100, 300);
}

}  // namespace orvane
