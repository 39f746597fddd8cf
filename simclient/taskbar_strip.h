// The simulated taskbar strip, shared by its X11 and Windows builds: which clients get a button,
// where the buttons lie, how the strip is painted, and what a click on a button does.
#pragma once

#include <strings.h>

#include <cstdint>
#include <set>
#include <vector>

#include "engine/image.h"
#include "platform/processes.h"
#include "platform/windows.h"
#include "simclient/art.h"
#include "simclient/places.h"
#include "simclient/scenario.h"

namespace orvane::sim {

// The running clients with a window on this desktop (another display's never get one here, so
// they are left out before any look-up), by process id (the order they started in).
// Windows are looked up only while the processes change or some have no window yet: with 200
// clients that look-up is the taskbar's whole cost.
class TaskbarClients {
 public:
  std::vector<int64_t> Poll() {
    std::set<int64_t> running;
    if (const auto processes = platform::ListProcesses()) {
      for (const auto& p : *processes)
        if (strcasecmp(p.image_name.c_str(), "zhengtu.dat") == 0 && platform::OnOurDesktop(p.pid))
          running.insert(p.pid);
    }
    if (running != running_ || shown_.size() != running.size()) {
      running_ = std::move(running);
      shown_.clear();
      for (const auto& w : platform::ListTopLevelWindows())
        if (running_.count(w.process_id)) shown_.insert(w.process_id);
    }
    return {shown_.begin(), shown_.end()};
  }

 private:
  std::set<int64_t> running_, shown_;
};

// Brings the client's window to the front, as a click on its taskbar button does. False when it
// shows none.
inline bool RaiseClient(int64_t pid) {
  for (const auto& w : platform::ListTopLevelWindows()) {
    if (w.process_id != pid) continue;
    platform::ActivateWindow(w.window);
    return true;
  }
  return false;
}

// The strip across the bottom of a screen `width` pixels wide, at the taskbar's place: one button
// picture per client, left to right from the taskbar's left place.
struct TaskbarStrip {
  static constexpr int kButtonStep = 70;  // from one button to the next

  int width = 0, top = 0, height = 0, left = 0;
  const engine::Image* button = nullptr;

  static TaskbarStrip Make(int screen_width, const Places& places, const engine::Image& button) {
    return {screen_width, places.taskbar_y1, places.taskbar_y2 - places.taskbar_y1 + 1, places.taskbar_left, &button};
  }
  bool Fits() const { return height >= button->height; }
  int ButtonX(size_t i) const { return left + 10 + int(i) * kButtonStep; }
  int ButtonY() const { return (height - button->height) / 2; }
  // The client whose button lies at strip pixel column `x`; -1 where there is none.
  int ButtonAt(int x, size_t clients) const {
    for (size_t i = 0; i < clients; ++i)
      if (x >= ButtonX(i) && x < ButtonX(i) + button->width) return int(i);
    return -1;
  }
  void Paint(size_t clients, const Rect& strip, uint32_t* out, int stride) const {
    for (int y = strip.y1; y <= strip.y2; ++y) {
      for (int x = strip.x1; x <= strip.x2; ++x) {
        uint32_t c = y == 0 ? kPanelEdge : kStripColour;
        const int i = ButtonAt(x, clients);
        if (i >= 0 && y >= ButtonY() && y < ButtonY() + button->height) c = button->At(x - ButtonX(size_t(i)), y - ButtonY());
        out[size_t(y - strip.y1) * size_t(stride) + size_t(x - strip.x1)] = c;
      }
    }
  }
};

}  // namespace orvane::sim
