#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "automation/game_steps.h"
#include "support/panel_fixture.h"
#include "support/scripted_component.h"
#include "support/wait_until.h"
#include "tasks/dispatch.h"
#include "tasks/exchange/exchange.h"
#include "tasks/family/family.h"
#include "tasks/task_buttons.h"

namespace orvane {
namespace {

using testing::World;
using Outline = std::vector<std::string>;

// Short names for the lists, so a routine's calls read as a short outline.
const std::map<std::string, std::string>& ListNames() {
  static const std::map<std::string, std::string> names = {
      {kConfirmList, "Confirm"},
      {kCloseListWithMap, "Close"},
      {kReviveList, "revive"},
      {kDailyIconList, "icon"},
      {kNationalCartList, "cart"},
      {kEscortMasterList, "master"},
      {kFamilyEscortButton, "family escort"},
      {kAutoEscortButton, "auto escort"},
      {kInvincibleCartWord, "invincible"},
      {kLeaveWord, "leave"},
      {kAcceptRewardWord, "reward"},
      {kMinisterList, "minister"},
      {kFamilyCartList, "family cart"},
      {kSurpriseChestList, "bag chest"},
      {kLotteryButton, "lottery"},
      {kAdventureEntryList, "entry"},
      {kAdventureClaimButton, "claim"},
      {kAdventureChestOpenButton, "open"},
      {kDailyTaskTabList, "tab"},
      {kActivityChestList, "chest"},
      {kActivityClaimList, "take"},
  };
  return names;
}

class Family : public ::testing::Test, public testing::PanelFixture {
 protected:
  testing::ScriptedComponent dm{clock};
  Slot s{rt, 1};

  static constexpr int kSlots = 9;

  void SetUp() override {
    AddRows(kSlots);
    dm.InstallInto(rt, kSlots);
    // How the game shows each picture and word: a search with other parameters misses it.
    for (int slot = 1; slot <= kSlots; ++slot) {
      dm.Window(slot)
          .SearchedWith(kConfirmList, "000000", 0.8)
          .SearchedWith(kCloseListWithMap, "000000", 0.9)
          .SearchedWith(kReviveList, "000000", 0.9)
          .SearchedWith(kDailyIconList, "505050", 0.9)
          .SearchedWith(kNationalCartList, "000000", 0.3)
          .SearchedWith(kEscortMasterList, "000000", 0.9)
          .SearchedWith(kFamilyEscortButton, "000000", 0.9)
          .SearchedWith(kAutoEscortButton, "000000", 0.9)
          .SearchedWith(kInvincibleCartWord, kInvincibleCartColours, 0.9)
          .SearchedWith(kLeaveWord, kLeaveColours, 0.9)
          .SearchedWith(kAcceptRewardWord, kAcceptRewardColours, 0.9)
          .SearchedWith(kMinisterList, "505050", 0.9)
          .SearchedWith(kFamilyCartList, "505050", 0.9)
          .SearchedWith(kSurpriseChestList, "505050", 0.9)
          .SearchedWith(kLotteryButton, "000000", 0.9)
          .SearchedWith(kAdventureEntryList, "505050", 0.9)
          .SearchedWith(kAdventureClaimButton, "505050", 0.9)
          .SearchedWith(kAdventureChestOpenButton, "505050", 0.9)
          .SearchedWith(kDailyTaskTabList, "505050", 0.9)
          .SearchedWith(kActivityChestList, "505050", 0.9)
          .SearchedWith(kActivityClaimList, "505050", 0.9);
    }
    form.notifier.Subscribe([this](const FormChange& c) {
      if (c.kind != FormChangeKind::Cell || c.row != 1 || c.column != AccountList::kStatusColumn) return;
      std::lock_guard lock(statuses_mutex_);
      statuses_.emplace_back(c.text);
    });
  }

  void Stop(int slot = 1) { rt.tables.SlotStatus.Set(slot, "停止"); }
  void ShowDailyIcon(int slot = 1) { dm.Window(slot).Show("日常活动\\\\日常活动.bmp", 640, 10); }

