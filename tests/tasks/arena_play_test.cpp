// The arena and exchange routines against the simulated client's scenarios, headless: the client's
// session is painted on demand and searched by our engine, input goes straight to the session, time
// is virtual. What the routines look for, the scenarios must show where and as the game would.
#include "arena_play_support.h"
#include "tasks/arena/arena.h"

namespace orvane {
namespace {

TEST(ArenaPlay, JuniorArenaTakesTheEntryNearestTheBottomRight) {
  testing::ScenarioPlay p("arena.scn");
  // The other entry leads nowhere: a routine that took it would wait until this stop.
  p.StopAfter(600'000);
  JuniorArenaRoutine(Slot(p.rt, 1));
  EXPECT_EQ(p.client().screen(), "arena");
  EXPECT_EQ(p.Status(1), "打出场次y300");
}

TEST(ArenaPlay, SignUpFindsTheRankTabAndSignsUpSixteenTimes) {
  testing::ScenarioPlay p("arena.scn");
  p.client().Goto("arena");
  ArenaSignUpRoutine(Slot(p.rt, 1));
  EXPECT_TRUE(p.client().Flag("rank_tab"));
  EXPECT_TRUE(p.client().Flag("signed_up"));
  EXPECT_EQ(p.Status(1).rfind("开始段位时间", 0), 0u) << p.Status(1);
}

TEST(ArenaPlay, LeavingGoesThroughTheCoachmanBackToTheCity) {
  testing::ScenarioPlay p("arena.scn");
  p.client().Goto("arena");
  p.StopAfter(600'000);
  LeaveArenaRoutine(Slot(p.rt, 1));
  EXPECT_EQ(p.client().screen(), "game");
  EXPECT_EQ(p.Status(1), "y200");
}

}  // namespace
}  // namespace orvane
