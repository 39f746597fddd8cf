// Waiting for another thread to reach a state, with a deadline so a fault fails the test instead
// of hanging it. The deadline is a safety net, not a measurement: nothing is asserted about time.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace orvane::testing {

inline bool WaitUntil(const std::function<bool()>& done, int64_t deadline_ms = 20'000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace orvane::testing
