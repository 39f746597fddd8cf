// Real worker threads, ended by the stop pass wherever they are.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "automation/instance.h"
#include "frame/start_loop.h"
#include "frame/stops.h"
#include "frame/timing.h"
#include "support/quiet_object.h"
#include "support/wait_until.h"

namespace orvane {
namespace {

// A component object that answers at once and counts its searches.
class CountingObject : public testing::QuietObject {
 public:
  std::atomic<int>* calls;
  explicit CountingObject(std::atomic<int>* counter) : calls(counter) {}
  std::string FindPicE(int, int, int, int, const std::string&, const std::string&, double,
                       int) override {
    ++*calls;
    return "-1|-1|-1";
  }
};

class WorkerThreads : public ::testing::Test {
 protected:
  FormModel form;
  RealClock clock;
  Runtime rt{form, clock};
  std::atomic<int> calls{0};

  void SetUp() override {
    for (int i = 1; i <= 4; ++i) {
      const int row = form.超级列表框1.AppendRow();
      form.超级列表框1.SetStatus(row, "未绑定");
      form.超级列表框1.SetChecked(row, true);
      rt.tables.SlotWindows.Append(100 + i);
      rt.tables.SlotAutomation.Set(i, std::make_shared<AutomationInstance>(
                                          std::make_unique<CountingObject>(&calls)));
    }
  }
  void AwaitCalls(int at_least) {
    while (calls.load() < at_least) PreciseDelay(clock, 1);
  }
};

// Blocks for ever unless its thread is ended.
void EndlessWait(Runtime& rt, int) { PreciseDelay(rt.clock); }

// Searches without a pause and without ever looking at its status.
void SearchLoop(Runtime& rt, int slot) {
  AutomationRef dm = rt.tables.SlotAutomation.Get(slot);
  for (;;) dm->FindPicE(0, 0, 100, 100, "a.bmp", "000000", 0.9, 0);
}

TEST_F(WorkerThreads, StopPassEndsBlockedAndBusyWorkersAndTheirCompanions) {
  form.超级列表框1.SetChecked(4, false);
  // Row 1 waits for ever; row 2 loops on component calls and starts a companion whose handle goes
  // into the task list; row 3 was started by an earlier press whose handle a later press dropped.
  StartCheckedWorkers(rt, ThreadList::Task, [this](int slot) {
    if (slot == 2) {
      rt.tables.TaskThreads.Append(rt.StartThread([this](int s) { EndlessWait(rt, s); }, 2));
      SearchLoop(rt, slot);
    }
    EndlessWait(rt, slot);
  }, {Marking::SlotStarted, "", 0}, 0);
  ThreadHandle unchecked = rt.StartThread([this](int s) { SearchLoop(rt, s); }, 4);
  rt.tables.AuxThreads.Clear();
  // Row 4 searches too: wait for row 2's companion itself.
  ASSERT_TRUE(testing::WaitUntil([&] { return rt.tables.TaskThreads.Count() == 4; }));
  AwaitCalls(100);
  const std::vector<ThreadHandle> started = rt.tables.TaskThreads.Snapshot();
  ASSERT_EQ(started.size(), 4u);  // three workers and the companion

  StopAll(rt);
  rt.WaitForBackground();

  for (const ThreadHandle& t : started) EXPECT_TRUE(t->Finished()) << "slot " << t->slot();
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(form.超级列表框1.Status(r), "停止") << r;
    EXPECT_EQ(rt.tables.SlotStatus.Get(r), "停止") << r;
  }
  // The unchecked row keeps running until it is ended itself.
  EXPECT_FALSE(unchecked->Finished());
  EXPECT_EQ(form.超级列表框1.Status(4), "未绑定");
  EXPECT_TRUE(EndThread(unchecked));

