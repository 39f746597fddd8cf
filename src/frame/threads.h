// Worker threads: started with one slot number, ended cooperatively (frame/stop.h).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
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
  // Workers::Start gives each thread its id; a handle made elsewhere (a test's) has id 0.
  explicit WorkerThread(int slot, uint64_t id = 0, uint64_t parent = 0)
      : slot_(slot), id_(id), parent_(parent) {}
  int slot() const { return slot_; }
  // Unique for the process's life (a handle's address may be reused once its thread has gone).
  uint64_t id() const { return id_; }
  // The id of the worker thread that started this one (a companion), 0 when another thread did.
  uint64_t parent() const { return parent_; }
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
  const uint64_t id_;
  const uint64_t parent_;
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
  // How long each round of an end waits for one thread (tests shorten it).
  std::atomic<int64_t> end_bound_ms{kEndBoundMs};

  explicit Workers(FailureHandler on_failure) : on_failure_(std::move(on_failure)) {}

  // Runs entry(slot) on a new thread: at once, or, when `held`, once the handle's Go() is called
  // (so the caller can file the handle before the routine runs). A thread that cannot be created
  // gives a null handle.
  ThreadHandle Start(WorkerEntry entry, int slot, bool held = false);
  std::vector<ThreadHandle> Live();
  // Ends `threads` (taken by the caller when the stop was asked for) and the companions they start
  // while they end: each round asks all of its threads at once, then awaits them, each within
  // kEndBoundMs of the round's start (a thread past the bound is logged and left); the next round
  // takes the live threads that an asked thread started. A thread started meanwhile by anyone else
  // (a task button pressed during the stop) is left running. Returns how many were ended.
  int EndThreads(std::vector<ThreadHandle> threads);
  // Ends every live thread, round after round, also those started meanwhile, until none is left
  // that was not asked already. Returns how many were ended.
  int EndAll();

 private:
  // Rounds as above; `next` picks the following round's threads from the live ones.
  int EndRounds(std::vector<ThreadHandle> first,
                const std::function<bool(const WorkerThread&, const std::set<uint64_t>& asked)>& next);

  FailureHandler on_failure_;
  std::mutex mutex_;
  std::vector<ThreadHandle> live_;
  std::atomic<uint64_t> next_id_{1};
};

// Ends one thread and returns once it has gone (or the bound passed, which is logged).
bool EndThread(const ThreadHandle& thread, int64_t bound_ms = Workers::kEndBoundMs);

// Runs `release` when the calling worker thread ends, however it ends (its routine returned,
// failed, or was ended). Does nothing on a thread that is not a worker. The automation instance
// uses it to let go of keys a routine still held down.
void AtWorkerExit(std::function<void()> release);

}  // namespace orvane
