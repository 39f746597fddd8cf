#include <gtest/gtest.h>

#include <mutex>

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

TEST_F(StartLoop, StartGameMarksEachStartedRowAndSpacesTheStarts) {
  AddRows(3);
  AddWindows(3);
  CheckOnly({1, 3});
  Press("按钮_开始游戏");

  EXPECT_EQ(rt.tables.TaskThreads.Count(), 2);
  EXPECT_TRUE(rt.tables.AuxThreads.Empty());
  // Row 1: marking 3 x 10 ms, start, 50 ms; row 2: 50 ms; row 3: marking, start, 50 ms.
  EXPECT_EQ(WindowThreadWaits(), (std::vector<int64_t>{10, 10, 10, 50, 50, 10, 10, 10, 50}));
  EXPECT_EQ(clock.Now() - start_, 3u * 50 + 2u * 3 * 10);
  // "开始运行" is written into the started row once per checked row of the list.
  const std::vector<StatusWrite> expected = {
      {1, "开始运行", start_},      {1, "开始运行", start_ + 20},
      {3, "开始运行", start_ + 130}, {3, "开始运行", start_ + 150}};
  EXPECT_EQ(Writes(), expected);
  EXPECT_EQ(Status(2), "未绑定");
  EXPECT_EQ(rt.tables.SlotStatus.Get(1), "开始运行");
  EXPECT_EQ(rt.tables.SlotStatus.Get(3), "开始运行");
  EXPECT_EQ(rt.tables.SlotStatus.Get(2), "");
}

TEST_F(StartLoop, NewCharacterButtonRemarksEveryCheckedRowPerStart) {
  AddRows(3);
  AddWindows(3);
  CheckOnly({1, 3});
  Press("起号");
  int row1 = 0, row3 = 0;
  for (const StatusWrite& w : Writes()) {
    EXPECT_EQ(w.text, "开始运行1");
    EXPECT_NE(w.row, 2);
    row1 += w.row == 1;
    row3 += w.row == 3;
  }
  EXPECT_EQ(row1, 2);
  EXPECT_EQ(row3, 2);
  EXPECT_EQ(rt.tables.SlotStatus.Get(1), "开始运行1");
  EXPECT_EQ(rt.tables.SlotStatus.Get(3), "开始运行1");
  // Two markings of 3 x 50 ms, and 50 ms after each of the three rows.
  EXPECT_EQ(clock.Now() - start_, 2u * 150 + 3u * 50);
}

TEST_F(StartLoop, ArenaPausesHalfASecondAfterEachMarking) {
  AddRows(1);
  AddWindows(1);
  Press("段位1");
  EXPECT_EQ(WindowThreadWaits(), (std::vector<int64_t>{50, 500, 50}));
  EXPECT_EQ(Status(1), "开始运行2");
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
