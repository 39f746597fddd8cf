#include <gtest/gtest.h>

#include <spdlog/spdlog.h>

#include <functional>
#include <sstream>
#include <thread>

#include "catalog/catalog.h"
#include "automation/game_steps.h"
#include "frame/stops.h"
#include "support/captured_log.h"
#include "support/panel_fixture.h"
#include "support/quiet_object.h"
#include "support/scripted_component.h"

namespace orvane {
namespace {

using testing::Points;
using testing::World;

TEST(ParseFindResult, MissIsNeverSplitAndFieldsFollowTheIntegerRule) {
  struct Case {
    std::string text;
    bool found;
    std::string index;
    int x, y;
  } cases[] = {
      {"-1|-1|-1", false, "", 0, 0},
      {"", false, "", 0, 0},
      {"2|640|400", true, "2", 640, 400},
      {"0| 12abc|-7", true, "0", 12, -7},
      {"1|x|+3", true, "1", 0, 3},
      {"-1|-1|-2", true, "-1", -1, -2},  // only the exact miss text is a miss
      {"5", true, "5", 0, 0},
  };
  for (const Case& c : cases) {
    const FindResult r = ParseFindResult(c.text);
    EXPECT_EQ(r.found, c.found) << c.text;
    EXPECT_EQ(r.index, c.index) << c.text;
    EXPECT_EQ(r.x, c.x) << c.text;
    EXPECT_EQ(r.y, c.y) << c.text;
  }
  EXPECT_TRUE(ParseFindResult("2|640|400").Is(2));
}

class Steps : public ::testing::Test, public testing::PanelFixture {
 protected:
  testing::ScriptedComponent dm{clock};
  Slot s{rt, 1};
  void SetUp() override {
    AddRows(2);
    dm.InstallInto(rt, 2);
    // What each common step searches with; a step that asks otherwise misses.
    for (int slot : {1, 2}) {
      dm.Window(slot)
          .SearchedWith(kConfirmList, "000000", 0.8)
          .SearchedWith(kCloseListWithMap, "000000", 0.9)
          .SearchedWith(kMapIndicator, "000000", 0.9)
          .SearchedWith(kReviveList, "000000", 0.9)
          .SearchedWith(kDragonflyItemList, "000000", 0.9)
          .SearchedWith(kDragonflyConfirmList, "000000", 0.9)
          .SearchedWith(kDragonflyPanel, "000000", 0.9)
          .SearchedWith(kDailyIconList, "505050", 0.9)
          .SearchedWith(kCharacterSelectWord, kCharacterSelectColour, 0.9);
    }
  }
};

TEST_F(Steps, ClickAtMovesTwicePausingAndClicksOnce) {
  s.Click(700, 900);  // outside the client area: passed on unchanged
  const auto lines = dm.Lines(1);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "MoveTo(700,900)");
  EXPECT_EQ(lines[1].substr(0, 14), "Pause(100-300)");
  EXPECT_EQ(lines[2], "MoveTo(700,900)");
  EXPECT_EQ(lines[4], "LeftClick@700,900");
  EXPECT_EQ(lines[5].substr(0, 14), "Pause(100-300)");
}

TEST_F(Steps, ConfirmDialogsWithNothingToConfirmSearchesOnce) {
  ConfirmDialogs(s);
  EXPECT_EQ(dm.Calls(1), (std::vector<std::string>{
                             std::string("FindPicE(3,2,1272,795,") + kConfirmList + ",000000,0.8,0)=-1|-1|-1"}));
}

TEST_F(Steps, ConfirmDialogsClicksEveryButtonUntilNoneIsLeft) {
  dm.Window(1).Show("确定2.bmp", 500, 400).UntilClicked();
  dm.Window(1).Show("使用.bmp", 100, 100).UntilClicked();
  ConfirmDialogs(s);
  // The list's order decides, not the place: "确定2.bmp" comes before "使用.bmp".
  EXPECT_EQ(dm.Clicks(1), (Points{{500, 400}, {100, 100}}));
  EXPECT_EQ(dm.Calls(1, "FindPicE").size(), 3u);
}

TEST_F(Steps, CloseDialogsClicksTheFirstFoundTwoPixelsRightAndParks) {
  dm.Window(1).Show("关闭.bmp", 900, 300).UntilClicked();
  dm.Window(1).Show("叉号3.bmp", 200, 50).UntilClicked();
  CloseDialogs(s);
  // "关闭.bmp" comes first in the list, whatever its place.
  EXPECT_EQ(dm.Clicks(1), (Points{{902, 300}, {202, 50}}));
  const auto moves = dm.Calls(1, "MoveTo");
  EXPECT_EQ(moves, (std::vector<std::string>{"MoveTo(902,300)", "MoveTo(902,300)", "MoveTo(683,193)",
                                             "MoveTo(202,50)", "MoveTo(202,50)", "MoveTo(683,193)"}));
  EXPECT_EQ(dm.Calls(1, "FindPicE").size(), 3u);
  EXPECT_NE(dm.Calls(1, "FindPicE")[0].find("3,-10,1272,795"), std::string::npos);
}

TEST_F(Steps, OpenMapWithTheIndicatorUpPressesNothing) {
  dm.Window(1).Show("地图显.bmp", 1200, 60);
  OpenMap(s);
  EXPECT_TRUE(dm.Calls(1, "KeyPress").empty());
}

TEST_F(Steps, OpenMapPressesMUntilTheMapShowsAndStopsOnRequest) {
  int presses = 0;
  dm.Window(1).OnKey(kKeyM, [&](World& w) {
    if (++presses == 3) w.Show("地图显.bmp", 1200, 60);
  });
  OpenMap(s);
  EXPECT_EQ(presses, 3);

  Slot two(rt, 2);  // never shows: ends on stop
  dm.After(5'000, [&] { rt.tables.SlotStatus.Set(2, "停止"); });
  OpenMap(two);
  EXPECT_GE(dm.Calls(2, "KeyPress(77)").size(), 5u);
}

TEST_F(Steps, ClickReviveOnALiveCharacterOnlySearches) {
  ClickRevive(s);
  EXPECT_EQ(dm.Calls(1).size(), 1u);
  dm.Window(1).Show("原地康复中间.bmp", 600, 400).UntilClicked();
  ClickRevive(s);
  EXPECT_EQ(dm.Clicks(1), (Points{{600, 400}}));
}

TEST_F(Steps, ReviveWatchRevivesUntilStopped) {
  dm.Window(1).Show("复活.bmp", 600, 400).UntilClicked();
  dm.After(3'000, [&] { dm.Window(1).Show("fh1.bmp", 610, 410).UntilClicked(); });
  dm.After(9'000, [&] { rt.tables.SlotStatus.Set(1, "停止"); });
  ReviveWatch(s);
  EXPECT_EQ(dm.Clicks(1), (Points{{600, 400}, {610, 410}}));
  EXPECT_GE(clock.Now() - 1'000'000, 9'000u);
}

TEST_F(Steps, OpenDailyActivitiesWritesWhereItFoundTheIconAndClicksBesideIt) {
  dm.After(2'000, [&] { dm.Window(1).Show("日常活动\\\\日常活动1.bmp", 640, 10); });
  std::vector<std::string> statuses;
  form.notifier.Subscribe([&](const FormChange& c) {
    if (c.kind == FormChangeKind::Cell && c.row == 1) statuses.push_back(Status(1));
  });
  OpenDailyActivities(s);
  EXPECT_EQ(statuses, (std::vector<std::string>{"打出日常x640", "打出日常y10"}));
  EXPECT_EQ(dm.Clicks(1), (Points{{650, 12}}));
  EXPECT_EQ(dm.Calls(1, "MoveTo")[0], "MoveTo(650,12)");
}

TEST_F(Steps, SettleStepInGamePressesEscSixTimesAndSearchesOnce) {
  SettleStep(s);
  EXPECT_EQ(dm.Calls(1, "KeyPress(27)").size(), 6u);
  const auto searches = dm.Calls(1, "FindStrE");
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0], "FindStrE(547,260,733,360,角色选择,ffc800-303030,0.9)=-1|-1|-1");
}

TEST_F(Steps, SettleStepGivesUpWhenTheSelectionScreenStays) {
  dm.Window(1).ShowWord("角色选择", 600, 300);
  SettleStep(s);
  EXPECT_EQ(dm.Calls(1, "KeyPress(27)").size(), 6u + kSettleEscBound);
  EXPECT_EQ(Status(1), kSettleFailedText);
}

TEST_F(Steps, DragonflyTravelRightClicksTheItemUntilThePanelOpens) {
  dm.Window(1).Show("蜻蜓1.bmp", 300, 700);
  dm.Window(1).OnClick("蜻蜓1.bmp", [](World& w) { w.Show("a11.bmp", 400, 300); },
                       World::Button::Right);
  OpenDragonflyTravel(s);
  EXPECT_EQ(dm.Clicks(1, World::Button::Right), (Points{{300, 700}}));
  EXPECT_EQ(dm.Calls(1, "MoveTo").back(), "MoveTo(204,199)");

  // Without the item it says so and keeps looking, at the poll floor, until stopped.
  Slot two(rt, 2);
  dm.After(1'000, [&] { rt.tables.SlotStatus.Set(2, "停止"); });
  OpenDragonflyTravel(two);
  EXPECT_EQ(Status(2), kNoDragonflyText);
  int polls = 0;
  for (const auto& line : dm.Lines(2)) {
    if (line.rfind("Wait", 0) == 0 || line.rfind("Pause", 0) == 0) {
      EXPECT_EQ(line, "Wait(50)");
      ++polls;
    }
  }
  EXPECT_EQ(polls, 20);
}

TEST_F(Steps, TwoSlotsClickingAtOnceDrawDifferentPauses) {
  std::thread a([&] { Slot(rt, 1).Click(10, 10); });
  std::thread b([&] { Slot(rt, 2).Click(10, 10); });
  a.join();
  b.join();
  auto pauses = [&](int window) {
    std::vector<std::string> p;
    for (const auto& line : dm.Lines(window)) {
      if (line.rfind("Pause", 0) == 0) p.push_back(line);
    }
    return p;
  };
  ASSERT_EQ(pauses(1).size(), 3u);
  EXPECT_NE(pauses(1), pauses(2));
}

TEST_F(Steps, ACompanionsClickNeverFallsBetweenAnotherThreadsMovesAndClick) {
  std::thread companion([&] {
    for (int i = 0; i < 20; ++i) Slot(rt, 1).Click(1, 1);
  });
  for (int i = 0; i < 20; ++i) Slot(rt, 1).Click(2, 2);
  companion.join();
  // Every click lands where its own two moves went.
  const auto calls = dm.Calls(1);
  for (size_t i = 0; i + 2 < calls.size(); i += 3) {
    const std::string at = calls[i].substr(7, calls[i].size() - 8);  // "MoveTo(x,y)" → "x,y"
    EXPECT_EQ(calls[i + 1], calls[i]);
    EXPECT_EQ(calls[i + 2], "LeftClick@" + at);
  }
}

TEST(Catalog, NamesEveryTemplateOnceWithFoldersAsPaths) {
  const auto names = CatalogNames();
  int daily = 0, empty = 0;
  for (const auto& n : names) {
    empty += n.name.empty();
    if (n.name == "日常活动\\\\日常活动.bmp") {
      ++daily;
      EXPECT_EQ(n.path, "日常活动/日常活动.bmp");
    }
  }
  EXPECT_EQ(daily, 1);
  EXPECT_EQ(empty, 0);
  EXPECT_EQ(TemplatePath("a\\\\b//c\\d.bmp"), "a/b/c/d.bmp");
  // A name written with a trailing full stop is the file without it.
  EXPECT_EQ(TemplatePath("大将脑袋2.bmp."), "大将脑袋2.bmp");
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

using testing::CapturedLog;

// A component that never finds anything, and counts how often it is asked for the best places.
class MissingEverything : public testing::QuietObject {
 public:
  explicit MissingEverything(int& best_calls) : best_calls_(best_calls) {}
  std::string FindPicBest(int, int, int, int, const std::string&, const std::string&) override {
    ++best_calls_;
    return "10,20,0.5000|-1,-1,-1|30,40,0.8125";
  }
  std::string FindStrBest(int, int, int, int, const std::string&, const std::string&) override {
    ++best_calls_;
    return "-1,-1,-1|5,6,0.6210";
  }

 private:
  int& best_calls_;
};

TEST(StuckSearch, OneLinePerStreakWithTheBestFractionAskedOnlyThen) {
  testing::VirtualClock clock;
  FormModel form;
  Runtime rt(form, clock);
  rt.stuck_search_misses = 5;
  int best_calls = 0;
  rt.tables.SlotAutomation.Set(3, std::make_shared<AutomationInstance>(std::make_unique<MissingEverything>(best_calls)));
  const Slot s(rt, 3);
  const SearchSpec chamber{"secret chamber: find the carpet", 18, 63, 1257, 758, "a.bmp|b.bmp|c.bmp", "505050", 0.9};
  auto stuck_lines = [](const std::string& log) {
    int n = 0;
    for (std::size_t at = log.find("search stuck"); at != std::string::npos; at = log.find("search stuck", at + 1)) ++n;
    return n;
  };

  CapturedLog log;
  for (int pass = 0; pass < 4; ++pass) {
    s.Search(chamber);
    s.Search(1, 2, 3, 4, "other.bmp", "000000", 0.9);  // another search between does not end the streak
  }
  EXPECT_EQ(stuck_lines(log.Text()), 0);
  EXPECT_EQ(best_calls, 0);  // never asked while nothing is written
  s.Search(chamber);
  EXPECT_EQ(stuck_lines(log.Text()), 1);
  EXPECT_EQ(best_calls, 1);
  const std::string text = log.Text();
  for (const char* part : {"slot 3", "5 misses", "secret chamber: find the carpet", "a.bmp|b.bmp|c.bmp",
                           "region 18,63,1257,758", "delta 505050", "similarity 0.9", "best fraction 0.8125"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  // The streak goes on: no more lines, however long (the other search reaches its own 5 once).
  for (int pass = 0; pass < 20; ++pass) s.Search(chamber);
  s.Search(1, 2, 3, 4, "other.bmp", "000000", 0.9);
  EXPECT_EQ(stuck_lines(log.Text()), 2);
  EXPECT_NE(log.Text().find("routine \"?\", list \"other.bmp\""), std::string::npos);
  // On another slot, or with another delta, it is another search.
  const Slot other(rt, 4);
  for (int pass = 0; pass < 4; ++pass) other.Search(chamber);
  EXPECT_EQ(stuck_lines(log.Text()), 2);
}

// Word searches and the desktop's searches have their streaks and lines too, each line saying what
// that search looks for.
TEST(StuckSearch, WordAndDesktopSearchesSayWhatTheySearch) {
  testing::VirtualClock clock;
  FormModel form;
  Runtime rt(form, clock);
  rt.stuck_search_misses = 3;
  int best_calls = 0;
  rt.tables.SlotAutomation.Set(2, std::make_shared<AutomationInstance>(std::make_unique<MissingEverything>(best_calls)));
  AutomationInstance desktop(std::make_unique<MissingEverything>(best_calls));
  const Slot s(rt, 2);
  const TextSearchSpec words{"checkpoint: read the words", 1,   2, 30, 40, "jc|检测", "00ff46-000000|00ff00-000000",
                             0.9};
  const SearchSpec launcher{"launch client: the launcher", 1292, 670, 1481, 757, "陆.bmp", "050505", 0.9, 0, true};
  const struct {
    std::function<void()> search;
    std::vector<const char*> parts;
  } cases[] = {
      {[&] { s.TextSearch(words); },
       {"slot 2: search stuck, 3 misses", "routine \"checkpoint: read the words\"", "words \"jc|检测\"",
        "colours \"00ff46-000000|00ff00-000000\"", "region 1,2,30,40", "similarity 0.9", "best fraction 0.6210"}},
      {[&] { TrackedSearch(rt, 0, desktop, launcher); },
       {"desktop: search stuck, 3 misses", "routine \"launch client: the launcher\"", "list \"陆.bmp\"",
        "region 1292,670,1481,757", "delta 050505", "best fraction 0.8125"}},
  };
  for (const auto& c : cases) {
    CapturedLog log;
    c.search();
    c.search();
    EXPECT_EQ(log.Text().find("search stuck"), std::string::npos);
    for (int pass = 0; pass < 10; ++pass) c.search();
    const std::string text = log.Text();
    EXPECT_EQ(text.find("search stuck"), text.rfind("search stuck"));  // one line for the streak
    for (const char* part : c.parts) EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  }
  EXPECT_EQ(best_calls, 2);
}

TEST(StuckSearch, AHitStartsANewStreak) {
  SearchStreaks streaks;
  for (int i = 1; i < 3; ++i) EXPECT_FALSE(streaks.Miss(1, 42, 3));
  EXPECT_TRUE(streaks.Miss(1, 42, 3));
  EXPECT_FALSE(streaks.Miss(1, 42, 3));
  streaks.Hit(1, 42);
  EXPECT_FALSE(streaks.Miss(1, 42, 3));
  EXPECT_FALSE(streaks.Miss(1, 42, 3));
  EXPECT_TRUE(streaks.Miss(1, 42, 3));
  EXPECT_FALSE(streaks.Miss(2, 42, 0));  // 0: never
}

}  // namespace
}  // namespace orvane
