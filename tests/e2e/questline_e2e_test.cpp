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

TEST(QuestlineEndToEnd, LevelThirtyRunsFromTheFirstDialogueToThePhoenixCityQuests) {
  testing::PlanHarness harness(1, "questline.scn");
  const testing::PanelRun run = harness.Run(
      "login 120\n"
      "tick 1\n"
      "select 组合框5 到30级\n"
      "press 起号\n"
      "wait rows 1 status 已经全部到30级了呢 240\n"
      "wait workers 10\n"
      "rows\n"
      "stop\n"
      "wait rows 1 status 停止 20\n",
      0.05, 300);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("row 1 player1: 已经全部到30级了呢\n"), std::string::npos) << run.output;
  // In the client, in order: the class confirmed 20 right and 10 below its button, 222 typed in
  // the shop, the dragonfly dropped into the bar, Phoenix City's coordinates, the "一键202" button.
  const std::string record = run.Record(1);
  size_t at = 0;
  for (const char* line : {"click 420 510\n", "text quantity 222\n", "click 170 722\n",
                           "text coordinates 395,397\n", "click 700 580\n"}) {
    at = record.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << record;
  }
}

TEST(QuestlineEndToEnd, StopAllEndsTheLevelThirtyRunAndItsAcceptThread) {
  testing::PlanHarness harness(1, "questline.scn");
  const testing::PanelRun run = harness.Run(
      "login 120\n"
      "tick 1\n"
      "select 组合框5 到30级\n"
      "press 起号\n"
      "sleep 3\n"
      "stop\n"
      "wait rows 1 status 停止 20\n"
      "wait workers 20\n"
      "sleep 2\n"
      "rows\n"
      // F1 pressed in the client after the stop marks the record and shows a quest to accept: an
      // accept thread still alive (no worker waits for it) would click it after the mark.
      "select 组合框10 F1键\n"
      "press 键2\n"
      "wait workers 20\n"
      "sleep 2\n",
      0.05);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // The worker has ended (the wait above) and nothing wrote over the stop since.
  EXPECT_NE(run.output.find("row 1 player1: 停止\n"), std::string::npos) << run.output;
  const std::string record = run.Record(1);
  const size_t marker = record.find("key F1\n");
  ASSERT_NE(marker, std::string::npos) << record;
  EXPECT_EQ(record.substr(marker), "key F1\n") << record.substr(marker);
}

}  // namespace
}  // namespace orvane
