#include "tasks/territory/territory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <sstream>

#include "automation/game_steps.h"
#include "frame/stops.h"
#include "support/panel_fixture.h"
#include "support/scripted_component.h"
#include "support/wait_until.h"
#include "tasks/dispatch.h"
#include "tasks/task_buttons.h"

namespace orvane {
namespace {

using testing::Point;
using testing::Points;
using testing::World;

constexpr int kSlots = 18;

class Territory : public ::testing::Test, public testing::PanelFixture {
 protected:
  testing::ScriptedComponent dm{clock};

  void SetUp() override {
    AddRows(kSlots);
    dm.InstallInto(rt, kSlots);
    for (int slot = 1; slot <= kSlots; ++slot) {
      World& world = w(slot);
      // The big map opens at once (its indicator shows).
      world.Show(kMapIndicator, 1200, 60);
      world.SearchedWith(kSecondSkillList, "505050", 0.9)
          .SearchedWith(kFirstSkillList, "505050", 0.9)
          .SearchedWith(kInvincibleBuffList, "505050", 0.9)
          .SearchedWith(kInPlaceReviveList, "000000", 0.9)
          .SearchedWith(kCarpetList, "505050", 0.9)
          .SearchedWith(kTeleporterPortrait, "505050", 0.9)
          .SearchedWith(kTotemPrompt, "505050", 0.9)
          .SearchedWith(kGuildNameLabel, "505050", 0.9)
          .SearchedWith(kTotemWindow, "505050", 0.9)
          .SearchedWith(kOccupationBar, "505050", 0.9)
          .SearchedWith(kGeneralWalkList, "505050", 0.9)
          .SearchedWith(kGeneralAttackList, "505050", 0.9)
          // The map name at the top right is drawn as cut: it is searched with no delta.
          .SearchedWith(kChamberName, "000000", 0.9);
    }
    form.notifier.Subscribe([this](const FormChange& c) {
      if (c.kind != FormChangeKind::Cell || c.column != AccountList::kStatusColumn) return;
      std::lock_guard lock(statuses_mutex_);
      statuses_[c.row].emplace_back(c.text);
    });
  }

  World& w(int slot) { return dm.Window(slot); }
  // Marks the start of a routine in a window's trace, so that a pause before its first call is
  // counted in that window.
  void Begin(int slot) { dm.Record(slot, "begin"); }
  Slot S(int slot) { return Slot(rt, slot); }
  void Stop(int slot) { rt.tables.SlotStatus.Set(slot, "停止"); }
  void StopAfter(int64_t ms, int slot = 1) {
    dm.After(ms, [this, slot] { Stop(slot); });
  }
  void StopOnSearch(const std::string& picture, int slot = 1) {
    w(slot).OnSearch(picture, [this, slot](World&) { Stop(slot); });
  }

