// The seal exchange from the panel, as an operator runs it: two accounts, "封印换列仙传" with the
// quantity 20 typed into 编辑框8, against simulated clients playing the exchange.
#include <gtest/gtest.h>

#include "plan_harness.h"

namespace orvane {
namespace {

TEST(ExchangeEndToEnd, BothClientsTakeTheQuantityFromThePanel) {
  testing::PlanHarness harness(2, "exchange.scn");
  const testing::PanelRun run = harness.Run(
      "login 120\n"
      "tick all\n"
      "select 组合框15 封印换列仙传\n"
      "edit 编辑框8 20\n"
      "press 一阶装改\n"
      "wait rows 1,2 status \"兑换完成，即将打开包裹吃\" 120\n"
      "rows\n"
      "stop\n"
      "wait rows 1,2 status 停止 10\n");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  ASSERT_EQ(run.records.size(), 2u);
  for (int slot : {1, 2}) {
    // The field is cleared with two Backspaces, then the quantity is typed into it.
    const std::string record = run.Record(slot);
    EXPECT_NE(record.find("key BackSpace\nkey BackSpace\ntext quantity 2\ntext quantity 20\n"),
              std::string::npos)
        << record;
  }
}

}  // namespace
}  // namespace orvane
