// The family and brotherhood buttons played from the panel against simulated clients.
#include <gtest/gtest.h>

#include "plan_harness.h"

namespace orvane {
namespace {

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(FamilyEndToEnd, ProsperityEscortFromThePanelAcceptsTheRewardInBothRows) {
  testing::PlanHarness harness(2, "family.scn");
  const testing::PanelRun run = harness.Run(
      "login 120\n"
      "tick all\n"
      "select 组合框12 拉繁荣度\n"
      "press 按钮_功能1\n"
      "wait rows 1,2 status \"已经点击接受奖励\" 120\n"
      "wait workers 30\n"
      "rows\n",
      0.05);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  for (int slot : {1, 2}) {
    const std::string record = run.Record(slot);
    // The royal city's row and the coordinate box below the plain entry, the coordinates typed,
    // then the escort's screens in order up to the reward's confirmation.
    size_t at = 0;
    for (const char* step : {"click 240 174\n", "click 240 360\n", "text coords 792,486\n",
                             "screen city\n", "screen master_talk\n", "screen carts\n",
                             "screen cart_taken\n", "screen escorting\n", "screen arrived\n",
                             "screen reward\n", "screen reward_confirm\n"}) {
      at = record.find(step, at);
      ASSERT_NE(at, std::string::npos) << "slot " << slot << " lacks " << step << record;
    }
  }
}

TEST(FamilyEndToEnd, EndlessReviveClicksTheRevivalButtonsOfItsRowUntilStopAll) {
  testing::PlanHarness harness(2, "family.scn");
  // After 全部停止, key F1 pressed from the panel marks the record: no revive click may follow it.
  const testing::PanelRun run = harness.Run(
      "login 120\n"
      "tick 1\n"
      "select 组合框9 无限原地复活\n"
      "press 按钮_功能\n"
      "sleep 3\n"
      "stop\n"
      "wait rows 1 status 停止 10\n"
      "sleep 2\n"
      "select 组合框10 F1键\n"
      "press 键2\n"
      "wait workers 30\n"
      "rows\n",
      0.1);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string one = run.Record(1);
  // The two buttons take turns, so each click found the button the screen showed then.
  EXPECT_GE(Occurrences(one, "click 900 520\n"), 2u) << one;
  EXPECT_GE(Occurrences(one, "click 960 580\n"), 2u) << one;
  const size_t marker = one.rfind("key F1\n");
  ASSERT_NE(marker, std::string::npos) << one;
  EXPECT_EQ(one.find("click 900 520\n", marker), std::string::npos) << one;
  EXPECT_EQ(one.find("click 960 580\n", marker), std::string::npos) << one;
  const std::string two = run.Record(2);
  EXPECT_EQ(two.find("click 900 520\n"), std::string::npos) << two;
  EXPECT_EQ(two.find("click 960 580\n"), std::string::npos) << two;
}

}  // namespace
}  // namespace orvane
