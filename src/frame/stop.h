// Cooperative forced end of worker threads.
//
// Ending a worker sets its stop source; every wait and every component call of that worker checks it
// first and unwinds the worker by throwing WorkerEnded, which the thread entry catches. A worker so
// ends within one component call, holds no lock when it has gone, and leaves its instance usable.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orvane {

// Not derived from std::exception, so a routine's catch of ordinary errors does not swallow it.
struct WorkerEnded {};

class StopSource {
 public:
  void RequestStop();
  bool StopRequested() const { return stopped_.load(std::memory_order_acquire); }
  // Waits up to `ms` milliseconds, or without end when `ms` is negative; returns false when the
  // wait was cut short by a stop request.
  bool WaitFor(int64_t ms);

 private:
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
};

// The calling thread's role. Workers carry their slot and stop source; the window thread runs the
// UI's event loop inside its waits.
struct ThreadRole {
  StopSource* stop = nullptr;
  int slot = 0;
  uint64_t worker_id = 0;  // the worker's WorkerThread::id, 0 on other threads
  bool window_thread = false;
};

ThreadRole& CurrentThreadRole();

// Unwinds the calling worker when its thread has been ended; does nothing on other threads.
void CheckStop();

}  // namespace orvane
