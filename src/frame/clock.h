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
  // Real milliseconds per clock millisecond: 1 but for a real clock run faster (tests, demos).
  virtual double Scale() const { return 1.0; }
};

// Runs the window's event loop, nested, for `ms` milliseconds (0: handle what is pending once).
// The UI installs it on the window thread, so long handlers keep the window responsive.
using EventPump = std::function<void(int64_t ms)>;
void MakeWindowThread(EventPump pump);

// Real milliseconds the calling thread has spent in timed waits of a RealClock so far (endless
// waits are not counted). A run compares it with its wall time to show its own overhead.
int64_t WaitedMsOnThisThread();

// The machine's clock, optionally run faster: with a scale of 0.1 every wait lasts a tenth of its
// length and the tick count runs ten times as fast, so routines see their own pacing unchanged while
// a run with long fixed waits plays in a fraction of the time. The order and content of input stay.
class RealClock final : public Clock {
 public:
  // `scale` in (0, 1]; anything else is taken as 1 (callers check what the operator gave).
  explicit RealClock(double scale = 1.0);
  static bool ValidScale(double scale) { return scale > 0.0 && scale <= 1.0; }

  uint64_t TickCount() override;
  void Wait(int64_t ms, std::optional<WaitRange> range) override;
  double Scale() const override { return scale_; }

 private:
  const double scale_;
  const uint64_t start_;  // real ms at construction; ticks run from there
};

}  // namespace orvane
