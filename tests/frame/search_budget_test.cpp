// The search budget on simulated time: slots that search at given costs and poll, and what the
// budget makes of their poll floors.
#include "frame/search_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "support/captured_log.h"

namespace orvane {
namespace {

constexpr int64_t kFloor = 50;

// A slot's loop: a pass of `searches` searches of `cost_us` each, then the poll floor; beside it
// searches the budget cannot hold back (a routine's own pauses), `fixed_us` every `fixed_every_ms`.
struct Loop {
  int slot;
  int searches;
  int64_t cost_us;
  int64_t fixed_us = 0;
  int64_t fixed_every_ms = 0;
};

struct Outcome {
  std::map<int, int64_t> work_us;        // charged per slot over the measured time
  std::map<int, int64_t> longest_wait;   // per slot
  std::map<int, int64_t> shortest_wait;  // per slot
  double seconds = 0;
  double Cores() const {
    int64_t total = 0;
    for (const auto& [slot, us] : work_us) total += us;
    return double(total) / 1e6 / seconds;
  }
};

// The process's CPU as a test's process clock sees it: what was charged so far, at what time.
struct ProcessCpu {
  uint64_t now_ms = 0;
  int64_t charged_us = 0;
};

// Runs the loops for `ms` of simulated time and measures the last `measure_ms` of it. Each poll
// loop runs on a thread of its own, as slots do. `cpu`, when given, follows the time and the charges.
Outcome Simulate(SearchBudget& budget, const std::vector<Loop>& loops, int64_t ms, int64_t measure_ms,
                 uint64_t start = 1000, ProcessCpu* cpu = nullptr) {
  struct Next {
    uint64_t at;
    std::size_t loop;
    bool fixed;
  };
  std::vector<Next> events;
  for (std::size_t i = 0; i < loops.size(); ++i) {
    events.push_back({start + i % 7, i, false});
    if (loops[i].fixed_every_ms > 0) events.push_back({start + 3 + i % 11, i, true});
  }
  Outcome out;
  out.seconds = double(measure_ms) / 1000;
  const uint64_t end = start + uint64_t(ms), from = end - uint64_t(measure_ms);
  for (;;) {
    auto next = std::min_element(events.begin(), events.end(), [](const Next& a, const Next& b) { return a.at < b.at; });
    if (next->at >= end) break;
    const Loop& l = loops[next->loop];
    uint64_t now = next->at;
    auto charge = [&](int64_t us) {
      if (cpu) cpu->now_ms = now, cpu->charged_us += us;
      budget.Charge(l.slot, us, now);
    };
    if (next->fixed) {
      charge(l.fixed_us);
      if (now >= from) out.work_us[l.slot] += l.fixed_us;
      next->at = now + uint64_t(l.fixed_every_ms);
      continue;
    }
    for (int k = 0; k < l.searches; ++k) {
      charge(l.cost_us);
      if (now >= from) out.work_us[l.slot] += l.cost_us;
    }
    const int64_t wait = budget.PollWait(l.slot, kFloor, now);
    if (now >= from) {
      out.longest_wait[l.slot] = std::max(out.longest_wait[l.slot], wait);
      out.shortest_wait[l.slot] = out.shortest_wait.count(l.slot) ? std::min(out.shortest_wait[l.slot], wait) : wait;
    }
    next->at = now + uint64_t(wait) + 1;
  }
  return out;
}

std::vector<Loop> Slots(int first, int count, int searches, int64_t cost_us) {
  std::vector<Loop> out;
  for (int slot = first; slot < first + count; ++slot) out.push_back({slot, searches, cost_us});
  return out;
}

TEST(SearchBudget, WithinTheBudgetEveryPollWaitsTheFloor) {
  SearchBudget budget(0.5);
  // 50 slots, two searches of 0.1 ms every 50 ms: 0.2 cores.
  const Outcome o = Simulate(budget, Slots(1, 50, 2, 100), 10'000, 5'000);
  EXPECT_NEAR(o.Cores(), 0.2, 0.02);
  for (const auto& [slot, wait] : o.longest_wait) EXPECT_EQ(wait, kFloor) << "slot " << slot;
}

TEST(SearchBudget, OverTheBudgetTheBusySlotsShareWhatIsLeftEvenly) {
  SearchBudget budget(0.5);
  // Slots 1-20 search 0.4 cores each at the floor; slots 21-40 a little, every 50 ms too.
  std::vector<Loop> loops = Slots(1, 20, 2, 10'000);
  for (const Loop& l : Slots(21, 20, 1, 100)) loops.push_back(l);
  const Outcome o = Simulate(budget, loops, 30'000, 10'000);
  EXPECT_LE(o.Cores(), 0.5 * 1.1);
  EXPECT_GE(o.Cores(), 0.5 * 0.7);
  int64_t least = INT64_MAX, most = 0;
  for (int slot = 1; slot <= 20; ++slot) {
    least = std::min(least, o.work_us.at(slot));
    most = std::max(most, o.work_us.at(slot));
    EXPECT_GT(o.longest_wait.at(slot), kFloor);
    EXPECT_LE(o.longest_wait.at(slot), SearchBudget::kLongestWaitMs);
  }
  EXPECT_LE(most - least, least / 3) << "the busy slots' shares differ too much";
  // The slots that search less than a share keep their floor.
  for (int slot = 21; slot <= 40; ++slot) EXPECT_EQ(o.longest_wait.at(slot), kFloor) << "slot " << slot;
}

TEST(SearchBudget, SearchesThatCannotWaitLeaveTheFloorAtItsLongestAndNoLonger) {
  SearchBudget budget(0.5);
  // 200 slots whose own pauses make them search 0.005 cores each (1 core in all) before they poll.
  std::vector<Loop> loops = Slots(1, 200, 2, 1'000);
  for (Loop& l : loops) l.fixed_us = 1'000, l.fixed_every_ms = 200;
  const Outcome o = Simulate(budget, loops, 20'000, 5'000);
  for (int slot = 1; slot <= 200; ++slot) {
    EXPECT_EQ(o.longest_wait.at(slot), SearchBudget::kLongestWaitMs) << "slot " << slot;
    EXPECT_GE(o.shortest_wait.at(slot), kFloor) << "slot " << slot;
  }
}

TEST(SearchBudget, SlotsThatSearchBesideTheirPollsStillKeepTheTotalWithinTheBudget) {
  // As in the occupation: each slot's own pauses make it search `fixed` cores that no floor holds
  // back, its poll loop two searches of 0.3 ms at the floor (6 cores in all, unheld). The floor
  // stretches further where the searches beside it take part of the share, and the total stays
  // within the budget, not over it by what the floor could not hold back.
  for (const double fixed : {0.0, 0.0015, 0.0018}) {
    SCOPED_TRACE(fixed);
    SearchBudget budget(0.5);
    std::vector<Loop> loops = Slots(1, 200, 2, 300);
    for (Loop& l : loops) l.fixed_us = int64_t(fixed * 200'000), l.fixed_every_ms = 200;
    const Outcome o = Simulate(budget, loops, 30'000, 10'000);
    EXPECT_LE(o.Cores(), 0.5);
    EXPECT_GE(o.Cores(), 0.5 * 0.85);
    for (const auto& [slot, wait] : o.longest_wait) EXPECT_LE(wait, SearchBudget::kLongestWaitMs) << "slot " << slot;
  }
}

TEST(SearchBudget, WhatTheRestOfThePanelTakesLeavesLessToTheSearches) {
  // 50 slots that poll two searches of 0.2 ms at the floor: 0.4 cores, within the budget of 0.5
  // alone. Beside them the rest of the panel takes `other` cores of the process's CPU.
  struct Case {
    double other;
    double most_searched;  // cores
    bool stretched;
  };
  for (const Case c : {Case{0.0, 0.45, false}, Case{0.3, 0.2 * 1.15, true}, Case{1.0, 0.125 * 1.15, true}}) {
    SCOPED_TRACE(c.other);
    SearchBudget budget(0.5);
    ProcessCpu cpu;
    budget.process_clock = [&] { return cpu.charged_us + int64_t(c.other * double(cpu.now_ms) * 1000); };
    const Outcome o = Simulate(budget, Slots(1, 50, 2, 200), 20'000, 5'000, 1000, &cpu);
    EXPECT_LE(o.Cores(), c.most_searched);
    EXPECT_GE(o.Cores(), c.most_searched * 0.6);
    for (const auto& [slot, wait] : o.longest_wait)
      EXPECT_EQ(wait > kFloor, c.stretched) << "slot " << slot << " waited " << wait;
    EXPECT_NEAR(budget.Last().other_cores, c.other, 0.02);
  }
}

TEST(SearchBudget, TheRunLogSaysWhenTheFloorStretchesByHowMuchAndWhenItComesBack) {
  testing::CapturedLog log;
  SearchBudget budget(0.5);
  Simulate(budget, Slots(1, 20, 2, 10'000), 12'000, 1'000, 1000);
  const std::string busy = log.Text();
  EXPECT_NE(busy.find("search budget: the slots search"), std::string::npos) << busy;
  EXPECT_NE(busy.find("more than the budget of 0.50: the poll floor of those that search the most stretches"),
            std::string::npos)
      << busy;
  EXPECT_NE(busy.find("the poll floor stretched in "), std::string::npos) << busy;
  EXPECT_NE(busy.find(" ms at most"), std::string::npos) << busy;
  // Then the slots search little: the floor comes back within a few periods.
  const Outcome o = Simulate(budget, Slots(1, 20, 1, 100), 10'000, 2'000, 13'000);
  for (const auto& [slot, wait] : o.longest_wait) EXPECT_EQ(wait, kFloor) << "slot " << slot;
  EXPECT_NE(log.Text().find("within the budget of 0.50: the poll floor no longer stretches"), std::string::npos)
      << log.Text();
}

}  // namespace
}  // namespace orvane
