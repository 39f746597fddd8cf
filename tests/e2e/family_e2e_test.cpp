// The family and brotherhood buttons played from the panel against simulated clients.
#include <gtest/gtest.h>

#include "plan_harness.h"
#include "x11_harness.h"

namespace orvane {
namespace {

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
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

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new orvane::testing::XvfbEnvironment);
  return RUN_ALL_TESTS();
}
