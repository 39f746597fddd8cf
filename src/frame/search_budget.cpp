#include "frame/search_budget.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "frame/clock.h"

namespace orvane {

namespace {

// The passes of the calling thread's poll loop, in real time: when its last poll wait began and
// ended, and what the thread had waited in all by then.
struct PollPasses {
  const SearchBudget* budget = nullptr;
  int64_t began_ms = 0, ended_ms = 0, waited_ms = 0;
};
thread_local PollPasses t_passes;

int64_t RealMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The level L at which the slots' rates, each cut to at most L, add up to `budget`: every slot
// that searches less than L keeps what it searches, the others share what is left evenly.
double Level(std::vector<double> rates, double budget) {
  std::sort(rates.begin(), rates.end());
  double left = budget;
  for (std::size_t i = 0; i < rates.size(); ++i) {
    const double even = left / double(rates.size() - i);
    if (rates[i] > even) return even;
    left -= rates[i];
  }
  return rates.empty() ? budget : rates.back();
}

}  // namespace

SearchBudget::SearchBudget(double cores) : cores_(kDefaultCores) { SetCores(cores); }

void SearchBudget::SetCores(double cores) {
  std::lock_guard lock(mutex_);
  cores_ = cores > 0 ? cores : kDefaultCores;
}

double SearchBudget::cores() const {
  std::lock_guard lock(mutex_);
  return cores_;
}

void SearchBudget::CountProcessCpu(double scale) {
  const double per_clock_us = scale > 0 ? scale : 1.0;
  process_clock = [per_clock_us] { return int64_t(double(platform::ProcessCpuMicros()) / per_clock_us); };
}

SearchBudget::Figures SearchBudget::Last() const {
  std::lock_guard lock(mutex_);
  return last_;
}

void SearchBudget::Charge(int slot, int64_t work_us, uint64_t now_ms) {
  if (slot < 0 || slot > kSlotCount || work_us < 0) return;
  std::lock_guard lock(mutex_);
  Settle(now_ms);
  SlotAccount& a = slots_[std::size_t(slot)];
  a.work_us += work_us;
  if (share_ != kUnlimited) a.balance_us -= double(work_us);
  ++period_searches_;
  ++report_searches_;
  report_work_us_ += work_us;
}

int64_t SearchBudget::PollWait(int slot, int64_t floor_ms, uint64_t now_ms) {
  std::lock_guard lock(mutex_);
  Settle(now_ms);
  const int64_t real = RealMs();
  if (t_passes.budget == this && t_passes.ended_ms > 0) {
    // The last poll wait, then the pass without the routine's own waits.
    const int64_t own_waits = WaitedMsOnThisThread() - t_passes.waited_ms;
    const int64_t interval = (t_passes.ended_ms - t_passes.began_ms) + (real - t_passes.ended_ms - own_waits);
    report_longest_pass_ = std::max(report_longest_pass_, interval);
  }
  t_passes = {this, real, 0, 0};
  int64_t wait = floor_ms;
  if (share_ != kUnlimited && slot >= 0 && slot <= kSlotCount) {
    SlotAccount& a = slots_[std::size_t(slot)];
    const double per_ms = share_ * 1000;  // microseconds of search a millisecond
    a.balance_us += per_ms * double(now_ms - a.refilled_ms);
    a.refilled_ms = now_ms;
    // A slot that searched less than its share may catch up a little, no more; a debt beyond the
    // longest wait is not carried into the next pass.
    a.balance_us = std::clamp(a.balance_us, -per_ms * double(kLongestWaitMs), per_ms * double(kPeriodMs));
    if (a.balance_us < 0) {
      const int64_t owed = int64_t(-a.balance_us / per_ms) + 1;
      wait = std::max(floor_ms, std::min(owed, std::max(floor_ms, kLongestWaitMs)));
    }
  }
  ++report_waits_;
  report_wait_sum_ += wait;
  if (wait > floor_ms) ++report_stretched_;
  report_longest_wait_ = std::max(report_longest_wait_, wait);
  period_longest_wait_ = std::max(period_longest_wait_, wait);
  return wait;
}

void SearchBudget::PollDone() {
  if (t_passes.budget != this) return;
  t_passes.ended_ms = RealMs();
  t_passes.waited_ms = WaitedMsOnThisThread();
}

void SearchBudget::Settle(uint64_t now_ms) {
  if (!started_) {
    started_ = true;
    period_start_ms_ = reported_ms_ = now_ms;
    period_process_us_ = process_clock ? process_clock() : -1;
    return;
  }
  if (now_ms < period_start_ms_ + uint64_t(kPeriodMs)) return;
  const double elapsed_us = double(now_ms - period_start_ms_) * 1000;
  const double weight = std::min(1.0, double(now_ms - period_start_ms_) / double(kSmoothMs));
  std::vector<double> rates;
  double total = 0, highest = 0, period_work_us = 0;
  for (SlotAccount& a : slots_) {
    period_work_us += double(a.work_us);
    a.rate += weight * (double(a.work_us) / elapsed_us - a.rate);
    a.work_us = 0;
    if (a.rate <= 1e-9) continue;
    rates.push_back(a.rate);
    total += a.rate;
    highest = std::max(highest, a.rate);
  }
  // What the rest of the panel took leaves that much less to the searches.
  if (process_clock) {
    const int64_t process_us = process_clock();
    if (period_process_us_ >= 0) {
      const double other = std::max(0.0, double(process_us - period_process_us_) - period_work_us) / elapsed_us;
      other_ += weight * (other - other_);
    }
    period_process_us_ = process_us;
  }
  const double allowed = std::max(cores_ / 4, cores_ - other_);
  const bool was_limited = share_ != kUnlimited;
  if (was_limited) {
    // The slots held back search more than their share where their routines search beside the
    // polls (no floor holds that back): the shares aim lower by what the searches go over, a
    // little each period, and higher again while they stay under. The aim is a few hundredths
    // under the budget, so that the swings from one period to the next stay within it.
    const double error = (kAim * allowed - total) / allowed;
    aim_ = std::clamp(aim_ + std::clamp(0.5 * error, -kAimStep, kAimStep), kLowestAim, 1.0);
  }
  if (total > allowed) {
    share_ = Level(std::move(rates), allowed * aim_);
  } else if (was_limited && total < 0.9 * allowed) {
    // Searching less now: the share grows a quarter a period until nobody reaches it.
    share_ *= 1.25;
    if (share_ > 2 * highest) share_ = kUnlimited, aim_ = 1;
  }
  if (!was_limited && share_ != kUnlimited)
    for (SlotAccount& a : slots_) a.balance_us = 0, a.refilled_ms = now_ms;
  last_.cores_used = total;
  last_.other_cores = other_;
  last_.searches_per_s = double(period_searches_) * 1000 / double(now_ms - period_start_ms_);
  last_.share_cores = share_ == kUnlimited ? 0 : share_;
  last_.longest_wait_ms = period_longest_wait_;
  period_searches_ = 0;
  period_longest_wait_ = 0;
  period_start_ms_ = now_ms;
  if (!was_limited && share_ != kUnlimited) {
    spdlog::info("search budget: the slots search {:.2f} cores, more than the budget of {:.2f}{}: the poll "
                 "floor of those that search the most stretches, each may search {:.4f} cores",
                 total, cores_, OtherWork(), share_);
  } else if (was_limited && share_ == kUnlimited) {
    spdlog::info("search budget: the slots search {:.2f} cores, within the budget of {:.2f}{}: the poll "
                 "floor no longer stretches", total, cores_, OtherWork());
  }
  if (now_ms >= reported_ms_ + uint64_t(kReportMs)) Report(now_ms);
}

std::string SearchBudget::OtherWork() const {
  return process_clock ? fmt::format(", less {:.3f} cores the rest of the panel takes", other_) : std::string();
}

void SearchBudget::Report(uint64_t now_ms) {
  const double seconds = double(now_ms - reported_ms_) / 1000;
  if (report_searches_ > 0 || report_waits_ > 0) {
    const std::string polls =
        report_waits_ == 0 ? std::string("no poll loop")
        : report_stretched_ == 0
            ? fmt::format("the poll floor not stretched; longest time between two polls of one loop {:.3f} s",
                          double(report_longest_pass_) / 1000)
            : fmt::format("the poll floor stretched in {} of {} passes, to {} ms on average, {} ms at most; "
                          "longest time between two polls of one loop {:.3f} s",
                          report_stretched_, report_waits_, report_wait_sum_ / std::max<int64_t>(1, report_waits_),
                          report_longest_wait_, double(report_longest_pass_) / 1000);
    spdlog::info("search budget: {:.0f} searches/s, {:.3f} cores of search work (budget {:.2f}{}); {}",
                 double(report_searches_) / seconds, double(report_work_us_) / 1e6 / seconds, cores_, OtherWork(),
                 polls);
  }
  reported_ms_ = now_ms;
  report_searches_ = report_work_us_ = report_waits_ = report_stretched_ = 0;
  report_wait_sum_ = report_longest_wait_ = report_longest_pass_ = 0;
}

}  // namespace orvane
