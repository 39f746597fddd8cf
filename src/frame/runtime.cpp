/*
 * Starts and ends the panel's threads and keeps the records around them. A worker start first
 * checks the caller's own stop, then the slot's, before it reaches the pool; background tasks run
 * on separate threads in a list of their own. Shutdown waits for those tasks, then ends the
 * workers, and exits the process if one is still live.
 */
#include "frame/runtime.h"

#include <spdlog/spdlog.h>

#include <cstdlib>

namespace orvane {

Runtime::Runtime(FormModel& form_model, Clock& clock_port)
    : form(form_model), clock(clock_port), workers([this](int slot) {
        if (slot <= list().RowCount()) list().SetStatus(slot, kWorkerFailedText);
      }) {
  // Build the logger registry here, before any worker thread can be the first to log.
  spdlog::default_logger_raw();
}

Runtime::~Runtime() { EndAllThreadsOrExit(); }

bool Runtime::EndAllThreads() {
  workers.EndAll();
  return workers.Live().empty();
}

void Runtime::EndAllThreadsOrExit() {
  WaitForBackground();
  if (!EndAllThreads()) {
    // A thread still running would read what is about to be freed: end the process instead.
    spdlog::critical("threads still running at shutdown: the process ends now");
    // _Exit runs no destructors or exit handlers, so log lines still buffered would be lost
    // without this flush.
    spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& logger) { logger->flush(); });
    std::_Exit(kThreadsLeftExitCode);
  }
}

ThreadHandle Runtime::StartThread(WorkerEntry entry, int slot) {
  CheckStop();
  if (StopRequested(slot)) {
    spdlog::info("slot {} is stopped: no thread started", slot);
    return nullptr;
  }
  return workers.Start(std::move(entry), slot);
}

ThreadHandle Runtime::StartListedThread(GrowingList<ThreadHandle>& list, WorkerEntry entry, int slot) {
  CheckStop();
  ThreadHandle handle;
  if (StopRequested(slot)) {
    spdlog::info("slot {} is stopped: no thread started", slot);
  } else {
    // Held until Go, so the routine cannot run before its handle is in the list. A stopped slot
    // still appends its null handle.
    handle = workers.Start(std::move(entry), slot, /*held=*/true);
  }
  list.Append(handle);
  if (handle) handle->Go();
  return handle;
}

void Runtime::NoteStarted(const ThreadHandle& handle) {
  if (!handle) return;
  std::lock_guard lock(last_started_mutex_);
  last_started_.push_back(handle);
}

std::vector<ThreadHandle> Runtime::LastStarted() {
  std::lock_guard lock(last_started_mutex_);
  return last_started_;
}

void Runtime::ClearLastStarted() {
  std::lock_guard lock(last_started_mutex_);
  last_started_.clear();
}

void Runtime::NoteStartMarking(int slot) {
  // Each marking takes a fresh number: if StartMarkings() gave 7, a later marking stores at least
  // 8 and StartMarkedSince(slot, 7) turns true.
  if (slot >= 1 && slot <= kSlotCount) last_start_marking_[slot - 1].store(++markings_);
}

bool Runtime::StartMarkedSince(int slot, uint64_t since) const {
  return slot >= 1 && slot <= kSlotCount && last_start_marking_[slot - 1].load() > since;
}

void Runtime::MarkStatus(int slot, const std::string& text) {
  list().SetStatus(slot, text);
  // Read back from the row, so a slot without a row gets an empty entry rather than `text`.
  tables.SlotStatus.Set(slot, list().Status(slot));
}

void Runtime::RunBackground(std::function<void()> task) {
  std::vector<Background> finished;
  {
    std::lock_guard lock(background_mutex_);
    for (auto it = background_.begin(); it != background_.end();) {
      if (it->done->load()) {
        finished.push_back(std::move(*it));
        it = background_.erase(it);
      } else {
        ++it;
      }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    background_.push_back({std::thread([task = std::move(task), done] {
                             task();
                             done->store(true);
                           }),
                           done});
  }
  // Joined with the lock released; setting `done` is each thread's last step, so these joins are
  // brief.
  for (Background& b : finished) b.thread.join();
}

void Runtime::WaitForBackground() {
  std::vector<Background> threads;
  {
    std::lock_guard lock(background_mutex_);
    // Swapped out under the lock and joined outside it, so a task being waited for can still call
    // RunBackground without deadlock.
    threads.swap(background_);
  }
  for (auto& b : threads) b.thread.join();
}

size_t Runtime::BackgroundCount() {
  std::lock_guard lock(background_mutex_);
  return background_.size();
}

}  // namespace orvane