  // The trace of a window in short: Click(x,y) / RightClick(x,y) / DoubleClick(x,y) for a whole
  // click with its own pauses, name+ or name- for a search (named by the first name of its list),
  // Key(n), Type(text), P for a pause of 100–300 ms, P(a-b) for other ranges, a number for a
  // fixed pause.
  std::vector<std::string> Script(int window) {
    const std::vector<std::string> lines = dm.Lines(window);
    std::vector<std::string> out;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (line.rfind("MoveTo(", 0) == 0 && i + 5 < lines.size() && lines[i + 2] == line) {
        const std::string& button = lines[i + 4];
        const std::string at = line.substr(7, line.size() - 8);
        const char* name = button.rfind("LeftClick@", 0) == 0         ? "Click"
                           : button.rfind("RightClick@", 0) == 0      ? "RightClick"
                           : button.rfind("LeftDoubleClick@", 0) == 0 ? "DoubleClick"
                                                                      : nullptr;
        if (name != nullptr) {
          out.push_back(std::string(name) + "(" + at + ")");
          i += 5;
          continue;
        }
      }
      if (line.rfind("FindPicE(", 0) == 0) {
        // FindPicE(x1,y1,x2,y2,list,delta,sim,dir)=result
        size_t start = 0;
        for (int commas = 0; commas < 4; ++commas) start = line.find(',', start) + 1;
        const size_t end = line.find_first_of("|,", start);
        const bool miss = line.find(")=-1|-1|-1") != std::string::npos;
        out.push_back(line.substr(start, end - start) + (miss ? "-" : "+"));
      } else if (line.rfind("KeyPress(", 0) == 0) {
        out.push_back("Key" + line.substr(8));
      } else if (line.rfind("SendString(", 0) == 0) {
        out.push_back("Type(" + line.substr(line.find(',') + 1));
      } else if (line.rfind("Pause(100-300)", 0) == 0) {
        out.push_back("P");
      } else if (line.rfind("Pause(", 0) == 0) {
        out.push_back(line.substr(0, line.find(')') + 1).replace(0, 5, "P"));
      } else if (line.rfind("Wait(", 0) == 0) {
        out.push_back(line.substr(5, line.size() - 6));
      } else {
        out.push_back(line);
      }
    }
    return out;
  }
  static std::string Join(const std::vector<std::string>& parts) {
    std::ostringstream text;
    for (size_t i = 0; i < parts.size(); ++i) text << (i ? " " : "") << parts[i];
    return text.str();
  }
  std::string Text(int window) { return Join(Script(window)); }
  int Count(int window, const std::string& token) {
    int n = 0;
    for (const std::string& t : Script(window)) n += t == token;
    return n;
  }
  void WaitForAllThreads() {
    for (const ThreadHandle& t : rt.workers.Live()) ASSERT_TRUE(t->WaitFinished(5'000));
  }
  // Every status row `row` showed, in order.
  std::vector<std::string> Statuses(int row) {
    std::lock_guard lock(statuses_mutex_);
    return statuses_[row];
  }

 private:
  std::mutex statuses_mutex_;
  std::map<int, std::vector<std::string>> statuses_;
};

// The searches of `list` a component made on `window`, without their results:
// "FindPicE(x1,y1,x2,y2,LIST,delta,similarity,direction)".
std::vector<std::string> SearchesOf(const testing::ScriptedComponent& component, int window,
                                    const std::string& list) {
  std::vector<std::string> out;
  for (const std::string& call : component.Calls(window, "FindPicE(")) {
    const std::string asked = call.substr(0, call.find(")=") + 1);
    if (asked.find("," + list + ",") != std::string::npos) out.push_back(asked);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// The walk to the totem and out of the chamber

TEST_F(Territory, EachSlotWalksToItsOwnSpotOnTheMap) {
  const struct {
    int slot;
    const char* walk;  // after opening the map: first pause, click, second pause; close; final
  } rows[] = {
      {1, "P Click(402,362) 取消.bmp- 3000"},          {2, "P Click(404,285) P 取消.bmp- 3000"},
      {3, "100 Click(555,264) 取消.bmp- 3000"},        {4, "100 Click(556,379) 取消.bmp- 3000"},
      {5, "1000 Click(402,362) 1000 取消.bmp- 3000"},  {6, "1000 Click(404,285) 1000 取消.bmp- 3000"},
      {7, "1000 Click(555,264) 1000 取消.bmp- 3000"},  {8, "100 Click(556,379) 取消.bmp- 3000"},
      {9, "100 Click(536,355) 取消.bmp- 3000"},        {10, "100 Click(466,386) 取消.bmp- 3000"},
      {11, "100 Click(556,379) 取消.bmp- 3000"},       {12, "100 Click(420,314) 取消.bmp- 5000"},
      {13, "100 Click(436,334) 取消.bmp- 5000"},       {14, "100 Click(491,374) 取消.bmp- 5000"},
      {15, "100 Click(556,379) 取消.bmp- 5000"},       {16, "100 Click(437,369) 取消.bmp- 5000"},
      {17, "100 Click(476,330) 取消.bmp- 5000"},       {18, "100 Click(476,330) 取消.bmp- 5000"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.slot);
    Begin(row.slot);
    WalkToTotem(S(row.slot));
    EXPECT_EQ(Text(row.slot), std::string("begin P 地图显.bmp+ ") + row.walk);
    // Only the last row of the table says where it went.
    EXPECT_EQ(Status(row.slot), row.slot >= 17 ? "到图腾" : "未绑定");
  }
}

TEST_F(Territory, LeavingTheChamberWalksToTheExitAndWaits) {
  LeaveSecretChamber(S(1));
  EXPECT_EQ(Text(1), "地图显.bmp+ P Click(152,306) P 取消.bmp- 10000");
  EXPECT_EQ(Status(1), "出密室中...");
}

// ---------------------------------------------------------------------------------------------
// The dispatcher

TEST_F(Territory, NoStageChosenEndsWithoutInput) {
  Begin(1);
  TerritoryDispatcher(rt, 1);
  EXPECT_EQ(Text(1), "begin P");
  EXPECT_EQ(Status(1), "未绑定");
}

TEST_F(Territory, ThePositionCheckChoosesThePath) {
  // Where the character stands (the position check's hit), what the stage clicks first.
  const struct {
    const char* stage;
    const char* seen;  // one of the three pictures
    Points first_clicks;
    Points right_clicks;
  } cases[] = {
      // In the chamber (its name at the top right): "到图腾" clicks it, then walks (slot 1's spot).
      {"到图腾", "王城密室.bmp", {{1150, 10}, {402, 362}}, {}},
      // "到大将" clicks nothing there and walks to the general.
      {"到大将", "王城密室.bmp", {{737, 493}}, {{640, 400}}},
      // On the carpet: click it, enter the chamber (the carpet step), walk.
      {"到图腾", "皇宫地毯.bmp", {{300, 300}, {720, 344}}, {}},
      {"到图腾", "皇宫地毯2.bmp", {{300, 300}, {823, 481}}, {}},
      {"到大将", "皇宫地毯.bmp", {{300, 300}, {720, 344}}, {}},
      {"到大将", "皇宫地毯2.bmp", {{300, 300}, {823, 481}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stage) + " " + c.seen);
    testing::PanelFixture panel;
    testing::ScriptedComponent component{panel.clock};
    panel.AddRows(1);
    component.InstallInto(panel.rt, 1);
    World& world = component.Window(1);
    world.Show(kMapIndicator, 1200, 60);
    // The carpet and the chamber are seen at "505050" (the carpet's step searches it alike).
    world.SearchedWith(kPositionCheckList, "505050", 0.9);
    const std::string seen = c.seen;
    const bool chamber = seen == kChamberName;
    world.Show(seen, chamber ? 1150 : 300, chamber ? 10 : 300);
    // The general stands in the chamber; a right click on it ends the walk.
    if (chamber) world.Show("大将.bmp", 640, 400);
    // A carpet step brings the teleporter, whose click takes the character in.
    world.OnClickAt(720, 344, 720, 344, [](World& wd) { wd.Show(kTeleporterPortrait, 100, 100); });
    world.OnClickAt(823, 481, 823, 481, [](World& wd) { wd.Show(kTeleporterPortrait, 100, 100); });
    world.OnClickAt(160, 260, 160, 260, [](World& wd) {
      wd.Hide(kTeleporterPortrait);
      wd.Hide("皇宫地毯.bmp");
      wd.Hide("皇宫地毯2.bmp");
    });
    // The walk to the general ends at its first search (a name only the walk's list has).
    world.OnSearch("大将脑袋4.bmp", [&panel](World&) { panel.rt.tables.SlotStatus.Set(1, "停止"); });
    // A stage that took the wrong path fails rather than hangs.
    component.After(600'000, [&panel] { panel.rt.tables.SlotStatus.Set(1, "停止"); });
    panel.form.组合框3.SelectText(c.stage);
    TerritoryDispatcher(panel.rt, 1);
    // One look over the whole window, before anything else.
    EXPECT_EQ(SearchesOf(component, 1, kPositionCheckList),
              std::vector<std::string>{"FindPicE(7,1,1280,798,皇宫地毯.bmp|皇宫地毯2.bmp|王城密室.bmp,505050,0.9,0)"});
    const Points clicks = component.Clicks(1);
    ASSERT_GE(clicks.size(), c.first_clicks.size());
    EXPECT_EQ(Points(clicks.begin(), clicks.begin() + static_cast<long>(c.first_clicks.size())),
              c.first_clicks);
    EXPECT_EQ(component.Clicks(1, World::Button::Right), c.right_clicks);
  }
}

TEST_F(Territory, AwayFromThePalaceBothStagesFlyEnterTheChamberAndWalk) {
  const struct {
    const char* stage;
    int slot;  // 17 and above: the walk to the totem says where it went
    Points clicks;
    std::vector<std::string> statuses;
    // Where one routine hands over to the next, in order: the position check's miss and the
    // flight, the flight's end and the entry, the entry's end and the walk.
    std::vector<std::string> joints;
  } cases[] = {
      {"到图腾", 17,
       {{560, 600}, {597, 371}, {520, 244}, {360, 310}, {476, 330}},
       {"飞密室", "进密室", "到图腾"},
       {"皇宫地毯.bmp- a11.bmp+", "蜻蜓确定.bmp- P 皇宫地毯.bmp-", "密室传送者头像.bmp- P P 地图显.bmp+"}},
      {"到大将", 1,
       {{560, 600}, {597, 371}, {520, 244}, {360, 310}, {737, 493}},
       {"飞密室", "进密室", "到大将"},
       {"皇宫地毯.bmp- P a11.bmp+", "蜻蜓确定.bmp- P 皇宫地毯.bmp-", "密室传送者头像.bmp- P 孤光残影.bmp-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    World& world = w(c.slot);
    // The dragonfly panel stands open with the royal city chosen and the coordinates typed; its
    // confirmation puts the character in the royal city, away from the palace.
    world.SearchedWith(kPositionCheckList, "505050", 0.9);
    world.Show(kDragonflyPanel, 220, 110);
    world.Show("蜻蜓王城.bmp", 300, 174);
    world.Show("逗号坐标.bmp", 420, 360);
    world.Show("蜻蜓确定.bmp", 500, 600);
    world.Show("确定.bmp", 560, 600).UntilClicked();
    world.OnClick("确定.bmp", [](World& wd) {
      for (const char* panel : {kDragonflyPanel, "蜻蜓王城.bmp", "逗号坐标.bmp", "蜻蜓确定.bmp"}) wd.Hide(panel);
    });
    // The map walk brings the carpet, its step the teleporter, whose click the chamber.
    world.OnClickAt(597, 371, 597, 371, [](World& wd) { wd.Show("皇宫地毯.bmp", 100, 200); });
    world.OnClickAt(520, 244, 520, 244, [](World& wd) { wd.Show(kTeleporterPortrait, 300, 150); });
    world.OnClickAt(360, 310, 360, 310, [](World& wd) {
      wd.Hide(kTeleporterPortrait);
      wd.Hide("皇宫地毯.bmp");
      wd.Show(kChamberName, 1150, 10);
    });
    // The general shows at his map point; the first attack ends the stage.
    world.OnClickAt(737, 493, 737, 493, [](World& wd) { wd.Show("大将.bmp", 640, 400); });
    world.OnSearch("大将脑袋2.bmp.", [this, slot = c.slot](World&) { Stop(slot); });
    StopAfter(600'000, c.slot);  // a path that never arrives fails rather than hangs
    Begin(c.slot);
    form.组合框3.SelectText(c.stage);
    TerritoryDispatcher(rt, c.slot);
    const Points clicks = dm.Clicks(c.slot);
    ASSERT_GE(clicks.size(), c.clicks.size());
    EXPECT_EQ(Points(clicks.begin(), clicks.begin() + static_cast<long>(c.clicks.size())), c.clicks);
    EXPECT_EQ(Statuses(c.slot), c.statuses);
    const std::string text = Text(c.slot);
    size_t at = 0;
    for (const std::string& joint : c.joints) {
      at = text.find(joint, at);
      ASSERT_NE(at, std::string::npos) << joint << " in " << text;
    }
  }
}

TEST_F(Territory, OccupationStartsItsCompanionsOnceAndStopAllEndsEveryThread) {
  // Skill never ready (mode B): a worker pass is one search and the stage's pause.
  CheckOnly({1, 2});
  form.组合框3.SelectText("占领");
  PressTaskButton(rt, *FindTaskButton("枪王"));
  ASSERT_TRUE(testing::WaitUntil([&] { return Count(1, "P") >= 10 && Count(2, "P") >= 10; }));
  // Ten passes and more, still one revive thread and one skill thread per slot.
  EXPECT_EQ(rt.tables.TaskThreads.Count(), 4);
  EXPECT_EQ(rt.tables.AuxThreads.Count(), 2);
  EXPECT_EQ(Status(1), "开始永久启动无敌线程");
  StopAll(rt);
  rt.WaitForBackground();
  for (const ThreadHandle& t : rt.tables.TaskThreads.Snapshot()) EXPECT_TRUE(t->Finished());
  for (const ThreadHandle& t : rt.tables.AuxThreads.Snapshot()) EXPECT_TRUE(t->Finished());
  EXPECT_TRUE(dm.Calls(3).empty());
  EXPECT_EQ(Status(1), "停止");
}

// ---------------------------------------------------------------------------------------------
// Into the chamber

TEST_F(Territory, TheCarpetStepGoesByTheCarpetFoundAndTheTeleporterTakesTheCharacterIn) {
  const struct {
    const char* carpet;
    Point step;  // where the carpet step clicks, carpet at (100, 200)
  } cases[] = {{"皇宫地毯.bmp", {520, 244}}, {"皇宫地毯2.bmp", {623, 381}}};
  int slot = 0;
  for (const auto& c : cases) {
    World& world = w(++slot);
    world.Show(c.carpet, 100, 200);
    world.OnClickAt(c.step.first, c.step.second, c.step.first, c.step.second,
                    [](World& wd) { wd.Show(kTeleporterPortrait, 300, 150); });
    // The teleporter takes a second click before its portrait goes.
    int clicks = 0;
    world.OnClickAt(360, 310, 360, 310, [&clicks](World& wd) {
      if (++clicks == 2) wd.Hide(kTeleporterPortrait);
    });
    EnterSecretChamber(S(slot));
    EXPECT_EQ(dm.Clicks(slot), (Points{c.step, {360, 310}, {360, 310}})) << c.carpet;
    EXPECT_EQ(Status(slot), "进密室");
  }
}

TEST_F(Territory, WithoutCarpetTheMapWalkLeadsToThePalace) {
  // The map click brings the carpet into view; its step brings the teleporter.
  w(1).OnClickAt(597, 371, 597, 371, [](World& wd) { wd.Show("皇宫地毯.bmp", 100, 200); });
  w(1).OnClickAt(520, 244, 520, 244, [](World& wd) { wd.Show(kTeleporterPortrait, 300, 150); });
  w(1).OnClickAt(360, 310, 360, 310, [](World& wd) { wd.Hide(kTeleporterPortrait); });
  EnterSecretChamber(S(1));
  EXPECT_EQ(dm.Clicks(1), (Points{{597, 371}, {520, 244}, {360, 310}}));
  EXPECT_EQ(Status(1), "进密室");

  // Beside the teleporter already (no carpet): the map walk, then its clicks.
  w(2).Show(kTeleporterPortrait, 300, 150);
  w(2).OnClickAt(360, 310, 360, 310, [](World& wd) { wd.Hide(kTeleporterPortrait); });
  EnterSecretChamber(S(2));
  EXPECT_EQ(dm.Clicks(2), (Points{{597, 371}, {360, 310}}));
  EXPECT_EQ(Status(2), "进密室");
}

TEST_F(Territory, InsideTheChamberTheEntryEndsInsteadOfWalkingForEver) {
  // After the map walk the carpet step arrives in the chamber without a teleporter in sight: the
  // chamber's name ends the walk, and the entry with it.
  w(1).OnClickAt(597, 371, 597, 371, [](World& wd) { wd.Show("皇宫地毯.bmp", 100, 200); });
  w(1).OnClickAt(520, 244, 520, 244, [](World& wd) {
    wd.Hide("皇宫地毯.bmp");
    wd.Show(kChamberName, 1150, 10);
  });
  StopAfter(600'000);  // a walk that never ends fails rather than hangs
  EnterSecretChamber(S(1));
  EXPECT_EQ(dm.Clicks(1), (Points{{597, 371}, {520, 244}}));
  EXPECT_EQ(Status(1), "进密室");
  // Only the top right corner is looked at, for the name as cut: once after the step, once when
  // no teleporter shows.
  EXPECT_EQ(SearchesOf(dm, 1, kChamberName),
            std::vector<std::string>(2, "FindPicE(1129,5,1277,35,王城密室.bmp,000000,0.9,0)"));
}

TEST_F(Territory, AStopAtTheEntrysFirstTestsStillPassesThroughTheTeleporter) {
  // Stopped before the entry: on the carpet the walk's first test, without it the test after
  // opening the map, goes to the teleport step, which clicks the portrait once when it shows.
  const struct {
    bool carpet, teleporter;
    const char* script;
  } cases[] = {
      {true, true, "皇宫地毯.bmp+ 密室传送者头像.bmp+ 密室传送者头像.bmp+ P Click(360,310) P"},
      {true, false, "皇宫地毯.bmp+ 密室传送者头像.bmp-"},
      {false, true, "皇宫地毯.bmp- 地图显.bmp+ 密室传送者头像.bmp+ 密室传送者头像.bmp+ P Click(360,310) P"},
      {false, false, "皇宫地毯.bmp- 地图显.bmp+ 密室传送者头像.bmp-"},
  };
  int slot = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.carpet) + std::to_string(c.teleporter));
    ++slot;
    if (c.carpet) w(slot).Show("皇宫地毯.bmp", 100, 200);
    if (c.teleporter) w(slot).Show(kTeleporterPortrait, 300, 150);  // never goes
    Stop(slot);
    EnterSecretChamber(S(slot));
    EXPECT_EQ(Text(slot), c.script);
    EXPECT_TRUE(Statuses(slot).empty());  // not entered
  }
}

TEST_F(Territory, AStopDuringTheTeleportClicksEndsWithoutEntering) {
  w(1).Show("皇宫地毯.bmp", 100, 200);
  w(1).Show(kTeleporterPortrait, 300, 150);  // never goes
  StopAfter(5'000);
  EnterSecretChamber(S(1));
  EXPECT_GE(dm.Clicks(1).size(), 2u);
  EXPECT_EQ(Status(1), "未绑定");
}

// ---------------------------------------------------------------------------------------------
// Skills and buff

TEST_F(Territory, BothSkillsReadyMakeOnePassOfBothCasts) {
  w(1).Show("孤光残影.bmp", 200, 700);
  w(1).Show("占无敌1.bmp", 300, 700);
  StopAfter(1);  // seen only after the pass
  InvincibleSkillLoop(S(1));
  EXPECT_EQ(Text(1),
            "孤光残影.bmp+ Key(55) P(800-1400) 12000 占无敌.bmp+ P(800-1400) Key(56) P 25000 Key(48)");
  // Stopped during the first cast: both statuses are suppressed, the keys are not.
  EXPECT_EQ(Status(1), "未绑定");

  w(2).Show("孤光残影.bmp", 200, 700);
  w(2).Show("占无敌1.bmp", 300, 700);
  EXPECT_TRUE(InvincibleSkillPass(S(2)));
  EXPECT_EQ(Statuses(2), (std::vector<std::string>{"释放孤光残影", "释放幻影迷踪"}));
}

TEST_F(Territory, NeitherSkillReadyPollsUntilStopped) {
  StopAfter(500);
  InvincibleSkillLoop(S(1));
  const std::string pass = "孤光残影.bmp- 占无敌.bmp- Key(48) 50";
  const std::string text = Text(1);
  EXPECT_EQ(text.rfind(pass + " " + pass, 0), 0u) << text;
  EXPECT_GE(Count(1, "Key(48)"), 10);
  // The one pass the general routines use has no poll floor of its own.
  EXPECT_FALSE(InvincibleSkillPass(S(2)));
  EXPECT_EQ(Text(2), "孤光残影.bmp- 占无敌.bmp- Key(48)");
}

TEST_F(Territory, SearchesPastTheBudgetStretchOnlyThePollFloorAndAtMostToItsLongest) {
  // Every search takes 10 ms of CPU (the clock is read before and after it): a pass of two owes
  // the budget of 0.01 cores two seconds.
  int64_t cpu_us = 0;
  rt.search_budget.work_clock = [&cpu_us] { return cpu_us += 10'000; };
  rt.search_budget.SetCores(0.01);
  StopAfter(20'000);
  InvincibleSkillLoop(S(1));
  std::vector<int64_t> floors;
  for (const std::string& t : Script(1))
    if (!t.empty() && std::isdigit(static_cast<unsigned char>(t[0]))) floors.push_back(std::stoll(t));
  ASSERT_GE(floors.size(), 10u);
  EXPECT_EQ(*std::min_element(floors.begin(), floors.end()), rt.poll_interval_ms);
  EXPECT_EQ(*std::max_element(floors.begin(), floors.end()), SearchBudget::kLongestWaitMs);
  // The passes themselves are as before: two searches and the key.
  const std::string text = Text(1);
  EXPECT_EQ(text.rfind("孤光残影.bmp- 占无敌.bmp- Key(48) 50 孤光残影.bmp- 占无敌.bmp- Key(48)", 0), 0u) << text;

  // A cast has its own pauses, which no budget stretches.
  w(2).Show("孤光残影.bmp", 200, 700);
  w(2).Show("占无敌1.bmp", 300, 700);
  EXPECT_TRUE(InvincibleSkillPass(S(2)));
  EXPECT_EQ(Text(2), "孤光残影.bmp+ Key(55) P(800-1400) 12000 占无敌.bmp+ P(800-1400) Key(56) P 25000 Key(48)");
}

TEST_F(Territory, TheBuffWatchAttacksWhileTheBuffLasts) {
  InvincibleBuffWatch(S(1));
  EXPECT_EQ(Text(1), "Key(65) P 无敌.bmp-");

  w(2).Show("召唤大无敌.bmp", 500, 50);
  int fives = 0;
  w(2).OnKey(53, [&fives](World& wd) {
    if (++fives == 2) wd.Hide("召唤大无敌.bmp");
  });
  InvincibleBuffWatch(S(2));
  EXPECT_EQ(Text(2),
            "Key(65) P 无敌.bmp+ Key(65) P 无敌.bmp+ Key(53) P P Key(65) P 无敌.bmp+ Key(53) P P "
            "Key(65) P 无敌.bmp-");
}

// ---------------------------------------------------------------------------------------------
// Occupation

TEST_F(Territory, ModeBWithoutInvincibilityDoesNothing) {
  bool started = true;
  OccupyTotem(S(1), started);
  EXPECT_EQ(Text(1), "占无敌.bmp-");
}

TEST_F(Territory, ModeBClicksTheTotemAndEndsWhenTheCharacterHasFallen) {
  bool started = true;
  w(1).Show("占无敌.bmp", 300, 700);
  w(1).Show(kTotemPrompt, 400, 300);
  // The click on the totem is the character's last act: it falls.
  w(1).OnClickAt(400, 337, 400, 337, [](World& wd) { wd.Show("帮会原地.bmp", 600, 400); });
  OccupyTotem(S(1), started);
  EXPECT_EQ(dm.Clicks(1), (Points{{400, 337}}));  // the revive button is left alone
  EXPECT_EQ(Status(1), "占领中");
  EXPECT_TRUE(Text(1).ends_with("占领中.bmp- P 帮会原地.bmp+")) << Text(1);
}

TEST_F(Territory, ModeBOccupiesThroughTheTotemWindowUntilTheBarShows) {
  bool started = true;
  w(1).Show("占无敌.bmp", 300, 700);
  // Key F brings the name label; its double click opens the totem window; the occupation click
  // fills the bar.
  w(1).OnKey(70, [](World& wd) { wd.Show(kGuildNameLabel, 500, 400); });
  w(1).OnClickAt(500, 426, 500, 426, [](World& wd) { wd.Show(kTotemWindow, 450, 300); },
                 World::Button::Double);
  w(1).OnClickAt(755, 343, 755, 343, [](World& wd) {
    wd.Hide(kGuildNameLabel);
    wd.Show(kOccupationBar, 600, 200);
  });
  OccupyTotem(S(1), started);
  EXPECT_EQ(dm.Clicks(1, World::Button::Double), (Points{{500, 426}}));
  EXPECT_EQ(dm.Clicks(1), (Points{{755, 343}}));
  EXPECT_EQ(Status(1), "占领中");
  EXPECT_TRUE(Text(1).ends_with("占领中.bmp+")) << Text(1);
}

TEST_F(Territory, ModeARevivesAndNeverEndsOnTheBarWithoutTheTotem) {
  form.选择框4.SetChecked(true);
  bool started = true;
  // Fallen at the start; the occupation bar shows, but neither the prompt nor the window does.
  w(1).Show("帮会原地1.bmp", 600, 400).UntilClicked();
  w(1).Show(kOccupationBar, 600, 200);
  StopAfter(20'000);
  OccupyTotem(S(1), started);
  EXPECT_EQ(dm.Clicks(1), (Points{{600, 400}}));
  EXPECT_GE(Count(1, "Key(70)"), 5);
  // The bar is not even looked at while it cycles (a stop may send the pass to it at the end).
  const auto script = Script(1);
  const auto last_f = std::find(script.rbegin(), script.rend(), "Key(70)").base();
  EXPECT_EQ(std::count(script.begin(), last_f, "占领中.bmp+"), 0) << Text(1);
}

TEST_F(Territory, ModeAOccupiesPassAfterPassThroughTheTotemWindow) {
  form.选择框4.SetChecked(true);
  bool started = true;
  w(1).OnKey(70, [](World& wd) { wd.Show(kGuildNameLabel, 500, 400); });
  w(1).OnClickAt(500, 426, 500, 426, [](World& wd) { wd.Show(kTotemWindow, 450, 300); },
                 World::Button::Double);
  int occupations = 0;
  w(1).OnClickAt(755, 343, 755, 343, [&occupations](World& wd) {
    if (++occupations == 2) {
      wd.Hide(kGuildNameLabel);
      wd.Show(kOccupationBar, 600, 200);
      wd.Show("帮会原地.bmp", 620, 420).UntilClicked();
    }
  });
  OccupyTotem(S(1), started);
  // Two occupation clicks, each followed by 50 ms; then the revive button; the bar ends the pass.
  EXPECT_EQ(dm.Clicks(1), (Points{{755, 343}, {755, 343}, {620, 420}}));
  EXPECT_EQ(Count(1, "50"), 2);
  EXPECT_TRUE(Text(1).ends_with("占领中.bmp+")) << Text(1);
}

TEST_F(Territory, AStopAtTheTotemClickKeepsTheClickButNotTheStatus) {
  for (const bool mode_a : {true, false}) {
    form.选择框4.SetChecked(mode_a);
    const int slot = mode_a ? 1 : 2;
    bool started = true;
    w(slot).Show("占无敌.bmp", 300, 700);
    w(slot).Show(kTotemPrompt, 400, 300);
    StopOnSearch(kTotemPrompt, slot);
    OccupyTotem(S(slot), started);
    EXPECT_EQ(dm.Clicks(slot), (Points{{400, 337}})) << mode_a;
    EXPECT_EQ(Status(slot), "未绑定") << mode_a;
  }
}

TEST_F(Territory, AStopDuringTheBuffWatchEndsThePass) {
  bool started = true;
  w(1).Show("占无敌.bmp", 300, 700);
  w(1).OnKey(70, [](World& wd) { wd.Show(kGuildNameLabel, 500, 400); });
  w(1).OnClickAt(500, 426, 500, 426, [](World& wd) { wd.Show(kTotemWindow, 450, 300); },
                 World::Button::Double);
  w(1).Show("无敌.bmp", 500, 50);  // the buff never goes
  w(1).OnKey(53, [this](World&) { Stop(1); });
  OccupyTotem(S(1), started);
  EXPECT_EQ(dm.Clicks(1), (Points{{755, 343}}));
  EXPECT_EQ(Count(1, "Key(53)"), 1);
  EXPECT_EQ(Script(1).back(), "P");  // the watch's pause after its stop test, nothing after
}

// ---------------------------------------------------------------------------------------------
// The general

TEST_F(Territory, TheWalkEndsOnTheGeneralAtOnce) {
  w(1).Show("大将脑袋3.bmp", 640, 400);
  WalkToGeneral(S(1));
  EXPECT_EQ(dm.Clicks(1), (Points{{737, 493}}));
  EXPECT_EQ(dm.Clicks(1, World::Button::Right), (Points{{640, 400}}));
  EXPECT_EQ(Status(1), "到大将");
  EXPECT_TRUE(Text(1).ends_with("P 取消.bmp- P 孤光残影.bmp- 占无敌.bmp- Key(48) 5000 大将头像.bmp+ P "
                                "RightClick(640,400)"))
      << Text(1);
}

TEST_F(Territory, TheAttackSearchesTheListAsWritten) {
  // "大将脑袋2.bmp." is a name of its own in the attack list.
  w(1).Show("大将脑袋2.bmp.", 640, 400);
  w(1).OnKey(65, [](World& wd) { wd.Show("帮会原地.bmp", 600, 400); });
  StrikeGeneral(S(1));
  EXPECT_EQ(dm.Clicks(1, World::Button::Double), (Points{{640, 400}}));
}

TEST_F(Territory, ModeBStrikesUntilTheCharacterFalls) {
  // Falls at the third A of the attack loop; the revive button stays: the pass ends.
  w(1).Show("大将.bmp", 640, 400);
  int a_keys = 0;
  w(1).OnKey(65, [&a_keys](World& wd) {
    if (++a_keys == 3) wd.Show("帮会原地.bmp", 600, 400);
  });
  StrikeGeneral(S(1));
  EXPECT_EQ(Status(1), "点大将");
  EXPECT_EQ(Count(1, "Key(50)"), 2);
  EXPECT_EQ(dm.Clicks(1), Points{});
  EXPECT_TRUE(Text(1).ends_with("帮会原地.bmp+ P 帮会原地.bmp+")) << Text(1);

  // Revived in between (the button gone at the second look): back to the general.
  w(2).Show("大将.bmp", 640, 400);
  int looks = 0;
  w(2).OnKey(65, [](World& wd) { wd.Show("帮会原地.bmp", 600, 400); });
  w(2).OnSearch("帮会原地.bmp", [&looks](World& wd) {
    if (++looks == 2) wd.Hide("帮会原地.bmp");
    if (looks == 3) wd.Hide("大将.bmp");
  });
  StopAfter(60'000, 2);
  StrikeGeneral(S(2));
  EXPECT_EQ(dm.Clicks(2, World::Button::Double).size(), 2u);
}

TEST_F(Territory, ModeAAttacksUntilStoppedAndWritesNoStatus) {
  form.选择框4.SetChecked(true);
  w(1).Show("大将.bmp", 640, 400);
  w(1).OnKey(50, [](World& wd) { wd.Show("帮会原地1.bmp", 600, 400).UntilClicked(); });
  StopAfter(30'000);
  StrikeGeneral(S(1));
  EXPECT_EQ(dm.Clicks(1, World::Button::Double), (Points{{640, 400}}));
  EXPECT_GE(Count(1, "Key(50)"), 5);
  EXPECT_GE(dm.Clicks(1).size(), 5u);  // a revive after every round of keys
  EXPECT_EQ(Status(1), "未绑定");
}

}  // namespace
}  // namespace orvane
