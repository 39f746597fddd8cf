#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "frame/stops.h"

#include "frame/start_loop.h"
#include "support/panel_fixture.h"
#include "tasks/task_buttons.h"

namespace orvane {
namespace {

using testing::PanelFixture;

struct StatusWrite {
  int row;
  std::string text;
  uint64_t at;
  bool operator==(const StatusWrite&) const = default;
};

class StartLoop : public ::testing::Test, public PanelFixture {
 protected:
  void SetUp() override {
    form.notifier.Subscribe([this](const FormChange& change) {
      if (change.kind != FormChangeKind::Cell || change.column != AccountList::kStatusColumn) return;
      std::lock_guard lock(mutex_);
      writes_.push_back({change.row, form.超级列表框1.Status(change.row), clock.Now()});
    });
  }
  void Press(const char* name) {
    const TaskButton* button = FindTaskButton(name);
    ASSERT_NE(button, nullptr) << name;
    clock.ClearWaits();
    {
      std::lock_guard lock(mutex_);
      writes_.clear();
    }
    start_ = clock.Now();
    PressTaskButton(rt, *button);
  }
  std::vector<int64_t> WindowThreadWaits() {
    std::vector<int64_t> out;
    for (const auto& w : clock.Waits()) {
      if (w.slot == 0) out.push_back(w.ms);
    }
    return out;
  }
  std::vector<StatusWrite> Writes() {
    std::lock_guard lock(mutex_);
    return writes_;
  }

