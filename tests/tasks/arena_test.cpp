/*
 * Runs the arena routines against a scripted window and checks what they did to it. A test places
 * pictures or hooks in the window, picks an item for the dispatcher or calls a routine directly,
 * and then compares the recorded searches, clicks, pauses and status texts. Time is virtual, so
 * pauses of minutes cost nothing. A routine returns when its work is done or when slot 1 is
 * stopped, which is why scripted stops shape many of the expectations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <regex>

#include "support/panel_fixture.h"
#include "support/scripted_component.h"
#include "tasks/arena/arena.h"
#include "tasks/dispatch.h"

namespace orvane {
namespace {

using testing::Points;

// Fixture with two rows, of which slot 1 is the one observed. `dm` has to stay declared before
// `w`, which refers to a window inside it.
class Arena : public ::testing::Test, public testing::PanelFixture {
 protected:
  testing::ScriptedComponent dm{clock};
  testing::World& w = dm.Window(1);

  void SetUp() override {
    AddRows(2);
    dm.InstallInto(rt, 2);
    // Records each text written to the status cell of row 1, repeats included, so tests can
    // compare the whole sequence and not just the last value.
    form.notifier.Subscribe([this](const FormChange& c) {
      if (c.kind != FormChangeKind::Cell || c.row != 1 || c.column != AccountList::kStatusColumn) return;
      std::lock_guard lock(mutex_);
      statuses_.emplace_back(c.text);
    });
    // A fault that leaves a loop waiting ends on stop instead of hanging the test.
    dm.After(3'600'000, [this] { Stop(); });
  }
  // Sets the slot table and not the status cell, so a stop adds nothing to Statuses().
  void Stop() { rt.tables.SlotStatus.Set(1, kStopText); }
  std::vector<std::string> Statuses() {
    std::lock_guard lock(mutex_);
    return statuses_;
  }
  bool Wrote(const std::string& text) {
    const auto all = Statuses();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  int Searches(const std::string& list) {
    int n = 0;
    // The commas make the list match as a whole argument; a name that is only part of a longer
    // list is not counted.
    for (const auto& call : dm.Calls(1, "FindPicE(")) n += call.find("," + list + ",") != std::string::npos;
    return n;
  }
  int Waits(const std::string& line) {
    const auto lines = dm.Lines(1);
    // Compares whole lines, so "Wait(1000)" does not also count "Wait(10000)".
    return int(std::count(lines.begin(), lines.end(), line));
  }

 private:
  // Guards `statuses_`; readers get a copy made under the lock.
  std::mutex mutex_;
  std::vector<std::string> statuses_;
};

// Only zeros at the end are dropped. A zero with a later part that is not zero stays, so 8, 0, 7
// gives "8时0分7秒", and the date remains even at midnight.
TEST(ArenaDateTime, ZeroPartsAreLeftOffFromTheEnd) {
  const struct {
    CalendarTime t;
    const char* text;
  } cases[] = {
      {{2024, 3, 5, 8, 0, 0}, "2024年3月5日8时"},
      {{2024, 3, 5, 0, 0, 0}, "2024年3月5日"},
      {{2024, 3, 5, 8, 5, 0}, "2024年3月5日8时5分"},
      {{2024, 3, 5, 0, 30, 0}, "2024年3月5日0时30分"},
      {{2024, 3, 5, 8, 0, 7}, "2024年3月5日8时0分7秒"},
      {{2024, 12, 31, 23, 59, 59}, "2024年12月31日23时59分59秒"},
  };
  for (const auto& c : cases) EXPECT_EQ(DateTimeText(c.t), c.text);
}

TEST_F(Arena, DispatcherTable) {
  // Each item on a stopped slot: its routine runs to its first exit, then the closing status.
  const struct {
    const char* item;
    const char* searched;  // a list only that item's routine searches; null: no input at all
    const char* status;
  } cases[] = {
      {"初级场", kActivityButtonList, "已经进入初级场"},
      {"中级场", nullptr, "未绑定"},
      {"高级场", nullptr, "高级场暂无功能"},
      {"会自动继续报名剩下所有场次", kRankTabList, "已经打完"},
      {"出段位场", kCoachmanList, "已返回王城"},
  };
  Stop();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // Calls pile up over the cases, so an item without input is checked by an unchanged count, not
    // by an empty list.
    const size_t before = dm.Calls(1).size();
    // Clears the closing text of the item before. For "中级场" the cell must still hold this value
    // afterwards, which shows that the item writes no status.
    form.超级列表框1.SetStatus(1, "未绑定");
    // The dispatcher goes by this selection; a text missing from the box would otherwise test the
    // wrong item.
    ASSERT_TRUE(form.组合框2.SelectText(c.item));
    ArenaDispatcher(rt, 1);
    if (c.searched == nullptr) {
      EXPECT_EQ(dm.Calls(1).size(), before);
    } else {
      EXPECT_GE(Searches(c.searched), 1);
    }
    EXPECT_EQ(Status(1), c.status);
  }
}

TEST_F(Arena, JuniorArenaClicksThroughToTheJuniorEntry) {
  w.Show("段位赛的图\\\\玩法活动.bmp", 600, 10);
  w.Show("段位赛的图\\\\竞技的竞.bmp", 200, 650);
  // Two entry pictures: the one nearest the bottom right is the one to click.
  w.Show("段位赛的图\\\\段位新.bmp", 210, 180);
  w.Show("段位赛的图\\\\段位新.bmp", 400, 300);
  // The last argument is the search direction, 3 being from the bottom right. A search with other
  // arguments would not find the list, so this also checks how the routine searches.
  w.SearchedWith(kArenaEntryList, "505050", 0.9, 3);
  w.Show("段位赛的图\\\\初级段位.bmp", 500, 300);
  w.SearchedWith(kActivityButtonList, "505050", 0.9)
      .SearchedWith(kCompetitionTabList, "505050", 0.9)
      .SearchedWith(kJuniorEntryList, "505050", 0.9);
  form.组合框2.SelectText("初级场");
  ArenaDispatcher(rt, 1);
  // The button found at (600,10) is clicked 10 further in both directions, the junior entry at
  // (500,300) 15 lower. The tab and the arena entry are clicked where they are found, the entry
  // twice.
  EXPECT_EQ(dm.Clicks(1), (Points{{610, 20}, {200, 650}, {400, 300}, {400, 300}, {500, 315}}));
  // The texts report where a picture was found, not the point clicked: x600 and y10 belong to the
  // click at (610,20).
  const std::vector<std::string> expected = {
      "已经进入第一逻辑", "打出活动日常x600", "打出活动日常y10", "已经进入选择段位赛",
      "已经进入第三逻辑", "已经进入第三逻辑", "打出场次x500",     "打出场次y300",
      "已经进入初级场"};
  EXPECT_EQ(Statuses(), expected);
  EXPECT_EQ(Waits("Wait(3000)"), 1);
}

TEST_F(Arena, JuniorArenaWaitsForTheActivityButtonWithItsOwnPauses) {
  int searches = 0;
  // The hook runs before its search is answered, so the picture put up on the third search is
  // found by that same search.
  w.OnSearch("段位赛的图\\\\玩法活动1.bmp", [&](testing::World& world) {
    if (++searches == 3) world.Show("段位赛的图\\\\玩法活动1.bmp", 600, 10);
  });
  w.Show("段位赛的图\\\\竞技的竞被选中状态.bmp", 200, 650);
  w.Show("段位赛的图\\\\段位头.bmp", 300, 200);
  w.Show("段位赛的图\\\\段位选择1.bmp", 500, 300);
  // Called without the dispatcher, so no closing status follows.
  JuniorArenaRoutine(Slot(rt, 1));
  EXPECT_EQ(Searches(kActivityButtonList), 3);
  // Two misses, each followed by 1000 ms and a random pause; then the routine's own 1000 ms pauses.
  EXPECT_EQ(Waits("Wait(1000)"), 2 + 2 + 2 + 1);
  EXPECT_EQ(dm.Clicks(1).front(), (testing::Point{610, 20}));
}

TEST_F(Arena, JuniorArenaOnAStoppedSlotLooksOnceForEachAndClicksNothing) {
  Stop();  // and none of the pictures shows
  JuniorArenaRoutine(Slot(rt, 1));
  EXPECT_EQ(Searches(kActivityButtonList), 1);
  EXPECT_EQ(Searches(kCompetitionTabList), 1);
  EXPECT_EQ(Searches(kArenaEntryList), 1);
  // With no arena entry found on a stopped slot, the routine ends before it looks for the junior
  // one.
  EXPECT_EQ(Searches(kJuniorEntryList), 0);
  EXPECT_TRUE(dm.Calls(1, "MoveTo").empty());
  EXPECT_TRUE(Statuses().empty());
}

TEST_F(Arena, TheArenaEntryIsSearchedFromTheBottomRight) {
  // Searched in the default direction, the entry is never found: the routine ends on the stop
  // without entering.
  w.Show("段位赛的图\\\\段位位.bmp", 300, 200);
  w.SearchedWith(kArenaEntryList, "505050", 0.9, 0);
  // Comes long before the one-hour stop of SetUp, which would end the wait too.
  dm.After(60'000, [this] { Stop(); });
  JuniorArenaRoutine(Slot(rt, 1));
  EXPECT_FALSE(Wrote("已经进入第三逻辑"));
  EXPECT_TRUE(dm.Clicks(1).empty());
}

// All three sign-up pictures stay in view from the start, so each search for the continue button
// hits unless a test steps in. The base SetUp must run first, as it adds the rows and installs the
// component.
class ArenaSignUp : public Arena {
 protected:
  void SetUp() override {
    Arena::SetUp();
    w.Show("段位赛的图\\\\段位段.bmp", 1200, 400);
    w.Show("段位赛的图\\\\段位报名.bmp", 800, 580);
    w.Show("段位赛的图\\\\段位继续报名.bmp", 700, 580);
    w.SearchedWith(kContinueSignUp, "505050", 0.9);
    form.组合框2.SelectText("会自动继续报名剩下所有场次");
  }
  int ContinueClicks() {
    const Points clicks = dm.Clicks(1);
    // The button is clicked exactly where SetUp shows it, so this point has to change along with
    // that position.
    return int(std::count(clicks.begin(), clicks.end(), testing::Point{700, 580}));
  }
};

TEST_F(ArenaSignUp, SignsUpSixteenTimesTwoMinutesApart) {
  ArenaDispatcher(rt, 1);
  EXPECT_EQ(ContinueClicks(), 16);
  // Sixteen pauses make 32 virtual minutes, which stays below the one-hour stop of SetUp; a much
  // longer run would be cut short by it.
  EXPECT_EQ(Waits("Wait(120000)"), 16);
  const auto statuses = Statuses();
  ASSERT_GE(statuses.size(), 4u);
  const std::string start = statuses.front();
  // The nested groups mirror how DateTimeText drops trailing zeros: minutes need hours, and
  // seconds need minutes.
  EXPECT_TRUE(std::regex_match(start, std::regex("开始段位时间\\d+年\\d+月\\d+日(\\d+时(\\d+分(\\d+秒)?)?)?")))
      << start;
  // The start time comes back as the same text although over half an hour has passed, so it is
  // taken once and kept.
  EXPECT_EQ(std::vector<std::string>(statuses.end() - 3, statuses.end()),
            (std::vector<std::string>{"段位结束", start, "已经打完"}));
  EXPECT_EQ(dm.Clicks(1).front(), (testing::Point{1200, 400}));  // the rank tab, then sign-up
  EXPECT_EQ(dm.Clicks(1)[1], (testing::Point{800, 580}));
}

TEST_F(ArenaSignUp, AStopRightAfterAContinueHitOnlyRepeatsTheStartTime) {
  // The stop falls within the first search, which still finds the button. The routine must notice
  // it between the hit and the click, hence no click and no found text.
  w.OnSearch(kContinueSignUp, [this](testing::World&) { Stop(); });
  ArenaDispatcher(rt, 1);
  EXPECT_EQ(ContinueClicks(), 0);
  const auto statuses = Statuses();
  ASSERT_GE(statuses.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(statuses.end() - 2, statuses.end()),
            (std::vector<std::string>{statuses.front(), "已经打完"}));
  EXPECT_FALSE(Wrote("段位结束"));
  EXPECT_FALSE(Wrote("已经找到继续报名字体"));
}

TEST_F(ArenaSignUp, AStopDuringTheTwoMinutesEndsAfterThatSignUp) {
  int searches = 0;
  w.OnSearch(kContinueSignUp, [&](testing::World&) {
    // The first two rounds run in full. The third clicks, and the stop comes 60 seconds into its
    // 120-second pause, so no fourth click follows; unlike a stop before the click, this one still
    // writes the end text.
    if (++searches == 3) dm.After(60'000, [this] { Stop(); });
  });
  ArenaDispatcher(rt, 1);
  EXPECT_EQ(ContinueClicks(), 3);
  const auto statuses = Statuses();
  EXPECT_EQ(std::vector<std::string>(statuses.end() - 3, statuses.end()),
            (std::vector<std::string>{"段位结束", statuses.front(), "已经打完"}));
}

TEST_F(Arena, LeavingTakesTheScrollTheCoachmanAndTheReturnIconTwice) {
  w.Show("回城卷\\\\回城卷1.bmp", 100, 700);
  w.SearchedWith(kReturnScrollList, "000000", 0.9);
  // The map picture appears only once key 77 is pressed, so the routine has to open the map
  // itself.
  w.OnKey(77, [](testing::World& world) { world.Show("地图显.bmp", 1200, 60); });
  int coachman_searches = 0;
  w.OnSearch("段位赛的图\\\\车夫2.bmp", [&](testing::World& world) {
    // Two searches miss and the third hits. The waiting text is expected three times below, so it
    // is written for the successful search as well.
    if (++coachman_searches == 3) world.Show("段位赛的图\\\\车夫2.bmp", 500, 300);
  });
  w.Show("段位赛的图\\\\返回图标.bmp", 300, 200);
  w.SearchedWith(kReturnIcon, "505050", 0.9);
  form.组合框2.SelectText("出段位场");
  ArenaDispatcher(rt, 1);
  EXPECT_EQ(dm.Clicks(1, testing::World::Button::Right), (Points{{100, 700}}));
  // The return icon at (300,200) is clicked by two steps with different offsets, first (10,7) and
  // then (10,8), which tells them apart here.
  EXPECT_EQ(dm.Clicks(1), (Points{{1031, 341}, {500, 300}, {310, 207}, {310, 208}}));
  const auto statuses = Statuses();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "等待找到车夫"), 3);
  const std::vector<std::string> tail = {"已经点击车夫", "进入找返回功能程序", "x300", "y200",
                                         "进入找返王城程序", "x300", "y200", "已返回王城"};
  EXPECT_EQ(std::vector<std::string>(statuses.end() - tail.size(), statuses.end()), tail);
  EXPECT_EQ(Waits("Wait(10000)"), 1);
}

TEST_F(Arena, AMissingReturnScrollIsSkipped) {
  UseReturnScroll(Slot(rt, 1));
  EXPECT_TRUE(dm.Clicks(1, testing::World::Button::Right).empty());
  // A miss is reported as -1 for both coordinates; a move made from it would appear here as a
  // second MoveTo.
  EXPECT_EQ(dm.Calls(1, "MoveTo"), (std::vector<std::string>{"MoveTo(204,199)"}));
}

}  // namespace
}  // namespace orvane
