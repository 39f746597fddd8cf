// Worker threads: started with one slot number, ended cooperatively (frame/stop.h).
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "frame/stop.h"
#include "frame/tables.h"

namespace orvane {

using WorkerEntry = std::function<void(int slot)>;

class WorkerThread {
 public:
  explicit WorkerThread(int slot) : slot_(slot) {}
  int slot() const { return slot_; }
  StopSource& stop_source() { return stop_; }
  bool Finished() const;
  // Waits until the thread has gone; false when `ms` passed first.
  bool WaitFinished(int64_t ms);
  // Lets a thread started held run its entry.
  void Go();

 private:
  friend class Workers;
  void MarkFinished();
  // Blocks a held thread until Go() or a stop; false on a stop.
  bool WaitForGo();

  const int slot_;
  StopSource stop_;
  mutable std::mutex mutex_;
  std::condition_variable finished_cv_;
  bool finished_ = false;
  bool go_ = true;
};

// Every worker and companion thread the process has started and that has not yet gone, whichever
// handle list holds it (or none, once a later button press dropped its handle).
class Workers {
 public:
  // Called on the worker's own thread when its entry failed with an error.
  using FailureHandler = std::function<void(int slot)>;
  static constexpr int64_t kEndBoundMs = 5'000;

  explicit Workers(FailureHandler on_failure) : on_failure_(std::move(on_failure)) {}

  // Runs entry(slot) on a new thread: at once, or, when `held`, once the handle's Go() is called
  // (so the caller can file the handle before the routine runs). A thread that cannot be created
  // gives a null handle.
  ThreadHandle Start(WorkerEntry entry, int slot, bool held = false);
  std::vector<ThreadHandle> Live();
  // Ends every live thread whose slot `pick` chooses: all are asked at once, then awaited, each
  // within kEndBoundMs (a thread past the bound is logged and left). Threads started meanwhile on
  // a chosen slot are ended too: the pass repeats until none of them is left. Returns how many
  // were ended.
  int EndWhere(const std::function<bool(int slot)>& pick);

 private:
  FailureHandler on_failure_;
  std::mutex mutex_;
  std::vector<ThreadHandle> live_;
};

// Ends one thread and returns once it has gone (or the bound passed, which is logged).
bool EndThread(const ThreadHandle& thread, int64_t bound_ms = Workers::kEndBoundMs);

// Runs `release` when the calling worker thread ends, however it ends (its routine returned,
// failed, or was ended). Does nothing on a thread that is not a worker. The automation instance
// uses it to let go of keys a routine still held down.
void AtWorkerExit(std::function<void()> release);

}  // namespace orvane
