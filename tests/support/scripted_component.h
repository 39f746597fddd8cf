// A scripted automation component for routine tests: each game window is a small symbolic world of
// visible templates and words; rules change it on clicks, keys and typed text; every call and every
// wait is traced in order, stamped with the virtual clock.
//
//   ScriptedComponent dm(clock);
//   dm.Window(1).Show("确定.bmp", 400, 300).UntilClicked();
//   dm.Window(1).OnKey(77, [](World& w) { w.Show("地图显.bmp", 1200, 60); });
//   dm.InstallInto(rt, 1);              // SlotAutomation 1 and one window handle
//   ... run the routine on slot 1 ...
//   EXPECT_EQ(dm.Clicks(1), (Points{{402, 300}}));
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "automation/instance.h"
#include "frame/runtime.h"
#include "support/virtual_clock.h"

namespace orvane::testing {

using Point = std::pair<int, int>;
using Points = std::vector<Point>;

class ScriptedComponent;

class World {
 public:
  enum class Button { Left, Right, Double };

  // One visible template or word. Its place is its top-left corner; clicks inside its box hit it.
  struct Sprite {
    std::string name;
    int x, y, w, h;
    bool word = false;
    bool hide_on_click = false;
    Sprite& UntilClicked() { hide_on_click = true; return *this; }
  };

  World(ScriptedComponent& owner, int slot) : owner_(owner), slot_(slot) {}

  Sprite& Show(const std::string& name, int x, int y, int w = 20, int h = 20);
  Sprite& ShowWord(const std::string& word, int x, int y, int w = 40, int h = 14);
  void Hide(const std::string& name);
  bool Visible(const std::string& name) const;

  void OnClick(const std::string& name, std::function<void(World&)> action,
               Button button = Button::Left);
  void OnClickAt(int x1, int y1, int x2, int y2, std::function<void(World&)> action,
                 Button button = Button::Left);
  void OnKey(int vk, std::function<void(World&)> action);
  void OnText(std::function<void(World&, const std::string&)> action);
  void OnWheel(std::function<void(World&)> action);
  // Runs on every search of `name` (hit or miss), before it is answered.
  void OnSearch(const std::string& name, std::function<void(World&)> action);
  // `names` ("a.bmp|b.bmp", empty entries skipped) are found only by a search with this delta (for words: these colours), similarity and
  // direction; a search with other values misses it, as a wrong tolerance would in the game, and
  // the trace says why.
  World& SearchedWith(const std::string& names, const std::string& delta, double similarity,
                      int direction = 0);

  int slot() const { return slot_; }
  Point mouse() const;

 private:
  friend class ScriptedObject;
  struct SearchParameters {
    std::string delta;
    double similarity;
    int direction;
  };
  // The result, and in `refused` the names that showed but were searched with other parameters.
  std::string Find(int x1, int y1, int x2, int y2, const std::string& list, bool words,
                   const SearchParameters& asked, std::string& refused);
  void Click(Button button);
  void Key(int vk);
  void Text(const std::string& text);
  void Wheel();

  struct ClickRule {
    std::string name;  // empty: a rectangle rule
    int x1, y1, x2, y2;
    Button button;
    std::function<void(World&)> action;
  };

  ScriptedComponent& owner_;
  const int slot_;
  mutable std::recursive_mutex mutex_;
  std::deque<Sprite> sprites_;
  std::vector<ClickRule> click_rules_;
  std::multimap<int, std::function<void(World&)>> key_rules_;
  std::vector<std::function<void(World&, const std::string&)>> text_rules_;
  std::vector<std::function<void(World&)>> wheel_rules_;
  std::multimap<std::string, std::function<void(World&)>> search_rules_;
  std::map<std::string, SearchParameters> declared_;
  Point mouse_{0, 0};
};

class ScriptedComponent {
 public:
  struct Event {
    uint64_t at;      // virtual time
    int thread_slot;  // the calling worker's slot, 0 for the window thread
    int window;       // the world acted on (its slot; 0 for the screen)
    std::string text; // "MoveTo(10,20)", "LeftClick", "FindPicE(...)=0|5|6", "Wait(50)", "Pause(100-300)=173"
  };

  explicit ScriptedComponent(VirtualClock& clock);
  ~ScriptedComponent();

  // The world slot `slot`'s window shows; 0 is the whole screen (the unbound instance).
  World& Window(int slot);
  World& Screen() { return Window(0); }

  // A component object acting on Window(slot); its version text is `version`.
  std::unique_ptr<ComponentObject> NewObject(int slot, std::string version = kComponentVersion);
  // SlotAutomation 1..slots get instances over their windows, and SlotWindows one handle each
  // (0x5000 + slot); SetupAutomation acts on the screen.
  void InstallInto(Runtime& rt, int slots);

  // Runs `action` once the virtual clock has passed now + ms (checked after every wait).
  void After(int64_t ms, std::function<void()> action);

  std::vector<Event> Trace() const;
  // The texts of the trace acted on `window`: its calls, and the waits of the threads whose last
  // call went to it.
  std::vector<std::string> Lines(int window) const;
  // Only the calls (not the waits) on `window` whose text starts with `prefix`.
  std::vector<std::string> Calls(int window, const std::string& prefix = "") const;
  // Where left clicks landed on `window`, in order.
  Points Clicks(int window, World::Button button = World::Button::Left) const;

  void Record(int window, std::string text);
  VirtualClock& clock() { return clock_; }

 private:
  VirtualClock& clock_;
  mutable std::mutex mutex_;
  std::map<int, std::unique_ptr<World>> worlds_;
  std::vector<Event> trace_;
  std::vector<std::pair<uint64_t, std::function<void()>>> timers_;
};

}  // namespace orvane::testing
