// A clock for tests: records every wait and advances time without sleeping.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "frame/clock.h"

namespace orvane::testing {

struct WaitRecord {
  int64_t ms;                     // -1: endless
  std::optional<WaitRange> range; // set for random pauses
  int slot;                       // the waiting worker's slot, 0 elsewhere
  uint64_t at;                    // virtual time when the wait began
};

class VirtualClock final : public Clock {
 public:
  uint64_t TickCount() override { return now_.load(); }
  // Advances time by `ms` at once. An endless wait on a worker blocks until the worker is ended,
  // since nothing in virtual time would ever end it.
  void Wait(int64_t ms, std::optional<WaitRange> range) override;

  uint64_t Now() const { return now_.load(); }
  void Advance(int64_t ms) { now_ += ms; }
  std::vector<WaitRecord> Waits() const;
  // Total of the finite waits recorded.
  int64_t TotalWaited() const;
  void ClearWaits();
  // Runs after each wait has advanced the time (on the waiting thread): scenarios change the world here.
  void OnWait(std::function<void(const WaitRecord&)> hook);

 private:
  std::atomic<uint64_t> now_{1'000'000};
  mutable std::mutex mutex_;
  std::vector<WaitRecord> waits_;
  std::function<void(const WaitRecord&)> hook_;
};

}  // namespace orvane::testing
