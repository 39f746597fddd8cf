// Slot: the step notation of the routines, on one slot's instance, window, row and status.
//
// A routine takes a Slot and reads like its step list:
//   if (auto hit = s.Search(3, 2, 1272, 795, kConfirmList, "000000", 0.8)) s.Click(hit.x, hit.y);
//   s.Pause(100, 300);
//   if (s.StopRequested()) return;
#pragma once

#include <mutex>
#include <string>

#include "automation/instance.h"
#include "automation/primitives.h"
#include "automation/named_search.h"
#include "frame/runtime.h"

namespace orvane {

inline constexpr const char* kSkipText = "下一点";

class Slot {
 public:
  Slot(Runtime& rt, int slot) : rt_(rt), slot_(slot) {}

  int number() const { return slot_; }
  Runtime& rt() const { return rt_; }
  // The slot's instance as the tables hold it now (the login may replace it).
  AutomationRef dm() const;

  // Every template search of a routine goes through here. A search that misses the runtime's
  // stuck_search_misses times in a row on this slot gets one warning in the run log (with the best
  // fraction its templates reach, asked of the component only then); a hit starts the count anew.
  FindResult Search(int x1, int y1, int x2, int y2, const std::string& list,
                    const std::string& delta, double similarity, int direction = 0) const;
  FindResult Search(const SearchSpec& search) const;
  // A dictionary-word search, counted for the stuck-search line like a template search.
  FindResult TextSearch(const TextSearchSpec& search) const;

  void Click(int x, int y) const { ClickAt(rt_, slot_, x, y); }
  void RightClick(int x, int y) const { RightClickAt(rt_, slot_, x, y); }
  void DoubleClick(int x, int y) const { DoubleClickAt(rt_, slot_, x, y); }
  void Park() const { ParkMouse(rt_, slot_); }
  void MoveTo(int x, int y) const;
  void LeftClick() const;
  void KeyPress(int code) const;
  void KeyDown(int code) const;
  void KeyUp(int code) const;
  void WheelDown() const;
  // Types into the slot's window (its SlotWindows entry).
  void SendString(const std::string& text) const;

  void Pause(int64_t ms) const;
  void Pause(int64_t lo, int64_t hi) const;
  void Reseed() const;
  // The poll floor: one pass of a loop that has no pause of its own.
  void PollPause() const;

  // Writes the row's status column (SlotStatus is left as it is).
  void Status(const std::string& text) const;
  void StatusUnlessStopped(const std::string& text) const;
  bool StopRequested() const;
  bool SkipRequested() const;
  bool ColumnIs(const std::string& text) const;

  // Holds the slot's input for a sequence of raw moves and clicks that must not be interleaved
  // with another thread's input on the same slot.
  struct InputHold {
    AutomationRef instance;  // kept alive while its lock is held
    std::unique_lock<std::recursive_mutex> lock;
  };
  InputHold HoldInput() const;

 private:
  Runtime& rt_;
  const int slot_;
};

// A search on `instance` made for `slot`, counted for the stuck-search line (above); slot 0 is the
// desktop (the login's searches on the whole screen).
FindResult TrackedSearch(Runtime& rt, int slot, AutomationInstance& instance, const SearchSpec& search);
FindResult TrackedTextSearch(Runtime& rt, int slot, AutomationInstance& instance, const TextSearchSpec& search);

}  // namespace orvane