  // The calls on a window as an outline: "entry+" (a search of that list that hit), "entry-",
  // "click 600,620", "rclick 300,420", "key 27", "type 792,486". Moves are left out.
  Outline OutlineOf(int window, bool with_revive = true) {
    Outline outline;
    for (const std::string& call : dm.Calls(window)) {
      const bool picture = call.rfind("FindPicE(", 0) == 0, word = call.rfind("FindStrE(", 0) == 0;
      if (picture || word) {
        // FindPicE(x1,y1,x2,y2,LIST,...)=RESULT: names hold no commas.
        size_t at = 0;
        for (int i = 0; i < 4; ++i) at = call.find(',', at) + 1;
        const std::string list = call.substr(at, call.find(',', at) - at);
        const auto name = ListNames().find(list);
        const std::string label = name != ListNames().end() ? name->second : list;
        if (label == "revive" && !with_revive) continue;
        if (label == "Confirm" || label == "Close") {
          outline.push_back(label);
        } else {
          const bool hit = call.find(")=-1|-1|-1") == std::string::npos;
          outline.push_back(label + (hit ? "+" : "-"));
        }
        continue;
      }
      int x = 0, y = 0, code = 0;
      if (std::sscanf(call.c_str(), "LeftClick@%d,%d", &x, &y) == 2) {
        outline.push_back("click " + std::to_string(x) + "," + std::to_string(y));
      } else if (std::sscanf(call.c_str(), "RightClick@%d,%d", &x, &y) == 2) {
        outline.push_back("rclick " + std::to_string(x) + "," + std::to_string(y));
      } else if (std::sscanf(call.c_str(), "KeyPress(%d)", &code) == 1) {
        outline.push_back("key " + std::to_string(code));
      } else if (call.rfind("SendString(", 0) == 0) {
        outline.push_back("type " + call.substr(call.find(',') + 1, call.size() - call.find(',') - 2));
      }
    }
    return outline;
  }

  // Every status row 1 showed, in order, since the last call.
  std::vector<std::string> TakeStatuses() {
    std::lock_guard lock(statuses_mutex_);
    return std::exchange(statuses_, {});
  }

  int Count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

