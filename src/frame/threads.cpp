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
  auto worker = std::make_shared<WorkerThread>(slot, next_id_.fetch_add(1), CurrentThreadRole().worker_id);
  worker->go_ = !held;
  try {
    std::thread([worker, entry = std::move(entry), on_failure = on_failure_]() mutable {
      ThreadRole& role = CurrentThreadRole();
      role.stop = &worker->stop_;
      role.slot = worker->slot();
      role.worker_id = worker->id();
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

int Workers::EndRounds(
    std::vector<ThreadHandle> round,
    const std::function<bool(const WorkerThread&, const std::set<uint64_t>& asked)>& next) {
  std::set<uint64_t> asked;
  int ended = 0;
  for (;;) {
    std::erase_if(round, [&](const ThreadHandle& t) { return !t || !asked.insert(t->id()).second; });
    if (round.empty()) return ended;
    for (const ThreadHandle& thread : round) thread->stop_source().RequestStop();
    const int64_t bound = end_bound_ms.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound);
    for (const ThreadHandle& thread : round) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (thread->WaitFinished(std::max<int64_t>(left.count(), 0))) {
        ++ended;
      } else {
        spdlog::error("slot {}: thread did not end within {} ms", thread->slot(), bound);
      }
    }
    // Threads asked once and still running are past their bound; only new ones make another round.
    round.clear();
    for (const ThreadHandle& thread : Live()) {
      if (next(*thread, asked)) round.push_back(thread);
    }
  }
}

int Workers::EndThreads(std::vector<ThreadHandle> threads) {
  return EndRounds(std::move(threads), [](const WorkerThread& thread, const std::set<uint64_t>& asked) {
    return asked.count(thread.parent()) > 0;
  });
}

int Workers::EndAll() {
  return EndRounds(Live(), [](const WorkerThread&, const std::set<uint64_t>&) { return true; });
}

bool EndThread(const ThreadHandle& thread, int64_t bound_ms) {
  if (!thread) return false;
  thread->stop_source().RequestStop();
  if (thread->WaitFinished(bound_ms)) return true;
  spdlog::error("slot {}: thread did not end within {} ms", thread->slot(), bound_ms);
  return false;
}

}  // namespace orvane
