// The territory battle played from the panel by a plan, against simulated clients on the territory
// scenario: both characters fly, enter the chamber and walk to their own spots; then one occupies
// the totem with its companion threads until 全部停止 ends all three.
#include <gtest/gtest.h>

#include "plan_harness.h"

namespace orvane {
namespace {

TEST(TerritoryEndToEnd, ToTheTotemThenOccupationEndsWithStopAll) {
  testing::PlanHarness harness(2, "territory.scn");
  const testing::PanelRun run = harness.Run(
      "login 120\n"
      "tick all\n"
      "select 组合框3 到图腾\n"
      "press 枪王\n"
      "wait workers 120\n"
      "rows\n"
      "tick 2\n"
      "select 组合框3 占领\n"
      "press 枪王\n"
      "sleep 3\n"
      "stop\n"
      // The worker ends within a second; its companions are checked below.
      "wait workers 1\n"
      "wait rows 2 status 停止 1\n"
      "sleep 1\n"
      // A key pressed in row 2's client after the stop marks the record: row 2 runs again, so a
      // companion thread still alive would act after it.
      "select 组合框10 F1键\n"
      "press 键2\n"
      "wait workers 20\n"
      "sleep 2\n"
      "rows\n");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // Slots below 17 write no status after the chamber entry.
  EXPECT_NE(run.output.find("row 1 player1: 进密室\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("row 2 player2: 进密室\n"), std::string::npos) << run.output;
  ASSERT_EQ(run.records.size(), 2u);
  const struct {
    int slot;
    const char* spot;  // the slot's own map click in the chamber
  } walks[] = {{1, "click 402 362\n"}, {2, "click 404 285\n"}};
  for (const auto& w : walks) {
    const std::string record = run.Record(w.slot);
    const size_t flown = record.find("screen royal\n");
    const size_t inside = record.find("screen chamber\n");
    ASSERT_NE(flown, std::string::npos) << record;
    ASSERT_NE(inside, std::string::npos) << record;
    EXPECT_LT(flown, inside);
    EXPECT_NE(record.find(w.spot, inside), std::string::npos) << record;
  }
  // Row 2 occupied the totem; nothing of its three threads came after the marking key.
  const std::string record = run.Record(2);
  EXPECT_NE(record.find("click 640 337\n"), std::string::npos) << record;
  const size_t marker = record.find("key F1\n");
  ASSERT_NE(marker, std::string::npos) << record;
  EXPECT_EQ(record.substr(marker), "key F1\n") << record.substr(marker);
  EXPECT_EQ(run.Record(1).find("key F1"), std::string::npos);
}

}  // namespace
}  // namespace orvane
