#include "frame/stop.h"

namespace orvane {

void StopSource::RequestStop() {
  {
    std::lock_guard lock(mutex_);
    stopped_.store(true, std::memory_order_release);
  }
  wake_.notify_all();
}

bool StopSource::WaitFor(int64_t ms) {
  std::unique_lock lock(mutex_);
  auto stopped = [this] { return stopped_.load(std::memory_order_acquire); };
  // Waits longer than a few years are endless in practice; steady_clock cannot hold their deadline.
  constexpr int64_t kLongest = int64_t{1} << 40;
  if (ms < 0 || ms > kLongest) {
    wake_.wait(lock, stopped);
    return false;
  }
  return !wake_.wait_for(lock, std::chrono::milliseconds(ms), stopped);
}

ThreadRole& CurrentThreadRole() {
  thread_local ThreadRole role;
  return role;
}

void CheckStop() {
  const StopSource* stop = CurrentThreadRole().stop;
  if (stop != nullptr && stop->StopRequested()) throw WorkerEnded{};
}

}  // namespace orvane
