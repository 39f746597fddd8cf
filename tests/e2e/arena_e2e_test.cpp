// The ranked arena from the panel's button 段位, as an operator plays it: both rows enter the junior
// arena and come back out to the royal city; then a way out started in the royal city waits for a
// coachman that never comes until 全部停止.
#include <gtest/gtest.h>

#include "plan_harness.h"

namespace orvane {
namespace {

TEST(ArenaEndToEnd, InToTheJuniorArenaOutToTheRoyalCityThenStopAllInTheCoachmanWait) {
  testing::PlanHarness harness(2, "arena.scn");
  const testing::PanelRun run = harness.Run(
      "login 120\n"
      "tick all\n"
      "select 组合框2 初级场\n"
      "press 段位1\n"
      "wait rows 1,2 status \"已经进入初级场\" 60\n"
      "wait workers 10\n"
      "select 组合框2 出段位场\n"
      "press 段位1\n"
      "wait rows 1,2 status \"已返回王城\" 60\n"
      "wait workers 10\n"
      "tick 1\n"
      "press 段位1\n"
      "wait rows 1 status \"等待找到车夫\" 60\n"
      "stop\n"
      "wait workers 10\n"
      "wait rows 1 status 停止 10\n"
      // Nothing of the ended worker writes its row afterwards.
      "sleep 1\n"
      "rows\n",
      0.05);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  ASSERT_EQ(run.records.size(), 2u);
  for (int slot : {1, 2}) {
    const std::string record = run.Record(slot);
    // In: the activity button, the competition tab, the entry nearest the bottom right (twice),
    // the junior match 15 below its picture. Out: the return scroll, the map point, the coachman
    // and the return icon twice, back on the game screen.
    size_t at = 0;
    for (const char* step : {"click 610 20\n", "screen activity\n", "screen competition\n", "click 400 290\n",
                             "screen junior\n", "click 500 315\n", "screen arena\n", "rclick 300 770\n",
                             "click 1031 341\n", "screen city\n", "click 600 300\n", "screen coach\n",
                             "click 310 207\n", "screen coach_back\n", "click 310 208\n", "screen game\n"}) {
      at = record.find(step, at);
      ASSERT_NE(at, std::string::npos) << "slot " << slot << " lacks " << step << record;
    }
    // The second way out (row 1 only) clicked the map point and reached no coach station.
    const std::string after = record.substr(at);
    EXPECT_EQ(after.find("screen city\n"), std::string::npos) << after;
    EXPECT_EQ(after.find("click 1031 341\n") != std::string::npos, slot == 1) << after;
  }
  EXPECT_NE(run.output.find("row 1 player1: 停止\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("row 2 player2: 已返回王城\n"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace orvane