  uint64_t start_ = 0;
  std::mutex mutex_;
  std::vector<StatusWrite> writes_;
};

TEST_F(StartLoop, BeforeAnyLoginStartsAndMarksNothing) {
  AddRows(3);
  Press("按钮_开始游戏");
  EXPECT_TRUE(rt.tables.TaskThreads.Empty());
  EXPECT_TRUE(Writes().empty());
  EXPECT_TRUE(clock.Waits().empty());
}

TEST_F(StartLoop, EachCheckedRowIsMarkedOnceJustBeforeItsWorkerStarts) {
  const struct {
    const char* button;
    const char* text;
    std::vector<int64_t> waits;  // on the window thread
  } cases[] = {
      {"按钮_开始游戏", "开始运行", {50, 50, 50}},
      {"起号", "开始运行1", {50, 50, 50}},
      {"枪王", "开始运行", {200, 200, 200}},
      {"段位1", "开始运行2", {500, 50, 50, 500, 50}},  // half a second after each marking
  };
  AddRows(3);
  AddWindows(3);
  CheckOnly({1, 3});
  for (const auto& c : cases) {
    for (int r = 1; r <= 3; ++r) form.超级列表框1.SetStatus(r, "未绑定");
    Press(c.button);
    EXPECT_EQ(WindowThreadWaits(), c.waits) << c.button;
    // Row 1 marked at the press, row 3 after the waits of rows 1 and 2 (the workers' own waits,
    // on the same virtual clock, may come between them).
    const std::vector<StatusWrite> writes = Writes();
    ASSERT_EQ(writes.size(), 2u) << c.button;
    EXPECT_EQ(std::pair(writes[0].row, writes[0].text), std::pair(1, std::string(c.text)));
    EXPECT_EQ(writes[0].at, start_);
    EXPECT_EQ(std::pair(writes[1].row, writes[1].text), std::pair(3, std::string(c.text)));
    const int64_t row3_after = c.waits[0] + (c.waits.size() == 5 ? c.waits[1] + c.waits[2] : c.waits[1]);
    EXPECT_GE(writes[1].at, start_ + uint64_t(row3_after)) << c.button;
    EXPECT_EQ(Status(2), "未绑定");
    EXPECT_EQ(rt.tables.SlotStatus.Get(1), c.text);
    EXPECT_EQ(rt.tables.SlotStatus.Get(3), c.text);
    EXPECT_EQ(rt.tables.SlotStatus.Get(2), "");
    EXPECT_EQ(HandleList(rt, c.button == std::string("枪王") ? ThreadList::Aux : ThreadList::Task).Count(), 2);
    // This button's workers end before the next press: their own waits on the virtual clock
    // would otherwise move it between that press and its first marking.
    StopAll(rt);
    rt.WaitForBackground();
  }
}

TEST_F(StartLoop, ARowMarkedByAnEarlierStartKeepsWhatItsRoutineWroteSince) {
  // Marking once per row: a running row's marker status is never overwritten by later starts.
  AddRows(2);
  AddWindows(2);
  form.超级列表框1.SetChecked(2, false);
  Press("起号");
  form.超级列表框1.SetStatus(1, "已经点击玉佩告疑难");
  CheckOnly({2});
  Press("起号");
  EXPECT_EQ(Status(1), "已经点击玉佩告疑难");
  EXPECT_EQ(Status(2), "开始运行1");
}

TEST_F(StartLoop, StopAllDuringTheLoopStartsNoFurtherWorker) {
  AddRows(4);
  AddWindows(4);
  // 全部停止 runs nested in the loop's wait after row 2.
  int waits = 0;
  clock.OnWait([&](const testing::WaitRecord& w) {
    if (w.slot == 0 && ++waits == 2) StopAll(rt);
  });
  Press("键2");
  clock.OnWait(nullptr);
  rt.WaitForBackground();
  EXPECT_EQ(rt.tables.TaskThreads.Count(), 2);
  EXPECT_EQ(Status(3), "停止");  // stopped by the pass, never marked started
  EXPECT_EQ(Status(4), "停止");
}

TEST_F(StartLoop, StopAllDuringAMarkingsPauseStartsNoWorkerForThatRow) {
  AddRows(3);
  AddWindows(3);
  // 段位1 waits half a second after each marking; 全部停止 runs nested in the first of them.
  bool stopped = false;
  clock.OnWait([&](const testing::WaitRecord& w) {
    if (w.slot == 0 && w.ms == 500 && !stopped) {
      stopped = true;
      StopAll(rt);
    }
  });
  Press("段位1");
  clock.OnWait(nullptr);
  rt.WaitForBackground();
  EXPECT_TRUE(stopped);
  EXPECT_EQ(rt.tables.TaskThreads.Count(), 0);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(Status(r), "停止") << r;
}

TEST_F(StartLoop, AWorkerFindsItsOwnHandleInItsListWhenItsRoutineRuns) {
  AddRows(3);
  AddWindows(3);
  std::atomic<int> found{0};
  StartCheckedWorkers(rt, ThreadList::Task, [&](int slot) {
    for (const ThreadHandle& h : rt.tables.TaskThreads.Snapshot()) {
      if (h && h->slot() == slot) ++found;
    }
  }, {Marking::SlotStarted, "", 0}, 0);
  for (const ThreadHandle& h : rt.tables.TaskThreads.Snapshot()) ASSERT_TRUE(h->WaitFinished(5'000));
  EXPECT_EQ(found.load(), 3);
}

TEST_F(StartLoop, StopsAtTheNumberOfWindowsNotRows) {
  AddRows(5);
  AddWindows(2);
  Press("键2");
  EXPECT_EQ(rt.tables.TaskThreads.Count(), 2);
  // More windows than rows: the slots without a row are passed over.
  rt.tables.SlotWindows.Clear();
  AddWindows(7);
  Press("键2");
  EXPECT_EQ(rt.tables.TaskThreads.Count(), 5);
}

TEST_F(StartLoop, ButtonsKeepTheirHandlesInTheirOwnList) {
  AddRows(2);
  AddWindows(2);
  Press("按钮_开始游戏");
  ASSERT_EQ(rt.tables.TaskThreads.Count(), 2);
  Press("测试");
  EXPECT_EQ(rt.tables.AuxThreads.Count(), 2);
  EXPECT_EQ(rt.tables.TaskThreads.Count(), 2);  // 测试 leaves the task list alone
  EXPECT_EQ(WindowThreadWaits().back(), 70);
  Press("枪王");
  EXPECT_EQ(rt.tables.AuxThreads.Count(), 2);   // emptied, then refilled
}

TEST(TaskButtonTable, HasTheTenButtonsWithTheirCaptions) {
  const std::pair<const char*, const char*> expected[] = {
      {"枪王", "枪王"},     {"按钮_开始游戏", "开始执行"}, {"起号", "起号"},
      {"段位1", "段位"},    {"一阶装改", "执行"},          {"装改", "装改"},
      {"按钮_功能1", "砸车"}, {"按钮_功能", "功能"},        {"键2", "按"},
      {"测试", "测试"}};
  ASSERT_EQ(TaskButtons().size(), std::size(expected));
  for (const auto& [name, caption] : expected) {
    const TaskButton* button = FindTaskButton(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_STREQ(button->caption, caption);
  }
}

TEST(TestWorker, DrawsFromOneToTen) {
  PanelFixture f;
  for (int i = 0; i < 50; ++i) {
    const int n = TestWorker(f.rt, 1);
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 10);
  }
}

}  // namespace
}  // namespace orvane
