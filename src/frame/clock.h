// The one port through which every wait of the system passes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace orvane {

// A wait's length was drawn from [lo, hi] (a random pause) rather than fixed.
struct WaitRange {
  int64_t lo;
  int64_t hi;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since a fixed start.
  virtual uint64_t TickCount() = 0;
  // Waits `ms` milliseconds; a negative `ms` waits without end. On a worker the wait ends early and
  // the worker unwinds when its thread is ended.
  virtual void Wait(int64_t ms, std::optional<WaitRange> range) = 0;
};

// Runs the window's event loop, nested, for `ms` milliseconds (0: handle what is pending once).
// The UI installs it on the window thread, so long handlers keep the window responsive.
using EventPump = std::function<void(int64_t ms)>;
void MakeWindowThread(EventPump pump);

class RealClock final : public Clock {
 public:
  uint64_t TickCount() override;
  void Wait(int64_t ms, std::optional<WaitRange> range) override;
};

}  // namespace orvane
