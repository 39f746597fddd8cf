/*
 * Scales a requested wait to real time, adds it to the calling thread's total, then spends it on
 * the worker's stop signal, the window's event pump or a plain sleep. Pump and total are
 * thread-local, so MakeWindowThread must run on the window thread itself.
 */
#include "frame/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "frame/stop.h"
#include "platform/precise_timers.h"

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

namespace {
thread_local int64_t t_waited_ms = 0;

uint64_t RealMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

int64_t WaitedMsOnThisThread() { return t_waited_ms; }

RealClock::RealClock(double scale) : scale_(ValidScale(scale) ? scale : 1.0), start_(RealMs()) {
  platform::UsePreciseTimers();
}

uint64_t RealClock::TickCount() {
  if (scale_ == 1.0) return RealMs();
  // At scale 0.1, 50 real ms after construction read as 500 ticks past start_.
  return start_ + static_cast<uint64_t>(static_cast<double>(RealMs() - start_) / scale_);
}

void RealClock::Wait(int64_t ms, std::optional<WaitRange>) {
  // At scale 0.1 a 4 ms wait would round to 0, so the minimum of 1 keeps it a pause; zero and
  // negative lengths pass through unscaled.
  if (ms > 0 && scale_ != 1.0) ms = std::max<int64_t>(1, std::llround(static_cast<double>(ms) * scale_));
  if (ms > 0) t_waited_ms += ms;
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
