// The exchange routines against the simulated client's exchange scenario, headless (see
// arena_play_test.cpp).
#include "arena_play_support.h"
#include "tasks/exchange/exchange.h"

namespace orvane {
namespace {

TEST(ExchangePlay, WagePackScrollsToThePackAndTypesTheQuantity) {
  testing::ScenarioPlay p("exchange.scn");
  p.form.编辑框8.SetText("20");
  // The pack is used by a right-click, which the client does not take: stop once it is bought.
  p.StopAfter(600'000, [&] { return p.Status(1) == kExchangedText; });
  WagePackRoutine(Slot(p.rt, 1));
  EXPECT_TRUE(p.client().Flag("scrolled"));
  EXPECT_TRUE(p.client().Flag("bought"));
  EXPECT_EQ(p.client().FieldText("quantity"), "20");
  EXPECT_EQ(p.client().screen(), "bag");
}

TEST(ExchangePlay, FourthTierOpensItsPage) {
  testing::ScenarioPlay p("exchange.scn");
  p.StopAfter(600'000);
  EXPECT_TRUE(FourthTierExchangeRoutine(Slot(p.rt, 1)));
  EXPECT_TRUE(p.client().Flag("fourth_tier_open"));
}

TEST(ExchangePlay, TheWageWordIsReadFromTheChat) {
  testing::ScenarioPlay p("exchange.scn");
  p.StopAfter(600'000);
  WageScanTest(Slot(p.rt, 1));
  EXPECT_EQ(p.Status(1), kWageEatenText);
}

}  // namespace
}  // namespace orvane
