// The new-character quest line end to end: the panel's 起号 button on a plan, against clients
// playing the quest-line scenario.
#include <gtest/gtest.h>

#include "plan_harness.h"
#include "x11_harness.h"

namespace orvane {
namespace {

TEST(QuestlineEndToEnd, PhoenixCityQuestsRunToTheOneKey202Button) {
  testing::PlanHarness harness(1, "questline.scn");
  const testing::PanelRun run = harness.Run(
      "login 120\n"
      "tick 1\n"
      "select 组合框5 凤凰城任务合集\n"
      "press 起号\n"
      "wait rows 1 status 测试完成 180\n"
      "wait workers 10\n"
      "rows\n",
      0.05);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("row 1 player1: 测试完成\n"), std::string::npos) << run.output;
  // The event icon, then the "一键202" button, clicked where the client shows them.
  const std::string record = run.Record(1);
  const auto icon = record.find("click 700 50\n");
  ASSERT_NE(icon, std::string::npos) << record;
  EXPECT_NE(record.find("click 700 580\n", icon), std::string::npos) << record;
}

}  // namespace
}  // namespace orvane

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new orvane::testing::XvfbEnvironment);
  return RUN_ALL_TESTS();
}
