// The ten task buttons: which list keeps each button's handles, how it marks its rows, how far
// apart its workers start and which dispatcher they run. A button wired to another family's
// dispatcher would run that family's routine for the item chosen in its own selector.
#include <gtest/gtest.h>

#include "frame/start_loop.h"
#include "support/panel_fixture.h"
#include "tasks/task_buttons.h"

namespace orvane {
namespace {

struct Wiring {
  const char* name;
  const char* caption;
  ThreadList list;
  Marking::Kind marking;
  const char* marking_text;  // what a started row shows
  int64_t marking_pause;
  SlotRoutine worker;
  int64_t spacing;
};

constexpr ThreadList kTask = ThreadList::Task, kAux = ThreadList::Aux;
constexpr Marking::Kind kStarted = Marking::SlotStarted, kChecked = Marking::CheckedRows;

const Wiring kWirings[] = {
    {"枪王", "枪王", kAux, kStarted, "开始运行", 0, TerritoryDispatcher, 200},
    {"按钮_开始游戏", "开始执行", kTask, kStarted, "开始运行", 0, GroupDispatcher, 50},
    {"起号", "起号", kTask, kChecked, "开始运行1", 0, QuestlineDispatcher, 50},
    {"段位1", "段位", kTask, kChecked, "开始运行2", 500, ArenaDispatcher, 50},
    {"一阶装改", "执行", kTask, kChecked, "开始运行1", 0, ExchangeDispatcher, 50},
    {"装改", "装改", kTask, kChecked, "开始运行1", 0, FourthTierDispatcher, 50},
    {"按钮_功能1", "砸车", kTask, kChecked, "开始运行1", 0, FamilyDispatcher, 50},
    {"按钮_功能", "功能", kTask, kChecked, "开始运行1", 0, BrotherhoodDispatcher, 50},
    {"键2", "按", kTask, kChecked, "开始运行1", 0, KeysDispatcher, 50},
    {"测试", "测试", kAux, kStarted, "开始运行", 0, RunTestWorker, 70},
};

TEST(TaskButtonWiring, EveryButtonOfTheTableIsWiredAsTheTableSays) {
  ASSERT_EQ(TaskButtons().size(), std::size(kWirings));
  for (const Wiring& want : kWirings) {
    SCOPED_TRACE(want.name);
    const TaskButton* button = FindTaskButton(want.name);
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->caption, want.caption);
    EXPECT_EQ(button->list, want.list);
    EXPECT_EQ(button->marking.kind, want.marking);
    if (want.marking == kChecked) {
      EXPECT_EQ(button->marking.text, want.marking_text);
    }
    EXPECT_EQ(button->marking.pause_after, want.marking_pause);
    EXPECT_TRUE(button->worker == want.worker) << "the worker runs another dispatcher";
    EXPECT_EQ(button->spacing, want.spacing);
  }
}

TEST(TaskButtonWiring, APressMarksTheRowWaitsAndFilesTheHandleAsWired) {
  // One ticked row and nothing chosen in any selector: every worker ends at once.
  testing::PanelFixture f;
  f.AddRows(2);
  f.AddWindows(2);
  f.CheckOnly({1});
  for (const Wiring& want : kWirings) {
    SCOPED_TRACE(want.name);
    f.form.超级列表框1.SetStatus(1, "未绑定");
    f.rt.tables.TaskThreads.Clear();
    f.rt.tables.AuxThreads.Clear();
    f.clock.ClearWaits();
    PressTaskButton(f.rt, *FindTaskButton(want.name));
    for (const ThreadHandle& worker : f.rt.LastStarted()) ASSERT_TRUE(worker->WaitFinished(5'000));

    EXPECT_EQ(f.Status(1), want.marking_text);
    EXPECT_EQ(f.rt.tables.SlotStatus.Get(1), want.marking_text);
    EXPECT_EQ(f.Status(2), "未绑定");
    EXPECT_EQ(HandleList(f.rt, want.list).Count(), 1);
    EXPECT_TRUE(HandleList(f.rt, want.list == kTask ? kAux : kTask).Empty());
    // On the window thread: the marking's pause, then the spacing after each of the two rows.
    std::vector<int64_t> window_waits;
    for (const auto& wait : f.clock.Waits()) {
      if (wait.slot == 0) window_waits.push_back(wait.ms);
    }
    std::vector<int64_t> expected;
    if (want.marking_pause > 0) expected.push_back(want.marking_pause);
    expected.insert(expected.end(), {want.spacing, want.spacing});
    EXPECT_EQ(window_waits, expected);
  }
}

}  // namespace
}  // namespace orvane
