#include <gtest/gtest.h>

#include <thread>

#include "frame/stops.h"
#include "frame/timing.h"
#include "support/panel_fixture.h"
#include "support/scripted_component.h"
#include "support/wait_until.h"
#include "tasks/keys/keys.h"
#include "tasks/task_buttons.h"

namespace orvane {
namespace {

class Keys : public ::testing::Test, public testing::PanelFixture {
 protected:
  testing::ScriptedComponent dm{clock};
  void SetUp() override {
    AddRows(3);
    dm.InstallInto(rt, 3);
  }
  // Keys sent to a window, calls only: "KeyPress(9)", "KeyDown(65)" …
  std::vector<std::string> KeysOf(int window) { return dm.Calls(window, "Key"); }
  void WaitForAllThreads() {
    for (const ThreadHandle& t : rt.workers.Live()) ASSERT_TRUE(t->WaitFinished(5'000));
  }
};

TEST_F(Keys, SingleKeysPressOnceAndSaySo) {
  const struct {
    const char* item;
    int code;
    const char* status;
  } cases[] = {{"1键", 49, "已经按1了"},   {"2键", 50, "已经按2了"},   {"F1键", 112, "已经按F1了"},
               {"F2键", 113, "已经按F2了"}, {"F3键", 114, "已经按F3了"}};
  for (const auto& c : cases) {
    form.组合框10.SelectText(c.item);
    const size_t before = KeysOf(1).size();
    KeysDispatcher(rt, 1);
    const auto keys = KeysOf(1);
    ASSERT_EQ(keys.size(), before + 1) << c.item;
    EXPECT_EQ(keys.back(), "KeyPress(" + std::to_string(c.code) + ")") << c.item;
    EXPECT_EQ(Status(1), c.status);
  }
  int pauses = 0;
  for (const auto& event : dm.Trace()) pauses += event.text.rfind("Pause(200-800)", 0) == 0;
  EXPECT_EQ(pauses, 2 * 5);
}

TEST_F(Keys, NothingChosenPressesNothing) {
  KeysDispatcher(rt, 1);
  EXPECT_TRUE(dm.Calls(1).empty());
  EXPECT_EQ(Status(1), "未绑定");
}

TEST_F(Keys, LoopsOnAStoppedSlotAreNeverStarted) {
  // A stop pass that has already taken its list of threads would never end them.
  rt.tables.SlotStatus.Set(1, "停止");
  for (const char* item : {"无限按A", "F1到F7"}) {
    form.组合框10.SelectText(item);
    KeysDispatcher(rt, 1);
  }
  ASSERT_EQ(rt.tables.TaskThreads.Count(), 2);
  for (const ThreadHandle& handle : rt.tables.TaskThreads.Snapshot()) EXPECT_EQ(handle, nullptr);
  EXPECT_TRUE(rt.workers.Live().empty());
  EXPECT_TRUE(KeysOf(1).empty());
  EXPECT_EQ(Status(1), "未绑定");
}

TEST_F(Keys, StopAllReleasesAKeyALoopHoldsDown) {
  // Ended by force between its A down and A up, the loop would leave A held in the game.
  ThreadHandle loop = rt.StartThread([&](int slot) {
    Slot s(rt, slot);
    s.KeyDown(kKeyA);
    PreciseDelay(rt.clock);  // endless
  }, 1);
  ASSERT_TRUE(testing::WaitUntil([&] { return KeysOf(1).size() == 1; }));
  CheckOnly({1});
  StopAll(rt);
  rt.WaitForBackground();
  EXPECT_TRUE(loop->Finished());
  EXPECT_EQ(KeysOf(1), (std::vector<std::string>{"KeyDown(65)", "KeyUp(65)"}));
  EXPECT_EQ(Status(1), "停止");
}

TEST_F(Keys, HoldAHoldsAThenPressesTwoUntilStopped) {
  dm.After(2'000, [&] { rt.tables.SlotStatus.Set(1, "停止"); });
  HoldARoutine(Slot(rt, 1));
  const auto keys = KeysOf(1);
  ASSERT_GE(keys.size(), 3u);
  for (size_t i = 0; i + 2 < keys.size(); i += 3) {
    EXPECT_EQ(keys[i], "KeyDown(65)");
    EXPECT_EQ(keys[i + 1], "KeyUp(65)");
    EXPECT_EQ(keys[i + 2], "KeyPress(50)");
  }
  EXPECT_EQ(Status(1), "退出无线按A");
  EXPECT_EQ(dm.Lines(1).back(), "Wait(1000)");
}

TEST_F(Keys, AFunctionKeyPassRunsToF8OnceStarted) {
  // Stop arrives early in the pass, after its first check: the pass still runs to F8.
  dm.After(1'500, [&] { rt.tables.SlotStatus.Set(1, "停止"); });
  FunctionKeyCycle(Slot(rt, 1));
  const std::vector<int> order = {9, 50, 112, 113, 9, 50, 114, 9, 50, 115, 9,
                                  50, 116, 9, 50, 117, 9, 50, 118, 9, 50, 119};
  std::vector<std::string> expected;
  for (int code : order) expected.push_back("KeyPress(" + std::to_string(code) + ")");
  EXPECT_EQ(KeysOf(1), expected);
  // 800 ms pauses: one after each key, two after F3, 2 (12th), F5, F6 and F7; none after key 2.
  int fixed = 0;
  for (const auto& line : dm.Lines(1)) fixed += line == "Wait(800)";
  EXPECT_EQ(fixed, 21 + 5);
  EXPECT_EQ(Status(1), "退出F1-F7");
}

TEST_F(Keys, TheButtonDrivesOnlyCheckedRowsAndStopAllEndsTheLoops) {
  CheckOnly({1, 3});
  form.组合框10.SelectText("F1到F7");
  PressTaskButton(rt, *FindTaskButton("键2"));
  // Two dispatchers, each leaving one loop thread in the task list.
  ASSERT_TRUE(testing::WaitUntil([&] {
    return rt.tables.TaskThreads.Count() == 4 && KeysOf(1).size() >= 3 && KeysOf(3).size() >= 3;
  }));
  StopAll(rt);
  rt.WaitForBackground();
  for (const ThreadHandle& t : rt.tables.TaskThreads.Snapshot()) EXPECT_TRUE(t->Finished());
  EXPECT_TRUE(KeysOf(2).empty());
  EXPECT_EQ(Status(1), "停止");
  EXPECT_EQ(Status(3), "停止");
}

}  // namespace
}  // namespace orvane