  // The instance the busy worker was using is whole and free.
  const int before = calls.load();
  EXPECT_EQ(rt.tables.SlotAutomation.Get(2)->FindPicE(0, 0, 1, 1, "a.bmp", "000000", 0.9, 0),
            "-1|-1|-1");
  EXPECT_EQ(calls.load(), before + 1);
}

// Ignores its stop until released: a thread slow to end, which keeps a stop pass running.
struct Latch {
  std::atomic<bool> open{false};
  void Hold() {
    while (!open.load()) std::this_thread::yield();
  }
};

TEST_F(WorkerThreads, AButtonPressedWhileAStopPassRunsKeepsItsNewWorkers) {
  Latch slow;
  std::atomic<bool> holding{false};
  StartCheckedWorkers(rt, ThreadList::Task, [&](int slot) {
    if (slot == 1) {
      holding = true;
      slow.Hold();
    }
    EndlessWait(rt, slot);
  }, {Marking::SlotStarted, "", 0}, 0);
  const std::vector<ThreadHandle> old = rt.tables.TaskThreads.Snapshot();
  while (!holding.load()) std::this_thread::yield();
  StopAll(rt);  // the pass now waits for row 1's worker

  // The operator presses a task button again before the pass is through.
  StartCheckedWorkers(rt, ThreadList::Task, [&](int slot) { EndlessWait(rt, slot); },
                      {Marking::CheckedRows, "开始运行1", 0}, 0);
  const std::vector<ThreadHandle> renewed = rt.tables.TaskThreads.Snapshot();
  ASSERT_EQ(renewed.size(), 4u);
  slow.open = true;
  rt.WaitForBackground();

  for (const ThreadHandle& t : old) EXPECT_TRUE(t->Finished()) << "slot " << t->slot();
  for (const ThreadHandle& t : renewed) EXPECT_FALSE(t->Finished()) << "slot " << t->slot();
  for (int r = 1; r <= 4; ++r) {
    EXPECT_EQ(form.超级列表框1.Status(r), "开始运行1") << r;
    EXPECT_EQ(rt.tables.SlotStatus.Get(r), "开始运行1") << r;
  }
  // A second 全部停止 ends them as usual.
  StopAll(rt);
  rt.WaitForBackground();
  for (const ThreadHandle& t : renewed) EXPECT_TRUE(t->Finished()) << "slot " << t->slot();
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(form.超级列表框1.Status(r), "停止") << r;
}

TEST_F(WorkerThreads, FinishedStopPassesAreJoinedAtTheNextPress) {
  for (int press = 0; press < 20; ++press) {
    StopAll(rt);
    // The status cell, unlike SlotStatus, is written only at the pass's end.
    ASSERT_TRUE(testing::WaitUntil([&] { return form.超级列表框1.Status(4) == "停止"; }));
    form.超级列表框1.SetStatus(4, "");
    rt.tables.SlotStatus.Set(4, "");
    // The pass just run (and, on a loaded machine, the one before it) may still be returning;
    // every earlier one has been joined.
    EXPECT_LE(rt.BackgroundCount(), 3u) << press;
  }
}

// Shuts a runtime down while one of its workers will not end, however long the bound.
void ShutDownWithAThreadThatWillNotEnd() {
  FormModel form;
  RealClock clock;
  Runtime rt(form, clock);
  rt.workers.end_bound_ms = 50;
  static Latch never;
  static std::atomic<bool> holding{false};
  rt.StartThread([](int) {
    holding = true;
    never.Hold();
  }, 1);
  while (!holding.load()) std::this_thread::yield();  // a thread ended before it ran would just go
  rt.EndAllThreadsOrExit();
  std::exit(0);  // not reached: the thread would read what is about to be freed
}

TEST(WorkerThreadsAtExit, AThreadThatWillNotEndEndsTheProcessRatherThanBeFreedUnderIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ShutDownWithAThreadThatWillNotEnd(),
              ::testing::ExitedWithCode(Runtime::kThreadsLeftExitCode), "");
}

TEST_F(WorkerThreads, AnEndedWorkerNeverReachesItsNextComponentCall) {
  std::atomic<int> after_end{0};
  ThreadHandle t = rt.StartThread([&](int slot) {
    try {
      PreciseDelay(rt.clock);
    } catch (const std::exception&) {
      // A routine's catch of ordinary errors must not swallow the forced end.
    }
    rt.tables.SlotAutomation.Get(slot)->FindPicE(0, 0, 1, 1, "a.bmp", "000000", 0.9, 0);
    ++after_end;
  }, 1);
  EXPECT_TRUE(EndThread(t));
  EXPECT_EQ(after_end.load(), 0);
  EXPECT_EQ(calls.load(), 0);
}

TEST_F(WorkerThreads, AFailingWorkerIsCaughtAndItsRowSaysSo) {
  ThreadHandle t = rt.StartThread([](int) { throw std::runtime_error("bad state"); }, 3);
  ASSERT_TRUE(t->WaitFinished(Workers::kEndBoundMs));
  EXPECT_EQ(form.超级列表框1.Status(3), kWorkerFailedText);
  ThreadHandle u = rt.StartThread([](int) { throw 42; }, 9);  // no such row: nothing written
  ASSERT_TRUE(u->WaitFinished(Workers::kEndBoundMs));
}

}  // namespace
}  // namespace orvane
