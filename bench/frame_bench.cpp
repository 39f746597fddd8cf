// The frame's figures:
//  - the start loop with 200 checked rows: time from the press to the last worker started, per
//    button, against the loop that re-marked every checked row for every start (the waits the loop
//    makes, summed on a virtual clock: exact, and what the real clock then takes);
//  - 200 workers waiting in PreciseDelay: the process's CPU time over the wait;
//  - the stop pass over 200 workers busy in loops of component calls: time from the press to the
//    last thread gone.
//   frame_bench [wait seconds, default 10]
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "automation/instance.h"
#include "frame/start_loop.h"
#include "frame/stops.h"
#include "frame/timing.h"
#include "form/form_model.h"
#include "support/quiet_object.h"
#include "support/virtual_clock.h"
#include "tasks/task_buttons.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

// Press to last worker started, in ms of waits, for every task button over 200 checked rows.
void StartLoopFigures() {
  using namespace orvane;
  std::printf("%-14s %14s %14s\n", "start loop", "before (s)", "now (s)");
  for (const TaskButton& button : TaskButtons()) {
    FormModel form;
    testing::VirtualClock clock;
    Runtime rt(form, clock);
    for (int slot = 1; slot <= kSlotCount; ++slot) {
      form.超级列表框1.AppendRow();
      form.超级列表框1.SetChecked(slot, true);
      rt.tables.SlotWindows.Append(slot);
    }
    std::atomic<uint64_t> last_start{0};
    const uint64_t pressed = clock.Now();
    StartCheckedWorkers(rt, button.list, [&](int) { last_start = clock.Now(); }, button.marking, button.spacing);
    for (const ThreadHandle& t : rt.LastStarted()) t->WaitFinished(5'000);
    const double now_s = double(last_start.load() - pressed) / 1000;
    // Before: every start re-marked the rows, waiting 10 ms (one row's start) or 50 ms (every
    // checked row) per row of the list, and the spacing came after every row.
    const int64_t rows = kSlotCount;
    const int64_t marking = button.marking.kind == Marking::SlotStarted ? 10 * rows : 50 * rows;
    const double before_s =
        double(rows * (marking + button.marking.pause_after) + (rows - 1) * button.spacing) / 1000;
    std::printf("%-14s %14.1f %14.1f\n", button.name, before_s, now_s);
  }
}

int main(int argc, char** argv) {
  using namespace orvane;
  using Clock = std::chrono::steady_clock;
  StartLoopFigures();
  const int wait_seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  FormModel form;
  RealClock clock;
  Runtime rt(form, clock);
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    form.超级列表框1.AppendRow();
    form.超级列表框1.SetChecked(slot, true);
    rt.tables.SlotWindows.Append(slot);
    rt.tables.SlotAutomation.Set(slot, std::make_shared<AutomationInstance>(std::make_unique<testing::QuietObject>()));
  }

  // 200 workers waiting.
  std::atomic<int> waiting{0};
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    rt.tables.TaskThreads.Append(rt.StartThread([&](int) {
      ++waiting;
      PreciseDelay(rt.clock, wait_seconds, 1);
    }, slot));
  }
  while (waiting.load() < kSlotCount) PreciseDelay(clock, 1);
  const double cpu_before = CpuSeconds();
  const auto wall_before = Clock::now();
  for (const ThreadHandle& t : rt.tables.TaskThreads.Snapshot()) t->WaitFinished(wait_seconds * 2000);
  const double waited = std::chrono::duration<double>(Clock::now() - wall_before).count();
  std::printf("200 workers waiting %.1f s: %.3f CPU seconds\n", waited, CpuSeconds() - cpu_before);

  // 200 workers busy in loops of component calls, ended by the stop pass.
  std::atomic<long> calls{0};
  rt.tables.TaskThreads.Clear();
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    rt.tables.TaskThreads.Append(rt.StartThread([&](int s) {
      AutomationRef dm = rt.tables.SlotAutomation.Get(s);
      for (;;) {
        dm->FindPicE(0, 0, 100, 100, "a.bmp", "000000", 0.9, 0);
        ++calls;
      }
    }, slot));
  }
  while (calls.load() < 100'000) PreciseDelay(clock, 1);
  const auto pressed = Clock::now();
  StopAll(rt);
  rt.WaitForBackground();
  const double stop_ms = std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
  int alive = 0;
  for (const ThreadHandle& t : rt.tables.TaskThreads.Snapshot()) alive += !t->Finished();
  std::printf("stop pass over 200 busy workers: %.1f ms from the press to the last thread gone (%d left)\n",
              stop_ms, alive);
  return alive == 0 ? 0 : 1;
}
