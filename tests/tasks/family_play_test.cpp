// The brotherhood and reward routines against the simulated client's family scenario, headless
// (see arena_play_test.cpp): our engine finds the shifted pictures and the words where the game
// shows them, and the routines' clicks reach the scenario's buttons.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "arena_play_support.h"
#include "tasks/dispatch.h"
#include "tasks/family/family.h"

namespace orvane {
namespace {

TEST(FamilyPlay, NationalCartAttackStrikesTheCartOnScreenUntilNoneIsLeft) {
  testing::ScenarioPlay p("family.scn");
  std::mutex mutex;
  std::vector<std::string> statuses;
  p.form.notifier.Subscribe([&](const FormChange& c) {
    if (c.kind != FormChangeKind::Cell || c.row != 1 || c.column != AccountList::kStatusColumn) return;
    std::lock_guard lock(mutex);
    statuses.emplace_back(c.text);
  });
  p.form.组合框12.SelectText("发家致富功能");
  FamilyDispatcher(p.rt, 1);
  // Found though a third of it shows, struck, gone: the next look ends the attack.
  EXPECT_TRUE(p.client().Flag("cart_struck"));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(statuses, (std::vector<std::string>{"打出国家车x1000", "打出国家车y200", kNoNationalCartText}));
  }
  // The revive watch started beside it runs until the slot is stopped.
  ASSERT_EQ(p.rt.tables.TaskThreads.Count(), 1);
  const ThreadHandle watch = p.rt.tables.TaskThreads.Snapshot()[0];
  ASSERT_NE(watch, nullptr);
  p.rt.tables.SlotStatus.Set(1, kStopText);
  EXPECT_TRUE(watch->WaitFinished(5'000));
}

TEST(FamilyPlay, AdventureChestClaimsOpensConfirmsAndClosesThePanel) {
  testing::ScenarioPlay p("family.scn");
  p.StopAfter(600'000);
  AdventureChestRoutine(Slot(p.rt, 1));
  EXPECT_TRUE(p.client().Flag("adventure_claimed"));
  EXPECT_TRUE(p.client().Flag("adventure_chest_opened"));
  EXPECT_TRUE(p.client().Flag("chest_confirmed"));
  EXPECT_EQ(p.client().screen(), "game");
}

TEST(FamilyPlay, ActivityChestOpensTheChestBesideItsMatchAndClaims) {
  testing::ScenarioPlay p("family.scn");
  p.StopAfter(600'000);
  ActivityChestRoutine(Slot(p.rt, 1));
  EXPECT_TRUE(p.client().Flag("activity_chest_open"));
  EXPECT_TRUE(p.client().Flag("activity_claimed"));
  EXPECT_TRUE(p.client().Flag("chest_confirmed"));
  EXPECT_EQ(p.Status(1), "宝箱已领取哦");
  EXPECT_EQ(p.client().screen(), "game");
}

TEST(FamilyPlay, StrikesFindTheirTargets) {
  testing::ScenarioPlay p("family.scn");
  p.StopAfter(600'000);
  StrikeMinisterRoutine(Slot(p.rt, 1));
  EXPECT_TRUE(p.client().Flag("minister_struck"));
  EXPECT_EQ(p.Status(1), "已经攻击大臣");
  StrikeFamilyCartRoutine(Slot(p.rt, 1));
  EXPECT_TRUE(p.client().Flag("family_cart_struck"));
}

TEST(FamilyPlay, SurpriseChestFindsTheChestInTheBag) {
  // The client takes no right click, so the lottery never shows; a found chest gives its 5 s pause.
  testing::ScenarioPlay p("family.scn");
  p.StopAfter(600'000);
  SurpriseChestRoutine(Slot(p.rt, 1));
  const auto waits = p.clock.Waits();
  EXPECT_TRUE(std::any_of(waits.begin(), waits.end(),
                          [](const testing::WaitRecord& w) { return !w.range && w.ms == 5000; }));
}

TEST(FamilyPlay, EscCloseAllClosesThePanelsOneByOne) {
  testing::ScenarioPlay p("family.scn");
  p.StopAfter(600'000);
  p.client().Goto("chest_confirm");  // the daily panel with a dialog that Esc does not close
  EscCloseAllRoutine(Slot(p.rt, 1));
  EXPECT_EQ(p.client().screen(), "game");
}

}  // namespace
}  // namespace orvane
