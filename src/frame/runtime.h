// What one running panel shares: its tables, its form, its clock and its threads.
// Production has one; tests build their own.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame/clock.h"
#include "frame/search_budget.h"
#include "frame/search_streaks.h"
#include "frame/tables.h"
#include "frame/threads.h"
#include "form/form_model.h"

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
  // The search work of all slots against its budget: stretches the poll floor while they search
  // more than it allows.
  SearchBudget search_budget;
  // Misses in a row of the same template search on a slot after which the run log gets one line
  // saying so (0: never); and the counts.
  int stuck_search_misses = SearchStreaks::kDefaultLimit;
  SearchStreaks search_streaks;
  // Set while the one-click login runs; a second press is refused.
  std::atomic<bool> login_running{false};

  AccountList& list() { return form.超级列表框1; }

  // Starts `entry` for the slot on a thread of its own. A slot whose stop is set (its SlotStatus
  // reads "停止") gets no new thread (null handle, logged), so nothing started in the middle of a
  // stop pass escapes it; a worker whose own thread has been ended unwinds instead.
  ThreadHandle StartThread(WorkerEntry entry, int slot);
  // The same, with the handle appended to `list` before the routine runs (a routine that reads
  // its list finds itself there).
  ThreadHandle StartListedThread(GrowingList<ThreadHandle>& list, WorkerEntry entry, int slot);

  // The workers the last start loop started (for unattended runs that wait for them).
  std::vector<ThreadHandle> LastStarted();
  void ClearLastStarted();
  void NoteStarted(const ThreadHandle& handle);

  // Counts presses of 全部停止; a start loop that sees the count change ends.
  uint64_t StopPresses() const { return stop_presses_.load(); }
  void NoteStopPress() { ++stop_presses_; }

  // Ends every thread still running, each within its bound; false when some did not end (then
  // nothing that reads this runtime may be torn down: the caller ends the process instead).
  bool EndAllThreads();
  // Waits for the background tasks, then ends every thread; when some thread does not end within
  // its bound, ends the process at once with kThreadsLeftExitCode (nothing may be torn down under
  // a thread still running). Shutdown calls it before it releases anything.
  void EndAllThreadsOrExit();
  static constexpr int kThreadsLeftExitCode = 3;

  // Writes `text` into the slot's status column, then copies that column into its SlotStatus entry.
  void MarkStatus(int slot, const std::string& text);
  // Start markings (a button's row marking before its worker starts) are counted, so a stop pass
  // can tell a row started again after 全部停止 was pressed from one it is to stop.
  void NoteStartMarking(int slot);
  uint64_t StartMarkings() const { return markings_.load(); }
  bool StartMarkedSince(int slot, uint64_t since) const;
  bool StopRequested(int slot) const { return tables.SlotStatus.Get(slot) == kStopText; }

  // Runs `task` on a thread of its own that shutdown (and a test) can wait for. Threads of
  // earlier tasks that have finished are joined here, so repeated presses keep none.
  void RunBackground(std::function<void()> task);
  void WaitForBackground();
  // Background threads kept (running, or finished since the last RunBackground).
  size_t BackgroundCount();

 private:
  struct Background {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex background_mutex_;
  std::vector<Background> background_;
  std::atomic<uint64_t> stop_presses_{0};
  std::atomic<uint64_t> markings_{0};
  std::array<std::atomic<uint64_t>, kSlotCount> last_start_marking_{};
  std::mutex last_started_mutex_;
  std::vector<ThreadHandle> last_started_;
};

}  // namespace orvane
