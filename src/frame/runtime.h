// What one running panel shares: its tables, its form, its clock and its threads.
// Production has one; tests build their own.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame/clock.h"
#include "frame/tables.h"
#include "frame/threads.h"
#include "panel/form_model.h"

namespace orvane {

inline constexpr const char* kStopText = "停止";
// Shown in the row of a worker whose routine failed with an error (details are in the log).
inline constexpr const char* kWorkerFailedText = "运行出错，已停止";

class Runtime {
 public:
  Runtime(FormModel& form, Clock& clock);
  // Ends every thread still running, so none outlives what it reads.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Tables tables;
  FormModel& form;
  Clock& clock;
  Workers workers;
  // The wait of one pass of a loop that has no pause of its own (200 slots must not spin).
  int64_t poll_interval_ms = 50;
  // Set while the one-click login runs; a second press is refused.
  std::atomic<bool> login_running{false};

  AccountList& list() { return form.超级列表框1; }

  ThreadHandle StartThread(WorkerEntry entry, int slot) { return workers.Start(std::move(entry), slot); }

  // Writes `text` into the slot's status column, then copies that column into its SlotStatus entry.
  void MarkStatus(int slot, const std::string& text);
  bool StopRequested(int slot) const { return tables.SlotStatus.Get(slot) == kStopText; }

  // Runs `task` on a thread of its own that shutdown (and a test) can wait for.
  void RunBackground(std::function<void()> task);
  void WaitForBackground();

 private:
  std::mutex background_mutex_;
  std::vector<std::thread> background_;
};

}  // namespace orvane