  void WaitForAllThreads() {
    for (const ThreadHandle& t : rt.workers.Live()) ASSERT_TRUE(t->WaitFinished(5'000));
  }

 private:
  std::mutex statuses_mutex_;
  std::vector<std::string> statuses_;
};

Outline Repeat(int n, const std::string& step) { return Outline(n, step); }
Outline operator+(Outline a, const Outline& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---------------------------------------------------------------------------------------------
// The dispatchers.

TEST_F(Family, TheFamilyItemWithoutARoutineEndsItsWorkersWithNoInput) {
  CheckOnly({1, 2});
  form.组合框12.SelectText("海妖AI打");
  PressTaskButton(rt, *FindTaskButton("按钮_功能1"));
  WaitForAllThreads();
  EXPECT_EQ(rt.tables.TaskThreads.Count(), 2);
  for (int slot : {1, 2}) {
    EXPECT_TRUE(dm.Calls(slot).empty());
    EXPECT_EQ(Status(slot), "开始运行1");
  }
}

TEST_F(Family, BrotherhoodItemsRunTheirRoutinesAndWriteTheirClosingStatus) {
  const struct {
    const char* item;
    bool stopped;                    // the slot is stopped before the worker starts
    std::optional<Outline> outline;  // what the worker did, icon and moves left out
    const char* status;              // what the row shows once the worker has gone
    bool dialog = false;             // a dialog is open, its close button at 900,300
  } cases[] = {
      // The exchange (with its own tests) ends on the stop request; its closing status follows.
      {"换绑银", true, std::nullopt, "所有号兑换到最大上限"},
      {"日日惊喜宝箱30天", false, Outline{"Close", "Close", "key 66", "bag chest-", "Close", "Close"},
       "抽奖完成"},
      // The revive watch runs in the worker and ends on the stop request.
      {"无限原地复活", true, Outline{}, "打架结束了？"},
      {"领奇遇宝箱开启", false, Outline{"entry-", "Confirm", "Close", "Close", "Close"},
       "打出日常y10"},
      {"活跃120宝箱领取", false, Outline{"tab-", "Confirm", "Close", "Close", "Close"},
       "打出日常y10"},
      {"兄弟会砍大臣", true, Outline{"minister-"}, "未绑定"},
      {"兄弟会砍家族车", true, Outline{"family cart-"}, "未绑定"},
      // Esc before the click tells it from the plain closing of dialogs.
      {"按ESC点叉号集合", false, Outline{"Close", "key 27", "click 902,300", "Close"}, "未绑定", true},
  };
  int slot = 0;
  for (const auto& c : cases) {
    ++slot;
    ShowDailyIcon(slot);
    if (c.dialog) dm.Window(slot).Show("关闭.bmp", 900, 300).UntilClicked();
    if (c.stopped) Stop(slot);
    form.组合框9.SelectText(c.item);
    BrotherhoodDispatcher(rt, slot);
    Outline outline = OutlineOf(slot);
    std::erase_if(outline, [](const std::string& step) {
      return step == "icon+" || step == "click 650,12";
    });
    if (c.outline) {
      EXPECT_EQ(outline, *c.outline) << c.item;
    }
    EXPECT_EQ(Status(slot), c.status) << c.item;
  }
}

// ---------------------------------------------------------------------------------------------
// The national-cart attack.

TEST_F(Family, NoCartEndsTheAttackButTheReviveWatchGoesOnUntilStop) {
  form.组合框12.SelectText("发家致富功能");
  FamilyDispatcher(rt, 1);
  EXPECT_EQ(OutlineOf(1, false), Outline{"cart-"});
  EXPECT_EQ(Status(1), kNoNationalCartText);
  // The companion is listed, runs on, and revives until the slot is stopped.
  ASSERT_EQ(rt.tables.TaskThreads.Count(), 1);
  const ThreadHandle watch = rt.tables.TaskThreads.Snapshot()[0];
  ASSERT_NE(watch, nullptr);
  dm.Window(1).Show("fh1.bmp", 600, 400).UntilClicked();
  ASSERT_TRUE(testing::WaitUntil([&] { return !dm.Window(1).Visible("fh1.bmp"); }));
  EXPECT_FALSE(watch->Finished());
  Stop();
  EXPECT_TRUE(watch->WaitFinished(5'000));
}

TEST_F(Family, AStopDuringAnAttackPassLetsThePassFinishItsKeys) {
  dm.Window(1).Show("国家车\\\\3.bmp", 700, 300);
  // The stop comes with the click on the cart, in the middle of the second pass.
  int clicks = 0;
  dm.Window(1).OnClick("国家车\\\\3.bmp", [&](World&) {
    if (++clicks == 2) Stop();
  });
  NationalCartRoutine(s);
  const Outline pass = {"cart+", "click 700,300", "key 50", "key 65"};
  EXPECT_EQ(OutlineOf(1, false), pass + pass);
  EXPECT_EQ(TakeStatuses(), (std::vector<std::string>{"打出国家车x700", "打出国家车y300", "打出国家车x700",
                                                "打出国家车y300"}));
  WaitForAllThreads();  // the revive watch saw the stop as well
}

// ---------------------------------------------------------------------------------------------
// The strikes.

TEST_F(Family, StrikesWaitForTheirTargetThenClickTwiceAndAttack) {
  const struct {
    Routine routine;
    const char* target;
    const char* name;
    std::vector<std::string> statuses;
  } cases[] = {
      {StrikeMinisterRoutine, "新区功能\\\\兄弟会任务\\\\大臣1.bmp", "minister",
       {"已经找找到大臣", "大臣x+300大臣y200", "已经攻击大臣"}},
      {StrikeFamilyCartRoutine, "新区功能\\\\兄弟会任务\\\\家族车2.bmp", "family cart", {}},
  };
  for (const auto& c : cases) {
    World& w = dm.Window(1);
    w.Hide(c.target);
    dm.After(2'000, [&] { w.Show(c.target, 300, 200); });
    const size_t before = OutlineOf(1).size();
    TakeStatuses();
    c.routine(s);
    const Outline all = OutlineOf(1);
    const Outline outline(all.begin() + static_cast<long>(before), all.end());
    ASSERT_GE(outline.size(), 6u) << c.name;
    const size_t misses = outline.size() - 5;
    EXPECT_GE(misses, 6u) << c.name;  // 100–300 ms a pass for 2 s
    EXPECT_EQ(outline, (Repeat(static_cast<int>(misses), std::string(c.name) + "-") +
                        Outline{std::string(c.name) + "+", "click 300,200", "click 300,200",
                                "key 49", "key 65"}))
        << c.name;
    EXPECT_EQ(TakeStatuses(), c.statuses) << c.name;
  }
  EXPECT_EQ(Count(dm.Lines(1), "Wait(2000)"), 1);  // the minister's, between its two clicks
}

TEST_F(Family, AStopEndsAStrikeThatIsStillWaiting) {
  dm.After(3'000, [&] { Stop(); });
  StrikeFamilyCartRoutine(s);
  const Outline outline = OutlineOf(1);
  EXPECT_FALSE(outline.empty());
  EXPECT_EQ(outline, Repeat(static_cast<int>(outline.size()), "family cart-"));
  EXPECT_EQ(Status(1), "未绑定");
}

// ---------------------------------------------------------------------------------------------
// Closing every dialog with Esc.

TEST_F(Family, EscCloseAllPressesEscBeforeEachClickAndNothingWithoutADialog) {
  EscCloseAllRoutine(s);
  EXPECT_EQ(OutlineOf(1), Outline{"Close"});

  dm.Window(1).Show("关闭.bmp", 900, 300).UntilClicked();
  dm.Window(1).Show("叉号段位地图.bmp", 200, 50).UntilClicked();
  EscCloseAllRoutine(s);
  EXPECT_EQ(OutlineOf(1), (Outline{"Close", "Close", "key 27", "click 902,300", "Close", "key 27",
                                   "click 202,50", "Close"}));
  // The list is the exchanges' close templates and the ranked map's close button: 36 names.
  const std::string list = kCloseListWithMap;
  EXPECT_EQ(list, std::string(kCloseTemplates) + "|叉号段位地图.bmp");
  EXPECT_EQ(std::count(list.begin(), list.end(), '|'), 35);
}

// ---------------------------------------------------------------------------------------------
// The chests.

TEST_F(Family, SurpriseChestOpensTheBagChestAndDrawsWhenTheButtonShows) {
  const Outline opening = {"Close", "Close", "key 66"};
  SurpriseChestRoutine(s);
  EXPECT_EQ(OutlineOf(1), (opening + Outline{"bag chest-", "Close", "Close"}));
  EXPECT_EQ(Count(dm.Lines(1), "Wait(5000)"), 0);

  dm.Window(2).Show("日常活动\\\\宝箱1.bmp", 300, 400, 40, 40);  // right-clicked 20 px below its top
  dm.Window(2).OnClick("日常活动\\\\宝箱1.bmp", [](World& w) { w.Show("日常活动\\\\抽奖.bmp", 500, 300); },
                       World::Button::Right);
  SurpriseChestRoutine(Slot(rt, 2));
  EXPECT_EQ(OutlineOf(2), (opening + Outline{"bag chest+", "rclick 300,420", "lottery+",
                                             "click 500,300", "Close", "Close"}));
  EXPECT_EQ(Count(dm.Lines(2), "Wait(5000)"), 1);
}

struct ChestCase {
  const char* name;
  std::vector<std::pair<std::string, testing::Point>> shown;
  const char* stop_on;  // the picture whose search (or click, for the claim) brings a stop
  Outline outline;      // after the icon's click
};

TEST_F(Family, AdventureChestTakesItsClosingSequence) {
  const std::pair<std::string, testing::Point> entry{"日常活动\\\\奇遇1.bmp", {600, 620}},
      claim{"日常活动\\\\奇遇活动领取.bmp", {950, 200}},
      open{"日常活动\\\\奇遇宝箱打开.bmp", {400, 560}};
  const Outline confirm_then_close = {"Confirm", "Close", "Close", "Close"};
  const ChestCase cases[] = {
      {"everything found",
       {entry, claim, open},
       nullptr,
       Outline{"entry+", "click 600,620", "claim+"} + Repeat(3, "click 950,200") +
           Outline{"open+", "click 400,560", "Confirm"} + confirm_then_close},
      {"no entry", {}, nullptr, Outline{"entry-"} + confirm_then_close},
      {"no claim button", {entry}, nullptr,
       Outline{"entry+", "click 600,620", "claim-"} + confirm_then_close},
      {"no open button", {entry, claim}, nullptr,
       Outline{"entry+", "click 600,620", "claim+"} + Repeat(3, "click 950,200") +
           Outline{"open-", "Close", "Close", "Close", "Close"}},
      {"stop seen on the entry", {entry, claim, open}, "日常活动\\\\奇遇1.bmp",
       Outline{"entry+", "Close"}},
  };
  int slot = 0;
  for (const ChestCase& c : cases) {
    ++slot;
    ShowDailyIcon(slot);
    for (const auto& [name, at] : c.shown) dm.Window(slot).Show(name, at.first, at.second);
    if (c.stop_on != nullptr) dm.Window(slot).OnSearch(c.stop_on, [&, slot](World&) { Stop(slot); });
    AdventureChestRoutine(Slot(rt, slot));
    EXPECT_EQ(OutlineOf(slot), (Outline{"icon+", "click 650,12"} + c.outline)) << c.name;
  }
}

TEST_F(Family, ActivityChestClicksBesideTheChestAndSkipsAMissingOne) {
  const std::pair<std::string, testing::Point> tab{"日常活动\\\\每日任务\\\\每日任务.bmp", {250, 650}},
      chest{"日常活动\\\\每日任务\\\\每日任务宝箱1.bmp", {900, 530}},
      take{"日常活动\\\\每日任务\\\\领取.bmp", {500, 360}};
  const Outline confirm_then_close = {"Confirm", "Close", "Close", "Close"};
  const ChestCase cases[] = {
      {"everything found",
       {tab, chest, take},
       nullptr,
       Outline{"tab+", "click 250,650", "chest+", "click 925,555", "take+", "click 500,360",
               "Confirm"} +
           confirm_then_close},
      {"no chest", {tab, take}, nullptr,
       Outline{"tab+", "click 250,650", "chest-", "take+", "click 500,360", "Confirm"} +
           confirm_then_close},
      {"no claim button", {tab, chest}, nullptr,
       Outline{"tab+", "click 250,650", "chest+", "click 925,555", "take-", "Close", "Close",
               "Close", "Close"}},
      {"no tab", {}, nullptr, Outline{"tab-"} + confirm_then_close},
      // A stop on the claim's click is seen after its Confirm: only the last closing follows.
      {"stop on the claim", {tab, chest, take}, "日常活动\\\\每日任务\\\\领取.bmp",
       Outline{"tab+", "click 250,650", "chest+", "click 925,555", "take+", "click 500,360",
               "Confirm", "Close"}},
  };
  int slot = 0;
  for (const ChestCase& c : cases) {
    ++slot;
    ShowDailyIcon(slot);
    for (const auto& [name, at] : c.shown) dm.Window(slot).Show(name, at.first, at.second);
    if (c.stop_on != nullptr) dm.Window(slot).OnClick(c.stop_on, [&, slot](World&) { Stop(slot); });
    ActivityChestRoutine(Slot(rt, slot));
    EXPECT_EQ(OutlineOf(slot), (Outline{"icon+", "click 650,12"} + c.outline)) << c.name;
    const bool taken = std::find(c.outline.begin(), c.outline.end(), "take+") != c.outline.end();
    EXPECT_EQ(Status(slot) == "宝箱已领取哦", taken) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// The prosperity escort.

class Escort : public Family {
 protected:
  World& w = dm.Window(1);
  int talks = 0;            // clicks on the escort master
  bool master_comes = true;  // the travel's confirm puts the character before him

  // The dragonfly panel open with the royal city unselected and no coordinates typed; the travel's
  // confirm puts the character before the escort master.
  void SetUp() override {
    Family::SetUp();
    // A fault that keeps the escort waiting ends it in virtual time, failing the test, not hanging it.
    dm.After(3'600'000, [this] { Stop(); });
    w.SearchedWith("蜻蜓王城.bmp|蜻蜓王城白.bmp|逗号坐标.bmp|a11.bmp", "000000", 0.9)
        .SearchedWith(kDragonflyConfirmList, "000000", 0.9);
    w.Show("a11.bmp", 220, 110);
    w.Show("蜻蜓王城白.bmp", 300, 150);
    w.OnClickAt(300, 174, 300, 174, [](World& w) { w.Show("蜻蜓王城.bmp", 300, 174); });
    w.OnText([](World& w, const std::string& text) {
      if (text != "792,486") return;
      w.Show("逗号坐标.bmp", 420, 360);
      w.Show("蜻蜓确定.bmp", 500, 600);
      w.Show("确定.bmp", 560, 600).UntilClicked();
    });
    w.OnClick("确定.bmp", [this](World& w) {
      if (!w.Visible("蜻蜓确定.bmp")) return;
      w.Hide("蜻蜓确定.bmp");
      w.Hide("a11.bmp");
      if (master_comes) w.Show("新区功能\\\\帮会繁荣度\\\\镖头1.bmp", 600, 300);
    });
    w.OnClick("新区功能\\\\帮会繁荣度\\\\镖头1.bmp", [this](World&) { ++talks; });
  }

  // Every page the master leads to, from the family-escort button to the reward's confirmation.
  // With `arrives`, the cart arrives and the reward is there at the first hand-over.
  void ShowTheWholeEscort(bool arrives = true) {
    w.OnClick("新区功能\\\\帮会繁荣度\\\\镖头1.bmp",
              [](World& w) { w.Show("新区功能\\\\帮会繁荣度\\\\家族运镖.bmp", 400, 400); });
    w.OnClick("新区功能\\\\帮会繁荣度\\\\家族运镖.bmp", [](World& w) { w.ShowWord("无敌镖车", 400, 450); });
    w.OnClick("无敌镖车", [](World& w) { w.Show("新区功能\\\\帮会繁荣度\\\\自动运镖.bmp", 700, 500); });
    if (arrives) ArrivalAfterAutoEscort();
  }
  void ArrivalAfterAutoEscort() {
    w.OnClick("新区功能\\\\帮会繁荣度\\\\自动运镖.bmp", [](World& w) { w.ShowWord("离开", 800, 300); });
    w.OnClickAt(640, 400, 640, 400, [](World& w) { w.ShowWord("接受奖励", 560, 460); });
    w.OnClick("接受奖励", [](World& w) { w.Show("确定.bmp", 610, 600).UntilClicked(); });
  }

  // The outline from the first search for the master on, and what came before it.
  std::pair<Outline, Outline> TravelAndEscort() {
    const Outline all = OutlineOf(1);
    const auto master = std::find(all.begin(), all.end(), "master+");
    return {Outline(all.begin(), master), Outline(master, all.end())};
  }
};

TEST_F(Escort, FliesTakesAnInvincibleCartAndAcceptsTheReward) {
  ShowTheWholeEscort();
  form.组合框12.SelectText("拉繁荣度");
  FamilyDispatcher(rt, 1);
  const auto [travel, escort] = TravelAndEscort();
  // The royal city's row 24 pixels below the plain entry, the coordinate box 210 below it, the
  // coordinates typed, the travel confirmed.
  const Outline travel_steps = {"click 300,174", "click 300,360", "type 792,486", "click 560,600"};
  auto at = travel.begin();
  for (const std::string& step : travel_steps) {
    at = std::find(at, travel.end(), step);
    EXPECT_NE(at, travel.end()) << step;
  }
  EXPECT_EQ(escort, (Outline{"master+", "click 600,300", "family escort+", "click 400,400",
                             "invincible+", "click 400,450", "auto escort+", "click 700,500",
                             "leave+", "click 800,300", "click 640,400", "reward+", "click 560,460",
                             "Confirm", "click 610,600", "Confirm"}));
  std::vector<std::string> statuses = TakeStatuses();
  statuses.erase(statuses.begin(),
                 std::find(statuses.begin(), statuses.end(), "镖头x：600镖头y:300"));
  EXPECT_EQ(statuses, (std::vector<std::string>{
                          "镖头x：600镖头y:300", "家族运镖x：400家族运镖y:400",
                          "无敌运镖x：400无敌运镖y:450", "已经点击自动运镖", "已经退出接车功能",
                          "车辆到达，准备交车", "离开x：800离开y:300", "准备接受奖励",
                          "接受x：560接受y:460", kRewardAcceptedText}));
}

TEST_F(Escort, EachOfItsThreeMissesSendsItBackToTheMaster) {
  // The family-escort button shows from the second talk on, the invincible cart from the third,
  // the auto-escort button after the fourth.
  w.OnClick("新区功能\\\\帮会繁荣度\\\\镖头1.bmp", [this](World& w) {
    if (talks >= 2) w.Show("新区功能\\\\帮会繁荣度\\\\家族运镖.bmp", 400, 400).UntilClicked();
  });
  w.OnClick("新区功能\\\\帮会繁荣度\\\\家族运镖.bmp", [this](World& w) {
    if (talks >= 3) w.ShowWord("无敌镖车", 400, 450).UntilClicked();
  });
  w.OnClick("无敌镖车", [this](World& w) {
    if (talks >= 4) w.Show("新区功能\\\\帮会繁荣度\\\\自动运镖.bmp", 700, 500);
  });
  ArrivalAfterAutoEscort();
  ProsperityEscortRoutine(s);
  const Outline talk = {"master+", "click 600,300"};
  const Outline family = {"family escort+", "click 400,400"};
  const Outline cart = {"invincible+", "click 400,450"};
  const auto [travel, escort] = TravelAndEscort();
  const Outline expected_start = talk + Outline{"family escort-"} + talk + family +
                                 Outline{"invincible-"} + talk + family + cart +
                                 Outline{"auto escort-"} + talk + family + cart +
                                 Outline{"auto escort+"};
  ASSERT_GE(escort.size(), expected_start.size());
  EXPECT_EQ(Outline(escort.begin(), escort.begin() + static_cast<long>(expected_start.size())),
            expected_start);
  EXPECT_EQ(talks, 4);
  const auto statuses = TakeStatuses();
  EXPECT_EQ(Count(statuses, kMissedInvincibleCartText), 2);
  EXPECT_EQ(Status(1), kRewardAcceptedText);
}

// A stop ends a wait with no pause of its own at once: no click at a missed position, no text.
TEST_F(Escort, AStopWhileWaitingForTheMasterEndsIt) {
  master_comes = false;
  int searches = 0;
  w.OnSearch("新区功能\\\\帮会繁荣度\\\\镖头.bmp", [&](World&) {
    if (++searches == 20) Stop();
  });
  ProsperityEscortRoutine(s);
  const Outline all = OutlineOf(1);
  const auto first = std::find(all.begin(), all.end(), "master-");
  EXPECT_EQ(Outline(first, all.end()), Repeat(20, "master-"));
  for (const std::string& status : TakeStatuses()) EXPECT_EQ(status.find("镖头"), std::string::npos);
  // The wait has no pause of its own: one poll floor a pass.
  EXPECT_GE(Count(dm.Lines(1), "Wait(" + std::to_string(rt.poll_interval_ms) + ")"), 19);
}

TEST_F(Escort, AStopWhileTheCartIsOnItsWayEndsIt) {
  ShowTheWholeEscort(false);
  int searches = 0;
  w.OnSearch("离开", [&](World&) {
    if (++searches == 20) Stop();
  });
  ProsperityEscortRoutine(s);
  const Outline all = OutlineOf(1);
  const auto first = std::find(all.begin(), all.end(), "leave-");
  ASSERT_NE(first, all.begin());
  EXPECT_EQ(*(first - 1), "click 700,500");
  EXPECT_EQ(Outline(first, all.end()), Repeat(20, "leave-"));
  EXPECT_EQ(Status(1), kAwaitingCartText);
}

TEST_F(Escort, AMissingRewardWaitsForTheCartAgain) {
  // The first hand-over brings no reward: the escort waits, leaves the cart again, then accepts.
  ShowTheWholeEscort(false);
  w.OnClick("新区功能\\\\帮会繁荣度\\\\自动运镖.bmp", [](World& w) { w.ShowWord("离开", 800, 300); });
  int handovers = 0;
  w.OnClickAt(640, 400, 640, 400, [&](World& w) {
    if (++handovers == 2) w.ShowWord("接受奖励", 560, 460);
  });
  w.OnClick("接受奖励", [](World& w) { w.Show("确定.bmp", 610, 600).UntilClicked(); });
  ProsperityEscortRoutine(s);
  const Outline all = OutlineOf(1);
  const auto first = std::find(all.begin(), all.end(), "leave+");
  const Outline leave = {"leave+", "click 800,300", "click 640,400"};
  EXPECT_EQ(Outline(first, all.end()),
            (leave + Outline{"reward-"} + leave +
             Outline{"reward+", "click 560,460", "Confirm", "click 610,600", "Confirm"}));
  const auto statuses = TakeStatuses();
  EXPECT_EQ(Count(statuses, kAwaitingCartText), 1);
  EXPECT_EQ(Status(1), kRewardAcceptedText);
}

}  // namespace
}  // namespace orvane
