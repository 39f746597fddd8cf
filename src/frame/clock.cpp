#include "frame/clock.h"

#include <chrono>
#include <thread>

#include "frame/stop.h"

namespace orvane {

namespace {
EventPump& WindowPump() {
  thread_local EventPump pump;
  return pump;
}
}  // namespace

void MakeWindowThread(EventPump pump) {
  CurrentThreadRole().window_thread = true;
  WindowPump() = std::move(pump);
}

uint64_t RealClock::TickCount() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void RealClock::Wait(int64_t ms, std::optional<WaitRange>) {
  ThreadRole& role = CurrentThreadRole();
  if (role.stop != nullptr) {
    CheckStop();
    role.stop->WaitFor(ms);
    CheckStop();
    return;
  }
  if (role.window_thread && WindowPump()) {
    WindowPump()(ms);
    return;
  }
  if (ms < 0) {
    // Not a worker and no window: nothing can end this wait but the process.
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace orvane
