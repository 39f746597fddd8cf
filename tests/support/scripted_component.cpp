/*
 * Plays an automation component against symbolic windows, so a routine's calls get answers without
 * a real screen. A ScriptedObject turns each call into trace text and passes searches, clicks,
 * keys, text and the wheel to its World, whose rules may then change what is shown. The
 * ScriptedComponent owns the worlds and the trace, and hooks the virtual clock so that waits are
 * traced and due timers fired. Worlds and component lock separate mutexes.
 */
#include "support/scripted_component.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "frame/stop.h"

namespace orvane::testing {

namespace {

// Yields at least one entry and keeps empty ones, so positions match the list: "a||b" gives a,
// empty, b, and an empty list gives one empty string.
std::vector<std::string> SplitBar(const std::string& list) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    const auto bar = list.find('|', start);
    parts.push_back(list.substr(start, bar - start));
    if (bar == std::string::npos) return parts;
    start = bar + 1;
  }
}

// The window the calling thread last acted on: its waits are traced against it.
thread_local int t_last_window = -1;

// Uses the stream's default six significant digits, so 0.9 is traced as 0.9 and 1.0 as 1, where
// std::to_string would write 0.900000.
std::string Num(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

World::Sprite& World::Show(const std::string& name, int x, int y, int w, int h) {
  std::lock_guard lock(mutex_);
  sprites_.push_back({name, x, y, w, h});
  // The reference survives later Show calls, because growth at the end of a deque moves no
  // element, but not the removal of sprites by Hide or a click. A name shown twice gives two
  // sprites.
  return sprites_.back();
}

World::Sprite& World::ShowWord(const std::string& word, int x, int y, int w, int h) {
  Sprite& sprite = Show(word, x, y, w, h);
  sprite.word = true;
  return sprite;
}

void World::Hide(const std::string& name) {
  std::lock_guard lock(mutex_);
  std::erase_if(sprites_, [&](const Sprite& s) { return s.name == name; });
}

bool World::Visible(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return std::any_of(sprites_.begin(), sprites_.end(),
                     [&](const Sprite& s) { return s.name == name; });
}

void World::OnClick(const std::string& name, std::function<void(World&)> action, Button button) {
  std::lock_guard lock(mutex_);
  click_rules_.push_back({name, 0, 0, 0, 0, button, std::move(action)});
}

void World::OnClickAt(int x1, int y1, int x2, int y2, std::function<void(World&)> action,
                      Button button) {
  std::lock_guard lock(mutex_);
  click_rules_.push_back({"", x1, y1, x2, y2, button, std::move(action)});
}

void World::OnKey(int vk, std::function<void(World&)> action) {
  std::lock_guard lock(mutex_);
  key_rules_.emplace(vk, std::move(action));
}

void World::OnText(std::function<void(World&, const std::string&)> action) {
  std::lock_guard lock(mutex_);
  text_rules_.push_back(std::move(action));
}

void World::OnWheel(std::function<void(World&)> action) {
  std::lock_guard lock(mutex_);
  wheel_rules_.push_back(std::move(action));
}

void World::OnSearch(const std::string& name, std::function<void(World&)> action) {
  std::lock_guard lock(mutex_);
  search_rules_.emplace(name, std::move(action));
}

World& World::SearchedWith(const std::string& names, const std::string& delta, double similarity,
                           int direction) {
  std::lock_guard lock(mutex_);
  for (const std::string& name : SplitBar(names)) {
    if (!name.empty()) declared_[name] = {delta, similarity, direction};
  }
  return *this;
}

Point World::mouse() const {
  std::lock_guard lock(mutex_);
  return mouse_;
}

std::string World::Find(int x1, int y1, int x2, int y2, const std::string& list, bool words,
                        const SearchParameters& asked, std::string& refused) {
  const int dir = asked.direction;
  std::lock_guard lock(mutex_);
  const std::vector<std::string> names = SplitBar(list);
  // Rules for every listed name run before any name is looked up, so a search can be made to show
  // its own target. The lock stays held meanwhile; the mutex is recursive, so an action may still
  // call Show or Hide on this world.
  for (const std::string& name : names) {
    auto [first, last] = search_rules_.equal_range(name);
    std::vector<std::function<void(World&)>> actions;
    for (auto it = first; it != last; ++it) actions.push_back(it->second);
    for (auto& action : actions) action(*this);
  }
  // The first listed name with an accepted sprite wins, wherever the others stand. k counts empty
  // entries too: with "a.bmp||b.bmp", a hit on b.bmp at 5,6 answers "2|5|6".
  for (size_t k = 0; k < names.size(); ++k) {
    if (names[k].empty()) continue;
    const Sprite* best = nullptr;
    for (const Sprite& s : sprites_) {
      if (s.name != names[k] || s.word != words) continue;
      // Only the top-left corner has to lie in the region, edges included; the sprite's size plays
      // no part.
      if (s.x < x1 || s.x > x2 || s.y < y1 || s.y > y2) continue;
      // Rows compare before columns: of sprites at 50,10 and 5,20, direction 3 takes the lowest,
      // 5,20, and any other direction the topmost, 50,10. At the same place the one shown first
      // stays.
      const bool better = best == nullptr ||
                          (dir == 3 ? std::pair(s.y, s.x) > std::pair(best->y, best->x)
                                    : std::pair(s.y, s.x) < std::pair(best->y, best->x));
      if (better) best = &s;
    }
    if (best == nullptr) continue;
    if (auto declared = declared_.find(names[k]); declared != declared_.end()) {
      const SearchParameters& want = declared->second;
      if (want.delta != asked.delta || std::abs(want.similarity - asked.similarity) > 1e-9 ||
          want.direction != asked.direction) {
        refused += " [" + names[k] + " is searched with " + want.delta + "," + Num(want.similarity) +
                   "," + std::to_string(want.direction) + "]";
        // A refused name does not end the search; a later name in the list can still answer it.
        continue;
      }
    }
    return std::to_string(k) + "|" + std::to_string(best->x) + "|" + std::to_string(best->y);
  }
  return "-1|-1|-1";
}

void World::Click(Button button) {
  std::vector<std::function<void(World&)>> actions;
  {
    std::lock_guard lock(mutex_);
    const auto [mx, my] = mouse_;
    // The right and bottom edges are outside: a sprite at x 400 with width 20 is hit from 400 to
    // 419. Rectangle rules below include both ends.
    auto inside = [&](const Sprite& s) {
      return mx >= s.x && mx < s.x + s.w && my >= s.y && my < s.y + s.h;
    };
    for (const ClickRule& rule : click_rules_) {
      if (rule.button != button) continue;
      bool hit;
      if (rule.name.empty()) {
        hit = mx >= rule.x1 && mx <= rule.x2 && my >= rule.y1 && my <= rule.y2;
      } else {
        hit = std::any_of(sprites_.begin(), sprites_.end(),
                          [&](const Sprite& s) { return s.name == rule.name && inside(s); });
      }
      if (hit) actions.push_back(rule.action);
    }
    // Hits were decided above, so a clicked sprite's rule still runs although the sprite is gone
    // by then, and an action that shows the same name again keeps it. Right clicks hide nothing.
    if (button != Button::Right) {
      std::erase_if(sprites_, [&](const Sprite& s) { return s.hide_on_click && inside(s); });
    }
  }
  // Run after the lock is released, on copies, so actions may add rules to this world without
  // disturbing the list being walked.
  for (auto& action : actions) action(*this);
}

void World::Key(int vk) {
  std::vector<std::function<void(World&)>> actions;
  {
    std::lock_guard lock(mutex_);
    auto [first, last] = key_rules_.equal_range(vk);
    for (auto it = first; it != last; ++it) actions.push_back(it->second);
  }
  for (auto& action : actions) action(*this);
}

void World::Text(const std::string& text) {
  std::vector<std::function<void(World&, const std::string&)>> actions;
  {
    std::lock_guard lock(mutex_);
    actions = text_rules_;
  }
  for (auto& action : actions) action(*this, text);
}

void World::Wheel() {
  std::vector<std::function<void(World&)>> actions;
  {
    std::lock_guard lock(mutex_);
    actions = wheel_rules_;
  }
  for (auto& action : actions) action(*this);
}

// ---------------------------------------------------------------------------------------------

class ScriptedObject final : public ComponentObject {
 public:
  ScriptedObject(ScriptedComponent& owner, World& world, std::string version)
      : owner_(owner), world_(world), version_(std::move(version)) {}

  std::string Ver() override { return version_; }
  int SetPath(const std::string& folder) override { return Log("SetPath(" + folder + ")"), 1; }
  int SetDict(int index, const std::string& file) override {
    return Log("SetDict(" + std::to_string(index) + "," + file + ")"), 1;
  }
  int BindWindowEx(int64_t window, const std::string&, const std::string&, const std::string&,
                   const std::string&, int) override {
    return Log("BindWindowEx(" + std::to_string(window) + ")"), window != 0 ? 1 : 0;
  }
  std::string FindPicE(int x1, int y1, int x2, int y2, const std::string& names,
                       const std::string& delta, double sim, int dir) override {
    std::string refused;
    const std::string result = world_.Find(x1, y1, x2, y2, names, false, {delta, sim, dir}, refused);
    // Logged after the search because the line carries its result and refusals; anything the
    // search rules record stands before it.
    Log("FindPicE(" + Region(x1, y1, x2, y2) + "," + names + "," + delta + "," + Num(sim) + "," +
        std::to_string(dir) + ")=" + result + refused);
    return result;
  }
  std::string FindStrE(int x1, int y1, int x2, int y2, const std::string& words,
                       const std::string& colours, double sim) override {
    std::string refused;
    // Words are asked with direction 0, so a word declared through SearchedWith with another
    // direction is refused.
    const std::string result = world_.Find(x1, y1, x2, y2, words, true, {colours, sim, 0}, refused);
    Log("FindStrE(" + Region(x1, y1, x2, y2) + "," + words + "," + colours + "," + Num(sim) +
        ")=" + result + refused);
    return result;
  }
  int MoveTo(int x, int y) override {
    {
      std::lock_guard lock(world_.mutex_);
      world_.mouse_ = {x, y};
    }
    return Log("MoveTo(" + std::to_string(x) + "," + std::to_string(y) + ")"), 1;
  }
  int LeftClick() override { return Button("LeftClick", World::Button::Left); }
  int RightClick() override { return Button("RightClick", World::Button::Right); }
  int LeftDoubleClick() override { return Button("LeftDoubleClick", World::Button::Double); }
  int WheelDown() override {
    // Traced before the rules run, so their effects follow the call in the trace. KeyPress,
    // SendString and the clicks keep the same order.
    Log("WheelDown");
    world_.Wheel();
    return 1;
  }
  int KeyPress(int code) override {
    Log("KeyPress(" + std::to_string(code) + ")");
    world_.Key(code);
    return 1;
  }
  int KeyDown(int code) override { return Log("KeyDown(" + std::to_string(code) + ")"), 1; }
  int KeyUp(int code) override { return Log("KeyUp(" + std::to_string(code) + ")"), 1; }
  int SendString(int64_t window, const std::string& text) override {
    Log("SendString(" + std::to_string(window) + "," + text + ")");
    world_.Text(text);
    return 1;
  }

 private:
  static std::string Region(int x1, int y1, int x2, int y2) {
    return std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
           std::to_string(y2);
  }
  int Button(const char* name, World::Button button) {
    const Point at = world_.mouse();
    Log(std::string(name) + "@" + std::to_string(at.first) + "," + std::to_string(at.second));
    world_.Click(button);
    return 1;
  }
  void Log(std::string text) { owner_.Record(world_.slot(), std::move(text)); }

  ScriptedComponent& owner_;
  World& world_;
  std::string version_;
};

// ---------------------------------------------------------------------------------------------

ScriptedComponent::ScriptedComponent(VirtualClock& clock) : clock_(clock) {
  clock_.OnWait([this](const WaitRecord& wait) {
    std::string text = wait.range ? "Pause(" + std::to_string(wait.range->lo) + "-" +
                                        std::to_string(wait.range->hi) + ")=" + std::to_string(wait.ms)
                                  : "Wait(" + std::to_string(wait.ms) + ")";
    {
      std::lock_guard lock(mutex_);
      // The wait is stamped with its start, although the clock has already advanced when this
      // runs. A thread that has made no call yet is traced under its own slot.
      trace_.push_back({wait.at, wait.slot, t_last_window >= 0 ? t_last_window : wait.slot,
                        std::move(text)});
    }
    std::vector<std::function<void()>> due;
    {
      std::lock_guard lock(mutex_);
      const uint64_t now = clock_.Now();
      // Due actions are taken out under the lock and run after it, because this mutex is not
      // recursive and an action may call After or Record. They run in the order they were
      // registered, not by due time.
      for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->first <= now) {
          due.push_back(std::move(it->second));
          it = timers_.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (auto& action : due) action();
  });
}

// The hook captures this, so it has to go before the component does; the clock must outlive both.
ScriptedComponent::~ScriptedComponent() { clock_.OnWait(nullptr); }

World& ScriptedComponent::Window(int slot) {
  std::lock_guard lock(mutex_);
  auto& world = worlds_[slot];
  // Worlds are made on first use, held by pointer and never removed, so the returned reference
  // lasts as long as the component.
  if (!world) world = std::make_unique<World>(*this, slot);
  return *world;
}

std::unique_ptr<ComponentObject> ScriptedComponent::NewObject(int slot, std::string version) {
  return std::make_unique<ScriptedObject>(*this, Window(slot), std::move(version));
}

void ScriptedComponent::InstallInto(Runtime& rt, int slots) {
  for (int slot = 1; slot <= slots; ++slot) {
    rt.tables.SlotAutomation.Set(slot, std::make_shared<AutomationInstance>(NewObject(slot)));
    rt.tables.SlotWindows.Append(0x5000 + slot);
  }
  rt.tables.SetupAutomation.Set(std::make_shared<AutomationInstance>(NewObject(0)));
}

void ScriptedComponent::After(int64_t ms, std::function<void()> action) {
  std::lock_guard lock(mutex_);
  // With now at 1000000, After(100) is due at 1000100; two waits of 60 fire it at the end of the
  // second, at 1000120.
  timers_.emplace_back(clock_.Now() + ms, std::move(action));
}

void ScriptedComponent::Record(int window, std::string text) {
  // Later waits of this thread are traced under this window. The event keeps the caller's slot
  // apart from it: the two differ when a thread acts on another slot's window.
  t_last_window = window;
  std::lock_guard lock(mutex_);
  trace_.push_back({clock_.Now(), CurrentThreadRole().slot, window, std::move(text)});
}

std::vector<ScriptedComponent::Event> ScriptedComponent::Trace() const {
  std::lock_guard lock(mutex_);
  return trace_;
}

std::vector<std::string> ScriptedComponent::Lines(int window) const {
  std::vector<std::string> lines;
  for (const Event& e : Trace()) {
    if (e.window == window) lines.push_back(e.text);
  }
  return lines;
}

std::vector<std::string> ScriptedComponent::Calls(int window, const std::string& prefix) const {
  std::vector<std::string> calls;
  for (const Event& e : Trace()) {
    const bool wait = e.text.rfind("Wait(", 0) == 0 || e.text.rfind("Pause(", 0) == 0;
    if (e.window == window && !wait && e.text.rfind(prefix, 0) == 0) calls.push_back(e.text);
  }
  return calls;
}

Points ScriptedComponent::Clicks(int window, World::Button button) const {
  const char* name = button == World::Button::Left    ? "LeftClick@"
                     : button == World::Button::Right ? "RightClick@"
                                                      : "LeftDoubleClick@";
  Points points;
  for (const std::string& call : Calls(window, name)) {
    int x = 0, y = 0;
    // Skips the 10 characters of "LeftClick@", so "LeftClick@402,300" gives 402 and 300.
    std::sscanf(call.c_str() + std::char_traits<char>::length(name), "%d,%d", &x, &y);
    points.emplace_back(x, y);
  }
  return points;
}

}  // namespace orvane::testing
