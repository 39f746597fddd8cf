// The panel played by a plan, as an operator would: log in, tick rows, pick a key loop, stop.
#include <gtest/gtest.h>

#include "plan_harness.h"

namespace orvane {
namespace {

TEST(PlanEndToEnd, KeyLoopsPlayInTheTickedRowsClientsOnlyUntilStopAll) {
  testing::PlanHarness harness(3);
  const testing::PanelRun run = harness.Run(
      "login 120\n"
      "tick 1,3\n"
      "select 组合框10 F1到F7\n"
      "press 键2\n"
      "sleep 4\n"
      "stop\n"
      "wait rows 1,3 status 停止 10\n"
      "rows\n",
      0.1);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("row 2 player2: 游戏已登录\n"), std::string::npos) << run.output;
  ASSERT_EQ(run.records.size(), 3u);
  // Every key of a pass arrives in order in the ticked rows' clients, and none in row 2's.
  const std::string pass = "key F1\nkey F2\nkey Tab\n";
  EXPECT_NE(run.Record(1).find(pass), std::string::npos) << run.Record(1);
  EXPECT_NE(run.Record(3).find(pass), std::string::npos) << run.Record(3);
  EXPECT_EQ(run.Record(2).find("key F1"), std::string::npos) << run.Record(2);
}

}  // namespace
}  // namespace orvane
