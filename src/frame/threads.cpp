#include "frame/threads.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <exception>
#include <system_error>
#include <thread>

namespace orvane {

bool WorkerThread::Finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

bool WorkerThread::WaitFinished(int64_t ms) {
  std::unique_lock lock(mutex_);
  return finished_cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return finished_; });
}

void WorkerThread::MarkFinished() {
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  finished_cv_.notify_all();
}

ThreadHandle Workers::Start(WorkerEntry entry, int slot) {
  auto worker = std::make_shared<WorkerThread>(slot);
  try {
    std::thread([worker, entry = std::move(entry), on_failure = on_failure_]() mutable {
      ThreadRole& role = CurrentThreadRole();
      role.stop = &worker->stop_;
      role.slot = worker->slot();
      {
        WorkerEntry run = std::move(entry);  // gone before the thread reports itself finished
        try {
          run(worker->slot());
        } catch (const WorkerEnded&) {
          spdlog::debug("slot {}: worker ended", worker->slot());
        } catch (const std::exception& error) {
          spdlog::error("slot {}: worker failed: {}", worker->slot(), error.what());
          if (on_failure) on_failure(worker->slot());
        } catch (...) {
          spdlog::error("slot {}: worker failed with an unknown error", worker->slot());
          if (on_failure) on_failure(worker->slot());
        }
      }
      role = ThreadRole{};
      worker->MarkFinished();
    }).detach();
  } catch (const std::system_error& error) {
    spdlog::error("slot {}: cannot create a thread: {}", slot, error.what());
    return nullptr;
  }
  std::lock_guard lock(mutex_);
  std::erase_if(live_, [](const ThreadHandle& t) { return t->Finished(); });
  live_.push_back(worker);
  return worker;
}

std::vector<ThreadHandle> Workers::Live() {
  std::lock_guard lock(mutex_);
  std::erase_if(live_, [](const ThreadHandle& t) { return t->Finished(); });
  return live_;
}

int Workers::EndWhere(const std::function<bool(int slot)>& pick) {
  std::vector<ThreadHandle> chosen;
  for (const ThreadHandle& thread : Live()) {
    if (pick(thread->slot())) chosen.push_back(thread);
  }
  for (const ThreadHandle& thread : chosen) thread->stop_source().RequestStop();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndBoundMs);
  for (const ThreadHandle& thread : chosen) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (!thread->WaitFinished(std::max<int64_t>(left.count(), 0))) {
      spdlog::error("slot {}: thread did not end within {} ms", thread->slot(), kEndBoundMs);
    }
  }
  return static_cast<int>(chosen.size());
}

bool EndThread(const ThreadHandle& thread, int64_t bound_ms) {
  if (!thread) return false;
  thread->stop_source().RequestStop();
  if (thread->WaitFinished(bound_ms)) return true;
  spdlog::error("slot {}: thread did not end within {} ms", thread->slot(), bound_ms);
  return false;
}

}  // namespace orvane
