// Group actions from the panel's button 开始执行, as an operator plays them: every ticked row flies
// to flag 3; then one row marches the cards and "下一点" sends it on from the card where it waits.
#include <gtest/gtest.h>

#include "plan_harness.h"

namespace orvane {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(GroupEndToEnd, FlagThreeForTwoRowsThenAMarchSentOnFromCardTwo) {
  testing::PlanHarness harness(2, "group.scn");
  const testing::PanelRun run = harness.Run(
      "login 120\n"
      "tick all\n"
      "select 组合框1 国旗3\n"
      "press 按钮_开始游戏\n"
      "wait rows 1,2 status \"国旗3到达\" 60\n"
      "tick 1\n"
      "select 组合框1 一键猜拳\n"
      "press 按钮_开始游戏\n"
      // At card 2 the march plays the scissors and waits for the chariot without end.
      "wait rows 1 status \"已经点击剪刀\" 60\n"
      "tick 1,2\n"
      "select 组合框1 下一点\n"
      "press 按钮_开始游戏\n"
      "wait rows 1 status \"猜拳完毕\" 90\n"
      "rows\n",
      0.05);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  ASSERT_EQ(run.records.size(), 2u);
  for (int slot = 1; slot <= 2; ++slot) {
    const std::string record = run.Record(slot);
    // The south-suburb row, 75 below the list anchor at 400,200, and the coordinates typed.
    EXPECT_TRUE(Has(record, "click 400 275\n")) << record;
    EXPECT_TRUE(Has(record, "text coords 110,109\n")) << record;
  }
  // Row 1 played the scissors at card 2, then went on to card 3 and on to the last card.
  const std::string march = run.Record(1);
  const auto scissors = march.find("click 661 576\n");
  ASSERT_NE(scissors, std::string::npos) << march;
  EXPECT_NE(march.find("click 347 249\n", scissors), std::string::npos) << march;
  EXPECT_NE(march.find("click 912 452\n", scissors), std::string::npos) << march;  // the red packet
  // Row 2 marched nowhere: it only passed the request on.
  EXPECT_FALSE(Has(run.Record(2), "click 661 576\n"));
  EXPECT_TRUE(Has(run.output, "row 1 player1: 猜拳完毕\n")) << run.output;
  // Row 2 keeps its mark, or shows where row 1's march jumped when it took its own request first
  // thing in a pass (it then tells every row still marked).
  EXPECT_TRUE(Has(run.output, "row 2 player2: 下一点\n") || Has(run.output, "row 2 player2: 跳到3点\n"))
      << run.output;
}

}  // namespace
}  // namespace orvane
