#include "frame/threads.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <exception>
#include <system_error>
#include <thread>

namespace orvane {

namespace {

// The calling worker's exit actions; null on threads that are not workers.
thread_local std::vector<std::function<void()>>* t_exit_actions = nullptr;

void RunExitActions(std::vector<std::function<void()>>& actions, int slot) {
  // Newest first, like destructors; an action's failure does not keep the others from running.
  while (!actions.empty()) {
    std::function<void()> action = std::move(actions.back());
    actions.pop_back();
    try {
      action();
    } catch (...) {
      spdlog::error("slot {}: a release at thread end failed", slot);
    }
  }
}

}  // namespace

void AtWorkerExit(std::function<void()> release) {
  if (t_exit_actions != nullptr) t_exit_actions->push_back(std::move(release));
}

bool WorkerThread::Finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

bool WorkerThread::WaitFinished(int64_t ms) {
  std::unique_lock lock(mutex_);
  return finished_cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return finished_; });
}

void WorkerThread::Go() {
  {
    std::lock_guard lock(mutex_);
    go_ = true;
  }
  finished_cv_.notify_all();
}

bool WorkerThread::WaitForGo() {
  std::unique_lock lock(mutex_);
  while (!go_) {
    if (stop_.StopRequested()) return false;
    finished_cv_.wait_for(lock, std::chrono::milliseconds(20));
  }
  return !stop_.StopRequested();
}

void WorkerThread::MarkFinished() {
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  finished_cv_.notify_all();
}

ThreadHandle Workers::Start(WorkerEntry entry, int slot, bool held) {
  auto worker = std::make_shared<WorkerThread>(slot);
  worker->go_ = !held;
  try {
    std::thread([worker, entry = std::move(entry), on_failure = on_failure_]() mutable {
      ThreadRole& role = CurrentThreadRole();
      role.stop = &worker->stop_;
      role.slot = worker->slot();
      std::vector<std::function<void()>> exit_actions;
      t_exit_actions = &exit_actions;
      {
        WorkerEntry run = std::move(entry);  // gone before the thread reports itself finished
        try {
          if (worker->WaitForGo()) run(worker->slot());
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
      // Releases run with the stop ignored: they must reach the game even on a forced end.
      role.stop = nullptr;
      RunExitActions(exit_actions, worker->slot());
      t_exit_actions = nullptr;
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
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndBoundMs);
  std::set<const WorkerThread*> asked;
  int ended = 0;
  for (;;) {
    // Threads asked once and still running are past their bound; only new ones make another pass.
    std::vector<ThreadHandle> chosen;
    for (const ThreadHandle& thread : Live()) {
      if (pick(thread->slot()) && asked.insert(thread.get()).second) chosen.push_back(thread);
    }
    if (chosen.empty()) return ended;
    for (const ThreadHandle& thread : chosen) thread->stop_source().RequestStop();
    for (const ThreadHandle& thread : chosen) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (thread->WaitFinished(std::max<int64_t>(left.count(), 0))) {
        ++ended;
      } else {
        spdlog::error("slot {}: thread did not end within {} ms", thread->slot(), kEndBoundMs);
      }
    }
  }
}

bool EndThread(const ThreadHandle& thread, int64_t bound_ms) {
  if (!thread) return false;
  thread->stop_source().RequestStop();
  if (thread->WaitFinished(bound_ms)) return true;
  spdlog::error("slot {}: thread did not end within {} ms", thread->slot(), bound_ms);
  return false;
}

}  // namespace orvane
