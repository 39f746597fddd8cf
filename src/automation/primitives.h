// Find results and the mouse primitives every routine clicks with.
#pragma once

#include <string>
#include <vector>

#include "automation/integer_value.h"
#include "frame/runtime.h"

namespace orvane {

inline constexpr const char* kNotFoundResult = "-1|-1|-1";

// A parsed find result "index|x|y".
struct FindResult {
  bool found = false;
  std::string index;   // the matched name's position in the list, as text ("0", "1", …)
  std::string x_text;  // the fields as they stood
  std::string y_text;
  int x = 0;
  int y = 0;

  explicit operator bool() const { return found; }
  // True when the `k`-th name of the list matched.
  bool Is(int k) const { return found && index == std::to_string(k); }
};

// "-1|-1|-1" (compared whole) is a miss and is never split. An empty text, which only an instance
// without a component object gives, is a miss too. Otherwise the parts are split at "|" and x and
// y take the integer value of parts 1 and 2 (blanks skipped, optional sign, digits up to the first
// other character, 0 without digits).
FindResult ParseFindResult(const std::string& text);

// One template's closest place, as the component's optional FindPicBest gives it.
struct BestPlace {
  int x = -1;
  int y = -1;
  double fraction = -1;  // -1: no picture, or it does not fit in the region
};
// "x,y,fraction|…" in list order; empty for "" (a component without the method).
std::vector<BestPlace> ParseBestPlaces(const std::string& text);

// Move, pause, move, pause, act, pause — with the slot's input held throughout, so no other
// thread's input on the same slot falls between the moves and the click. Pauses are 100–300 ms.
void ClickAt(Runtime& rt, int slot, int x, int y);
void RightClickAt(Runtime& rt, int slot, int x, int y);
void DoubleClickAt(Runtime& rt, int slot, int x, int y);
// Moves the mouse to a neutral point of the window (683, 193).
void ParkMouse(Runtime& rt, int slot);

}  // namespace orvane
