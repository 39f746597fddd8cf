// The search work of the whole process against a budget of CPU.
//
// Every search of a slot is charged with the CPU time it took. While all slots together search
// more than the budget allows, the slots that search the most have their poll floor stretched, so
// that the loops that poll search less often and the work fits the budget again; the slots that
// search less than an even share are never held back. Only the poll floor is stretched (a loop
// pass that has no pause of its own), never a pause a routine names, and never past
// kLongestWaitMs, so every polling loop still looks at least about once a second.
//
// With the process's CPU counted (CountProcessCpu, as the program does), the budget holds the
// whole panel while its slots poll: the searches may take the budget less what the rest of the
// panel takes meanwhile (the threads' waits and wake-ups, input, the window), though never less
// than a quarter of it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <string>

#include "frame/tables.h"
#include "platform/thread_time.h"

namespace orvane {

class SearchBudget {
 public:
  // Half a core: what 200 polling slots may take on a machine that also runs their game clients.
  static constexpr double kDefaultCores = 0.5;
  // The longest a stretched poll floor waits.
  static constexpr int64_t kLongestWaitMs = 900;
  // How often the shares are worked out anew (from each slot's search work over about the last
  // kSmoothMs: a stretched floor makes a slot search in bursts), and the run log told how the floor
  // stands.
  static constexpr int64_t kPeriodMs = 500;
  static constexpr int64_t kSmoothMs = 3000;
  static constexpr int64_t kReportMs = 10'000;

  explicit SearchBudget(double cores = kDefaultCores);

  // The budget in cores of CPU (more than 0; anything else is taken as the default).
  void SetCores(double cores);
  double cores() const;

  // The CPU time of the calling thread in microseconds, read before and after each search (tests
  // give a clock of their own).
  std::function<int64_t()> work_clock = platform::ThreadCpuMicros;
  // The CPU time of the whole process in clock microseconds; empty: the searches alone count.
  std::function<int64_t()> process_clock;
  // Counts the process's CPU, on a clock that runs `scale` times real time.
  void CountProcessCpu(double scale);

  // One search of `slot` (0: the desktop) that took `work_us` microseconds of CPU, charged at clock
  // time `now_ms`. On a clock run faster than real time, `work_us` is in clock microseconds.
  void Charge(int slot, int64_t work_us, uint64_t now_ms);

  // How long one pass of a poll loop of `slot` waits, beginning at `now_ms`: `floor_ms`, or longer
  // (up to kLongestWaitMs) while the process searches more than the budget and this slot has
  // searched past its share. The caller calls PollDone when the wait is over: the run log gives the
  // longest time between two polls of one loop, in real time, without the pauses the routine made
  // in between (a cast's 25 s is the routine's, not the poll floor's).
  int64_t PollWait(int slot, int64_t floor_ms, uint64_t now_ms);
  void PollDone();

  // What the last period showed (for the run log and the benches).
  struct Figures {
    double cores_used = 0;     // CPU of all searches, per second
    double other_cores = 0;    // the rest of the process's CPU (with the process's CPU counted)
    double searches_per_s = 0;
    double share_cores = 0;    // what a slot that searches the most may use; 0: no limit
    int64_t longest_wait_ms = 0;  // of the poll waits the period gave
  };
  Figures Last() const;

 private:
  static constexpr double kUnlimited = std::numeric_limits<double>::infinity();
  struct SlotAccount {
    int64_t work_us = 0;     // in this period
    double rate = 0;         // cores, smoothed over about kSmoothMs
    double balance_us = 0;   // what the slot may still search before its floor stretches
    uint64_t refilled_ms = 0;
  };

  // Works out the shares when a period has passed; the mutex is held.
  void Settle(uint64_t now_ms);
  void Report(uint64_t now_ms);
  // ", less … cores the rest of the panel takes", with the process's CPU counted.
  std::string OtherWork() const;

  mutable std::mutex mutex_;
  double cores_;
  // What the shares add up to, as a part of what the searches may take (see Settle).
  static constexpr double kAim = 0.97, kAimStep = 0.05, kLowestAim = 0.5;
  double share_ = kUnlimited;  // cores a slot may use while the budget is short
  double aim_ = 1;
  std::array<SlotAccount, kSlotCount + 1> slots_{};
  uint64_t period_start_ms_ = 0;
  bool started_ = false;
  int64_t period_searches_ = 0;
  int64_t period_process_us_ = -1;  // the process's CPU when the period began; -1: not read yet
  double other_ = 0;                // the rest of the process's CPU, cores, smoothed
  int64_t period_longest_wait_ = 0;
  Figures last_;
  // For the run log: since the last report line.
  uint64_t reported_ms_ = 0;
  int64_t report_searches_ = 0, report_work_us_ = 0, report_waits_ = 0, report_stretched_ = 0;
  int64_t report_wait_sum_ = 0, report_longest_wait_ = 0, report_longest_pass_ = 0;
};

}  // namespace orvane
