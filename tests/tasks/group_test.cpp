#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "frame/stops.h"
#include "support/panel_fixture.h"
#include "support/scripted_component.h"
#include "support/wait_until.h"
#include "tasks/group/bound_silver.h"
#include "tasks/group/group.h"
#include "tasks/task_buttons.h"

namespace orvane {
namespace {

using testing::Point;
using testing::Points;
using testing::World;
using Texts = std::vector<std::string>;

constexpr const char* kColours =
    "00ff46-000000|00ff00-000000|da70d6-000000|00ff46-000000|da70d6-000000";
constexpr const char* kChariotCheck = "FindPicE(136,675,513,744,战车1.bmp|战车2.bmp,505050,0.9,0)";
constexpr const char* kPanelSearch = "FindPicE(108,101,1206,681,a11.bmp,";

// The five card points of the big map.
const Point kCardPoints[] = {{939, 558}, {1154, 636}, {347, 249}, {429, 450}, {798, 324}};

// Holds marches at a search they make once a pass and lets each make one pass at a time, so a
// test decides when each march looks at its requests. Shared with the worlds' search rules, which
// may outlive the test's body while the marches are being ended.
class PassGates {
 public:
  explicit PassGates(int slots) : arrivals_(slots + 1), passes_(slots + 1) {}

  // Every search of `name` in the world waits there for a pass.
  static void HoldAt(const std::shared_ptr<PassGates>& gates, World& w, const char* name) {
    w.OnSearch(name, [gates](World& world) { gates->Arrive(world.slot()); });
  }
  int Arrivals(int slot) const { return arrivals_[slot].load(); }
  // Lets the slot's march on for one pass and waits until it is held again or `gone` holds.
  bool Pass(int slot, const std::function<bool()>& gone) {
    const int before = Arrivals(slot);
    ++passes_[slot];
    return testing::WaitUntil([&] { return Arrivals(slot) > before || gone(); });
  }
  // Lets every march run freely from now on.
  void OpenAll() { open_ = true; }

 private:
  void Arrive(int slot) {
    ++arrivals_[slot];
    testing::WaitUntil([&] { return open_.load() || passes_[slot].load() > 0; });
    if (!open_) --passes_[slot];
  }
  std::vector<std::atomic<int>> arrivals_, passes_;
  std::atomic<bool> open_{false};
};

class Group : public ::testing::Test, public testing::PanelFixture {
 protected:
  explicit Group(int slots = 4) : slots_(slots) {}

  const int slots_;
  testing::ScriptedComponent dm{clock};
  int listener_ = 0;
  mutable std::mutex statuses_mutex_;
  std::vector<std::pair<int, std::string>> statuses_;  // every status write, in order

  // A fault that leaves a routine looping ends on this stop instead of hanging the test. A march
  // left waiting while the test thread waits for another passes virtual time quickly, so the stop
  // lies far beyond what any test plays.
  static constexpr int64_t kSafetyNetMs = 24 * 3'600'000LL;

  void SetUp() override {
    AddRows(slots_);
    dm.InstallInto(rt, slots_);
    listener_ = form.notifier.Subscribe([this](const FormChange& change) {
      if (change.kind != FormChangeKind::Cell || change.column != AccountList::kStatusColumn) return;
      std::lock_guard lock(statuses_mutex_);
      statuses_.emplace_back(change.row, std::string(change.text));
    });
    dm.After(kSafetyNetMs, [this] {
      for (int slot = 1; slot <= slots_; ++slot) rt.tables.SlotStatus.Set(slot, kStopText);
      for (const ThreadHandle& worker : rt.workers.Live()) worker->stop_source().RequestStop();
    });
    for (int slot = 1; slot <= slots_; ++slot) {
      World& w = dm.Window(slot);
      w.SearchedWith("战车1.bmp|战车2.bmp", "505050", 0.9);
      w.SearchedWith("安全复活.bmp|安全复活1.bmp|安全复活3.bmp|复活.bmp|剪刀.bmp|剪刀2.bmp|cq.bmp|"
                     "红包橙色.bmp|地图显.bmp|a11.bmp",
                     "000000", 0.9);
      w.SearchedWith("jc|jc1|jc3|检测|检测1|国标绑银", kColours, 0.9);
      w.SearchedWith("南郊|边境", "ffffff-000000", 0.9);
      w.SearchedWith("huanbangyintu\\\\福利姐姐2.bmp|huanbangyintu\\\\工资兑换银子.bmp", "000000", 0.9);
      w.SearchedWith("确定1.bmp", "000000", 0.8);
    }
  }
  void TearDown() override {
    rt.WaitForBackground();
    rt.EndAllThreads();
    form.notifier.Unsubscribe(listener_);
  }

  Texts StatusesOf(int row) const {
    std::lock_guard lock(statuses_mutex_);
    Texts texts;
    for (const auto& [r, text] : statuses_) {
      if (r == row) texts.push_back(text);
    }
    return texts;
  }
  bool Wrote(int row, const std::string& text) const {
    const Texts texts = StatusesOf(row);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  int CountOf(int row, const std::string& text) const {
    const Texts texts = StatusesOf(row);
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
  }
  // True when `wanted` appears in `texts` in this order (other texts may lie between).
  static bool InOrder(const Texts& texts, const Texts& wanted) {
    auto at = texts.begin();
    for (const std::string& w : wanted) {
      at = std::find(at, texts.end(), w);
      if (at == texts.end()) return false;
      ++at;
    }
    return true;
  }
  // The destination each dragonfly flight of the window looked for, in order.
  Texts Flights(int window) const {
    Texts flights;
    const Texts calls = dm.Calls(window, "FindPicE(");
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].rfind(kPanelSearch, 0) != 0) continue;
      for (size_t j = i + 1; j < calls.size(); ++j) {
        const std::string& call = calls[j];
        if (call.rfind("FindPicE(199,101,1077,659,", 0) != 0) continue;
        const auto from = call.find("659,") + 4;
        flights.push_back(call.substr(from, call.find(',', from) - from));
        break;
      }
    }
    return flights;
  }
  // The fixed waits from each chariot check to the next walk to a card point.
  std::vector<int64_t> FixedWaitsBeforeCards(int window) const {
    std::vector<int64_t> totals;
    bool open = false;
    for (const std::string& line : dm.Lines(window)) {
      if (line.rfind(kChariotCheck, 0) == 0) {
        if (!open) totals.push_back(0);
        open = true;
      } else if (line == "MoveTo(640,397)") {
        open = false;
      } else if (open && line.rfind("Wait(", 0) == 0) {
        totals.back() += std::stoll(line.substr(5));
      }
    }
    return totals;
  }

  // A world where the character is in the game with the map indicator showing.
  World& InGame(int slot) {
    World& w = dm.Window(slot);
    w.Show("地图显.bmp", 1200, 60);
    return w;
  }
  // The dragonfly panel open, destination selected and coordinates typed: a flight confirms at once.
  void DragonflyReady(World& w) {
    w.Show("a11.bmp", 300, 150);
    for (const char* destination : {"蜻蜓王城.bmp", "蜻蜓南郊.bmp", "蜻蜓边境.bmp"}) w.Show(destination, 400, 200);
    w.Show("逗号坐标.bmp", 400, 400);
  }
  // The dragonfly panel open and the destination selected; each flight types its coordinates.
  void DragonflyTyping(World& w) {
    w.Show("a11.bmp", 300, 150);
    for (const char* destination : {"蜻蜓王城.bmp", "蜻蜓南郊.bmp", "蜻蜓边境.bmp"}) w.Show(destination, 400, 200);
    w.Show("蜻蜓王城白.bmp", 400, 200);
    w.OnSearch("a11.bmp", [](World& world) { world.Hide("逗号坐标.bmp"); });  // a new flight
    w.OnText([](World& world, const std::string&) { world.Show("逗号坐标.bmp", 400, 400); });
  }
  // Points the world reacts to: a click on card point `card` (1..5) of the big map.
  static void OnCardPoint(World& w, int card, std::function<void(World&)> action) {
    const auto [x, y] = kCardPoints[card - 1];
    w.OnClickAt(x - 2, y - 2, x + 2, y + 2, std::move(action));
  }
  // Runs `routine` for the slot on a worker thread and waits for it. A routine still running after
  // the safety net's virtual time is ended there, even one that loops without testing its stop.
  void OnWorker(int slot, std::function<void(const Slot&)> routine) {
    const uint64_t start = clock.Now();
    const ThreadHandle worker = rt.workers.Start([this, routine](int n) { routine(Slot(rt, n)); }, slot);
    ASSERT_NE(worker, nullptr);
    bool stuck = false;
    const bool ended = testing::WaitUntil([&] {
      if (!stuck && clock.Now() - start > uint64_t(kSafetyNetMs)) {
        stuck = true;
        worker->stop_source().RequestStop();
      }
      return worker->Finished();
    }, 120'000);
    EXPECT_FALSE(stuck) << "slot " << slot << ": the routine was ended by the safety net";
    if (!ended) {
      ADD_FAILURE() << "slot " << slot << ": the routine is still running";
      EndThread(worker);
    }
  }
  void RunItem(const char* item, int slot = 1) {
    form.组合框1.SelectText(item);
    OnWorker(slot, [](const Slot& s) { GroupDispatcher(s.rt(), s.number()); });
  }
};

// Twelve rows and slots, for the many marches of one press and for tables of cases that need a
// slot each.
class GroupManyRows : public Group {
 protected:
  GroupManyRows() : Group(12) {}
};

// ---------------------------------------------------------------------------------------------
// The dispatcher and the short actions.

TEST_F(Group, EachShortItemSendsItsInputAndWritesItsClosingStatus) {
  World& w = InGame(1);
  w.Show("日常活动\\\\日常活动.bmp", 650, 20);
  const struct {
    const char* item;
    Texts keys;
    const char* status;
  } cases[] = {
      {"一键所有号自动打怪", {"KeyDown(17)", "KeyPress(90)", "KeyUp(17)"}, "自动打怪中"},
      {"上马", {"KeyPress(84)"}, "上马完毕"},
      {"锁人tab", {"KeyPress(9)", "KeyPress(49)"}, "打人中！"},
      {"召唤战车", {"KeyDown(17)", "KeyPress(87)", "KeyUp(17)"}, "召唤战车完毕"},
      {"下战车", {"KeyDown(17)", "KeyPress(81)", "KeyUp(17)"}, "下车成功"},
      {"原地复活", {}, "原地复活"},
      {"安全复活", {}, "回王城复活"},
      {"叉号", {}, "叉号完毕"},
      {"确定", {}, "点击确定完毕"},
      {"一键点数车", {}, "任务卡一键成功"},
  };
  for (const auto& c : cases) {
    const size_t keys_before = dm.Calls(1, "Key").size();
    RunItem(c.item);
    const Texts keys = dm.Calls(1, "Key");
    EXPECT_EQ(Texts(keys.begin() + keys_before, keys.end()), c.keys) << c.item;
    EXPECT_EQ(Status(1), c.status) << c.item;
  }
  // Ctrl is held for exactly two short pauses around its key.
  const Texts lines = dm.Lines(1);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "KeyDown(17)") continue;
    ASSERT_LT(i + 4, lines.size());
    EXPECT_EQ(lines[i + 1].substr(0, 15), "Pause(100-200)=");
    EXPECT_EQ(lines[i + 2].substr(0, 9), "KeyPress(");
    EXPECT_EQ(lines[i + 3].substr(0, 15), "Pause(100-200)=");
    EXPECT_EQ(lines[i + 4], "KeyUp(17)");
  }
  // The task card clicks its two places after the daily panel opened.
  const Points clicks = dm.Clicks(1);
  EXPECT_NE(std::find(clicks.begin(), clicks.end(), Point{391, 659}), clicks.end());
  EXPECT_NE(std::find(clicks.begin(), clicks.end(), Point{349, 457}), clicks.end());
}

TEST_F(Group, TheReviveCloseAndConfirmItemsEachClickTheirOwnButton) {
  // Each item on a screen of its own, showing only the button its routine looks for: a swapped
  // routine clicks nothing there.
  const struct {
    const char* item;
    const char* button;
    Point at;
    Point click;
    const char* status;
  } cases[] = {
      {"原地复活", "fh.bmp", {500, 400}, {500, 400}, "原地复活"},
      {"安全复活", "安全复活1.bmp", {600, 300}, {600, 300}, "回王城复活"},
      {"叉号", "叉号.bmp", {700, 200}, {702, 200}, "叉号完毕"},
      {"确定", "确定2.bmp", {640, 500}, {640, 500}, "点击确定完毕"},
  };
  int slot = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    World& w = InGame(++slot);
    w.Show(c.button, c.at.first, c.at.second).UntilClicked();
    RunItem(c.item, slot);
    EXPECT_EQ(dm.Clicks(slot), Points{c.click});
    EXPECT_EQ(Status(slot), c.status);
  }
}

TEST_F(Group, NoItemChosenSendsNothingAndWritesNothing) {
  GroupDispatcher(rt, 1);
  EXPECT_TRUE(dm.Calls(1).empty());
  EXPECT_TRUE(StatusesOf(1).empty());
}

TEST_F(Group, InviteToRideLooksForTheChariotFromTheBottomRight) {
  // Searched with direction 0 the icon is not found, as in the game.
  World& w = InGame(1);
  w.SearchedWith("战车1.bmp", "505050", 0.9, 3);
  RunItem("邀请坐车");
  EXPECT_TRUE(dm.Clicks(1).empty());
  EXPECT_EQ(Status(1), "已发送");

  w.Show("战车1.bmp", 300, 700);
  RunItem("邀请坐车");
  EXPECT_EQ(dm.Clicks(1), (Points{{483, 722}, {255, 150}, {377, 438}}));
  EXPECT_EQ(Status(1), "已发送");
}

TEST_F(Group, EachFlagFliesToItsDestination) {
  World& w = InGame(1);
  DragonflyTyping(w);
  w.ShowWord("国标绑银", 1150, 450);  // the last flag's point ends at once on the last card's text
  // Flags on one map differ only in their coordinates.
  const struct {
    const char* item;
    const char* destination;
    const char* coordinates;
  } cases[] = {{"国旗1", "蜻蜓王城.bmp", "747,764"}, {"国旗2", "蜻蜓王城.bmp", "918,892"},
               {"国旗3", "蜻蜓南郊.bmp", "110,109"}, {"国旗4", "蜻蜓边境.bmp", "135,187"},
               {"国旗5", "蜻蜓边境.bmp", "253,107"}};
  for (const auto& c : cases) {
    const size_t before = Flights(1).size();
    const size_t typed_before = dm.Calls(1, "SendString(").size();
    RunItem(c.item);
    const Texts flights = Flights(1);
    ASSERT_EQ(flights.size(), before + 1) << c.item;
    EXPECT_EQ(flights.back(), c.destination) << c.item;
    const Texts typed = dm.Calls(1, "SendString(");
    EXPECT_EQ(Texts(typed.begin() + typed_before, typed.end()),
              Texts{"SendString(20481," + std::string(c.coordinates) + ")"})
        << c.item;
    EXPECT_EQ(Status(1), std::string(c.item) + "到达");
  }
  // Only the last flag runs its point's handler, at 798,324.
  EXPECT_EQ(CountOf(1, "5点等车"), 1);
  const Points clicks = dm.Clicks(1);
  EXPECT_NE(std::find(clicks.begin(), clicks.end(), Point{798, 324}), clicks.end());
  EXPECT_TRUE(InOrder(StatusesOf(1), {"5点等车", "猜拳停止", "自动打卡程序关闭", "国旗5到达"}));
}

// ---------------------------------------------------------------------------------------------
// The card march.

TEST_F(Group, ARiddenMarchWaitsItsFixedTimesBeforeEachCard) {
  World& w = InGame(1);
  w.Show("战车1.bmp", 300, 700);
  w.ShowWord("jc", 1150, 600);     // every point ends on its detection text
  w.ShowWord("南郊", 1150, -5);    // the zone names read at once
  w.ShowWord("边境", 1210, 5);
  RunItem("一键猜拳");

  EXPECT_TRUE(Flights(1).empty());
  // 2 s; 40 s; 22 s and one south-suburb pass (5 s); 40 s and one border pass (10 s); 23 s.
  EXPECT_EQ(FixedWaitsBeforeCards(1), (std::vector<int64_t>{2'000, 40'000, 27'000, 50'000, 23'000}));
  for (const Point& point : kCardPoints) {
    const Points clicks = dm.Clicks(1);
    EXPECT_GE(std::count(clicks.begin(), clicks.end(), point), 2) << point.first;  // ridden, walked
  }
  EXPECT_TRUE(InOrder(StatusesOf(1),
                      {"猜拳运行中", "走往1卡中", "1点等车", "1卡未进行猜拳", "自动打卡程序关闭",
                       "走往二卡中", "2点等车", "自动打卡程序关闭", "任务2卡执行完成。",
                       "准备执行王进南。", "3点等车", "任务3卡执行完成。", "准备执行南进边。",
                       "4点等车", "任务4卡执行完成。", "蜻蜓飞总镖头", "5点等车", "猜拳停止",
                       "自动打卡程序关闭", "猜拳完毕"}));
  EXPECT_EQ(Status(1), "猜拳完毕");
}

TEST_F(Group, AFlownMarchRevivesFliesAndRunsTheLastPointTwice) {
  World& w = InGame(1);
  DragonflyReady(w);
  w.ShowWord("jc", 1150, 600);
  RunItem("一键猜拳");

  EXPECT_EQ(Flights(1), (Texts{"蜻蜓王城.bmp", "蜻蜓王城.bmp", "蜻蜓南郊.bmp", "蜻蜓边境.bmp",
                               "蜻蜓边境.bmp"}));
  // Before each flight one revive: the safe revive, except the single revive click at card 3.
  Texts revives;
  for (const std::string& call : dm.Calls(1, "FindPicE(")) {
    if (call.rfind("FindPicE(103,118,1143,658,安全复活.bmp|", 0) == 0) revives.push_back("safe");
    if (call.rfind("FindPicE(103,118,1143,658,fh.bmp|", 0) == 0) revives.push_back("single");
    if (call.rfind(kPanelSearch, 0) == 0) revives.push_back("fly");
  }
  // (each point's detection path makes one single revive click as well)
  const Texts expected = {"safe", "fly", "single", "safe", "fly", "single", "single", "fly",
                          "single", "safe", "fly", "single", "safe", "fly"};
  EXPECT_EQ(revives, expected);
  EXPECT_EQ(CountOf(1, "5点等车"), 2);
  EXPECT_TRUE(InOrder(StatusesOf(1), {"任务4卡执行完成。", "5点等车", "自动打卡程序关闭",
                                      "蜻蜓飞总镖头", "5点等车", "自动打卡程序关闭", "猜拳完毕"}));
}

TEST_F(Group, SafeReviveClicksTheButtonUntilItIsGoneOrTheSlotIsStopped) {
  const struct {
    const char* name;
    int gone_after;  // clicks after which the button is gone; 0: never
    int stop_after;  // clicks after which the slot is stopped; 0: never
    int clicks;
  } cases[] = {
      {"gone after the third click", 3, 0, 3},
      {"never gone, stopped at the second click", 0, 2, 2},
      {"not there", 0, 0, 0},
  };
  int slot = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World& w = InGame(++slot);
    if (c.clicks > 0) w.Show("安全复活3.bmp", 500, 400);
    auto clicks = std::make_shared<int>(0);
    w.OnClick("安全复活3.bmp", [&, c, clicks, slot](World& world) {
      ++*clicks;
      if (*clicks == c.gone_after) world.Hide("安全复活3.bmp");
      if (*clicks == c.stop_after) rt.tables.SlotStatus.Set(slot, kStopText);
    });
    OnWorker(slot, SafeRevive);
    EXPECT_EQ(dm.Clicks(slot), Points(c.clicks, Point{500, 400}));
    // Each click is a move, a pause and the click, with a pause on either side.
    const Texts lines = dm.Lines(slot);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] != "MoveTo(500,400)") continue;
      ASSERT_LT(i + 3, lines.size());
      EXPECT_EQ(lines[i - 1].substr(0, 15), "Pause(100-300)=");
      EXPECT_EQ(lines[i + 1].substr(0, 15), "Pause(100-300)=");
      EXPECT_EQ(lines[i + 2], "LeftClick@500,400");
      EXPECT_EQ(lines[i + 3].substr(0, 15), "Pause(100-300)=");
    }
  }
}

TEST_F(GroupManyRows, TheZoneWalksRepeatTheirPassUntilTheMapNameReadsOrTheSlotIsStopped) {
  const struct {
    const char* name;
    void (*walk)(const Slot&);
    Point click;        // on the big map, once a pass
    const char* word;   // the map name that ends the walk
    Point at;
    const char* wait;   // the wait of every pass
  } walks[] = {
      {"south suburb", WalkToSouthSuburb, {1195, 677}, "南郊", {1150, -5}, "Wait(5000)"},
      {"border", WalkToBorder, {1222, 258}, "边境", {1210, 5}, "Wait(10000)"},
  };
  const struct {
    const char* name;
    int reads_after;    // passes after which the name reads; 0: never
    int stop_after;     // passes after which the slot is stopped; 0: never
    bool stopped_before;
    int passes[2];      // south suburb, border
  } plays[] = {
      {"the name reads after the third pass", 3, 0, false, {3, 3}},
      {"stopped in the second pass", 0, 2, false, {2, 2}},
      // The south-suburb walk tests the stop only after its pass; the border walk first.
      {"stopped before the walk", 0, 0, true, {1, 0}},
  };
  int slot = 0;
  for (size_t k = 0; k < std::size(walks); ++k) {
    const auto& walk = walks[k];
    for (const auto& play : plays) {
      SCOPED_TRACE(std::string(walk.name) + ": " + play.name);
      World& w = InGame(++slot);
      auto passes = std::make_shared<int>(0);
      w.OnClickAt(walk.click.first, walk.click.second, walk.click.first, walk.click.second,
                  [&, walk, play, passes, slot](World& world) {
                    ++*passes;
                    if (*passes == play.reads_after) world.ShowWord(walk.word, walk.at.first, walk.at.second);
                    if (*passes == play.stop_after) rt.tables.SlotStatus.Set(slot, kStopText);
                  });
      if (play.stopped_before) rt.tables.SlotStatus.Set(slot, kStopText);
      OnWorker(slot, walk.walk);
      EXPECT_EQ(dm.Clicks(slot), Points(play.passes[k], walk.click));
      const Texts lines = dm.Lines(slot);
      EXPECT_EQ(std::count(lines.begin(), lines.end(), walk.wait), play.passes[k]);
    }
  }
}

TEST_F(Group, AStopWhileRidingToCardTwoEndsTheMarchBeforeCardThree) {
  World& w = InGame(1);
  w.Show("战车1.bmp", 300, 700);
  w.ShowWord("jc", 1150, 600);
  w.ShowWord("南郊", 1150, -5);
  OnCardPoint(w, 2, [&](World&) { rt.tables.SlotStatus.Set(1, "停止"); });
  RunItem("一键猜拳");

  const Texts statuses = StatusesOf(1);
  EXPECT_TRUE(InOrder(statuses, {"走往二卡中", "任务2卡执行完成。"}));
  EXPECT_FALSE(Wrote(1, "2点等车"));
  EXPECT_FALSE(Wrote(1, "3点等车"));
  // Card 3 is ridden to (one click on its point) but its point is never walked to.
  const Points clicks = dm.Clicks(1);
  EXPECT_EQ(std::count(clicks.begin(), clicks.end(), kCardPoints[2]), 1);
  EXPECT_EQ(Status(1), "猜拳完毕");  // the closing status follows a stop the routine saw itself
}

TEST_F(Group, AfterStopAllAStoppedMarchShowsStopLast) {
  World& w = InGame(1);
  w.Show("战车1.bmp", 300, 700);
  w.ShowWord("jc", 1150, 600);
  OnCardPoint(w, 2, [](World& world) { world.Hide("jc"); });  // card 2 waits without end
  CheckOnly({1});
  form.组合框1.SelectText("一键猜拳");
  PressTaskButton(rt, *FindTaskButton("按钮_开始游戏"));
  ASSERT_TRUE(testing::WaitUntil([&] { return Wrote(1, "2点等车"); }));
  StopAll(rt);
  rt.WaitForBackground();
  const Texts statuses = StatusesOf(1);
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), "停止");
  EXPECT_EQ(Status(1), "停止");
  EXPECT_EQ(rt.tables.SlotStatus.Get(1), "停止");
}

// ---------------------------------------------------------------------------------------------
// The checkpoint handler and the next-point signal.

TEST_F(Group, NextPointWhileThreeMarchesWaitAtCardTwoSendsEachOnToCardThree) {
  // Each march waits at card 2 playing the scissors; it is held in its scissors click (the second
  // scissors search of a pass) until the test lets it go, so the request meets it at the top of
  // its next pass.
  struct Gates {
    std::atomic<bool> open[4] = {false, false, false, false};
    std::atomic<int> held{0};
    std::atomic<bool> ended{false};
  };
  auto gates = std::make_shared<Gates>();
  for (int slot = 1; slot <= 3; ++slot) {
    World& w = InGame(slot);
    w.Show("战车1.bmp", 300, 700);
    w.ShowWord("jc", 1150, 600);
    w.ShowWord("南郊", 1150, -5);
    OnCardPoint(w, 2, [](World& world) {
      world.Hide("jc");
      world.Show("剪刀.bmp", 600, 300);
    });
    OnCardPoint(w, 3, [](World& world) { world.Hide("剪刀.bmp"); });
    auto searches = std::make_shared<int>(0);
    w.OnSearch("剪刀.bmp", [gates, slot, searches](World& world) {
      if (!world.Visible("剪刀.bmp")) {
        // Waiting at card 3: held there until the test ends rather than running on in virtual time.
        testing::WaitUntil([&] { return gates->ended.load(); });
        return;
      }
      if (++*searches != 2) return;
      ++gates->held;
      testing::WaitUntil([&] { return gates->open[slot].load(); });
    });
  }
  CheckOnly({1, 2, 3});
  form.组合框1.SelectText("一键猜拳");
  PressTaskButton(rt, *FindTaskButton("按钮_开始游戏"));
  ASSERT_TRUE(testing::WaitUntil([&] { return gates->held == 3; }));

  form.组合框1.SelectText("下一点");
  PressTaskButton(rt, *FindTaskButton("按钮_开始游戏"));
  for (const ThreadHandle& t : rt.LastStarted()) ASSERT_TRUE(t->WaitFinished(5'000));
  for (int slot = 1; slot <= 3; ++slot) {
    EXPECT_EQ(rt.tables.SlotStatus.Get(slot), "下一点") << slot;
    EXPECT_EQ(Status(slot), "下一点") << slot;
  }
  EXPECT_EQ(Status(4), "未绑定");  // all of 1..3 ticked and running: nothing to recheck

  for (int slot = 1; slot <= 3; ++slot) {
    gates->open[slot] = true;
    ASSERT_TRUE(testing::WaitUntil([&] { return Wrote(slot, "3点等车"); })) << slot;
  }
  for (int slot = 1; slot <= 3; ++slot) {
    EXPECT_EQ(rt.tables.SlotStatus.Get(slot), "1") << slot;
    // Told by each march that took its request earlier.
    EXPECT_EQ(CountOf(slot, "跳到3点"), slot - 1) << slot;
    EXPECT_TRUE(InOrder(StatusesOf(slot), {"下一点", "手动停止识别打卡", "自动打卡程序关闭",
                                           "任务2卡执行完成。", "3点等车"}))
        << slot;
  }
  gates->ended = true;
  StopAll(rt);
  rt.WaitForBackground();
  for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(Status(slot), "停止");
}

TEST_F(GroupManyRows, OnePressSendsEachMarchOnOnceWhileTheWorkersStartOneAfterAnother) {
  // Twelve marches ride to card 2 and wait there. After each "下一点" worker has started and
  // signalled, every march makes one pass of its wait (it polls far more often than once in the
  // twelve workers' starts). Each march must leave card 2 and wait at card 3: a march signalled
  // again after it took its request would leave card 3 too.
  auto gates = std::make_shared<PassGates>(slots_);
  for (int slot = 1; slot <= slots_; ++slot) {
    World& w = InGame(slot);
    w.Show("战车1.bmp", 300, 700);
    w.ShowWord("jc", 1150, 600);  // card 1 ends on its detection text
    w.ShowWord("南郊", 1150, -5);
    w.ShowWord("边境", 1210, 5);
    OnCardPoint(w, 2, [](World& world) { world.Hide("jc"); });  // from card 2 on, each card waits
    PassGates::HoldAt(gates, w, "剪刀.bmp");       // once a pass at cards 1-4
    PassGates::HoldAt(gates, w, "红包橙色.bmp");   // once a pass at card 5
  }
  struct OpenAtEnd {
    std::shared_ptr<PassGates> gates;
    ~OpenAtEnd() { gates->OpenAll(); }
  } open_at_end{gates};
  form.组合框1.SelectText("一键猜拳");
  PressTaskButton(rt, *FindTaskButton("按钮_开始游戏"));
  const std::vector<ThreadHandle> marches = rt.LastStarted();
  ASSERT_EQ(marches.size(), size_t(slots_));
  for (int slot = 1; slot <= slots_; ++slot) {
    ASSERT_TRUE(testing::WaitUntil([&] { return gates->Arrivals(slot) > 0; })) << slot;
  }
  auto every_march_makes_a_pass = [&] {
    for (int slot = 1; slot <= slots_; ++slot) {
      const ThreadHandle march = marches[slot - 1];
      EXPECT_TRUE(gates->Pass(slot, [&] { return march->Finished(); })) << slot;
    }
  };

  // The start loop waits after each row on this thread: the worker it just started has signalled
  // by then, and the marches poll.
  clock.OnWait([&](const testing::WaitRecord& wait) {
    if (wait.slot != 0) return;
    const std::vector<ThreadHandle> started = rt.LastStarted();
    if (started.empty() || !started.back()->WaitFinished(5'000)) return;
    every_march_makes_a_pass();
  });
  form.组合框1.SelectText("下一点");
  PressTaskButton(rt, *FindTaskButton("按钮_开始游戏"));
  clock.OnWait(nullptr);
  every_march_makes_a_pass();

  for (int slot = 1; slot <= slots_; ++slot) {
    EXPECT_EQ(CountOf(slot, "3点等车"), 1) << slot;
    EXPECT_FALSE(Wrote(slot, "4点等车")) << slot;
    EXPECT_EQ(rt.tables.SlotStatus.Get(slot), "1") << slot;
  }
  gates->OpenAll();
  StopAll(rt);
  rt.WaitForBackground();
}

TEST_F(GroupManyRows, EachCardLooksForItsOwnDetectionText) {
  // Each text shows where only its own search looks, and is a word only its own list holds.
  const struct {
    const char* name;
    int card;
    Point point;
    const char* word;
    Point at;
    Texts closing;  // empty: not detected, the point waits until stopped
  } cases[] = {
      {"card 2 reads its text", 2, {1154, 636}, "jc1", {1083, 600}, {"2卡未进行猜拳", "自动打卡程序关闭"}},
      {"card 5 reads its text", 5, {798, 324}, "国标绑银", {1150, 450}, {"猜拳停止", "自动打卡程序关闭"}},
      {"card 2 does not read the last card's text", 2, {1154, 636}, "国标绑银", {1150, 450}, {}},
      {"card 5 does not read the other cards' text", 5, {798, 324}, "jc1", {1083, 600}, {}},
  };
  int slot = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World& w = InGame(++slot);
    w.ShowWord(c.word, c.at.first, c.at.second);
    dm.After(60'000, [this, slot] { rt.tables.SlotStatus.Set(slot, kStopText); });
    OnWorker(slot, [&](const Slot& s) { CheckpointHandler(s, c.point.first, c.point.second, c.card); });
    const Texts statuses = StatusesOf(slot);
    if (c.closing.empty()) {
      EXPECT_FALSE(Wrote(slot, "自动打卡程序关闭"));
      EXPECT_EQ(rt.tables.SlotStatus.Get(slot), kStopText);
    } else {
      ASSERT_GE(statuses.size(), c.closing.size());
      EXPECT_EQ(Texts(statuses.end() - c.closing.size(), statuses.end()), c.closing);
    }
  }
}

TEST_F(Group, ARequestMetAfterASearchIsTakenThereWithoutTheLongerForm) {
  // Set while the detection text or the scissors are searched, the request is taken right after.
  InGame(1);
  auto armed = std::make_shared<std::string>();
  for (const char* name : {"jc", "剪刀.bmp"}) {
    dm.Window(1).OnSearch(name, [this, armed, name](World&) {
      if (*armed != name) return;
      armed->clear();
      rt.tables.SlotStatus.Set(1, "下一点");
    });
  }
  for (const char* searched : {"jc", "剪刀.bmp"}) {
    SCOPED_TRACE(searched);
    {
      std::lock_guard lock(statuses_mutex_);
      statuses_.clear();
    }
    rt.tables.SlotStatus.Set(1, "");
    rt.tables.SlotStatus.Set(3, "下一点");  // another march still marked: left alone
    rt.tables.TaskThreads.Replace({std::make_shared<WorkerThread>(1), std::make_shared<WorkerThread>(3)});
    *armed = searched;
    CheckpointHandler(Slot(rt, 1), 1154, 636, 2);
    EXPECT_EQ(rt.tables.SlotStatus.Get(1), "1");
    const Texts statuses = StatusesOf(1);
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(Texts(statuses.end() - 2, statuses.end()), (Texts{"跳到3点", "自动打卡程序关闭"}));
    EXPECT_FALSE(Wrote(1, "手动停止识别打卡"));
    EXPECT_FALSE(Wrote(3, "跳到3点"));
  }
}

TEST_F(Group, NextPointSignalCoversSlotsUpToTheHighestListedOne) {
  const struct {
    const char* name;
    std::vector<int> ticked;
    std::vector<int> listed;  // slots of the handles in TaskThreads
    std::vector<int> stopped;
    Texts columns;            // rows 1..4 afterwards
    Texts slot_status;        // slots 1..4 afterwards
  } cases[] = {
      {"all of 1..3 running", {1, 2, 3}, {1, 2, 3}, {},
       {"下一点", "下一点", "下一点", "未绑定"}, {"下一点", "下一点", "下一点", ""}},
      {"a stopped, ticked slot keeps its stop", {1, 2, 3}, {1, 2, 3}, {2},
       {"下一点", "下一点", "下一点", "有未完成遍历的账号，重新检查..."},
       {"下一点", "停止", "下一点", ""}},
      {"rows 2 and 3: row 3 is reached", {2, 3}, {2, 3}, {},
       {"未绑定", "下一点", "下一点", "有未完成遍历的账号，重新检查..."},
       {"", "下一点", "下一点", ""}},
      {"slot 4 is the last row: nothing below it", {1, 4}, {1, 4}, {},
       {"下一点", "未绑定", "未绑定", "下一点"}, {"下一点", "", "", "下一点"}},
      {"a handle above the 200 slots is skipped", {1}, {1, 201}, {},
       {"下一点", "未绑定", "未绑定", "未绑定"}, {"下一点", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int slot = 1; slot <= 4; ++slot) {
      rt.tables.SlotStatus.Set(slot, "");
      form.超级列表框1.SetStatus(slot, "未绑定");
    }
    for (int slot : c.stopped) rt.MarkStatus(slot, "停止");
    CheckOnly(c.ticked);
    std::vector<ThreadHandle> handles;
    for (int slot : c.listed) handles.push_back(std::make_shared<WorkerThread>(slot));
    rt.tables.TaskThreads.Replace(handles);
    for (int slot : c.ticked) NextPointSignal(Slot(rt, slot));  // as a press runs it: each ticked row's worker
    for (int slot = 1; slot <= 4; ++slot) {
      EXPECT_EQ(Status(slot), c.columns[slot - 1]) << slot;
      EXPECT_EQ(rt.tables.SlotStatus.Get(slot), c.slot_status[slot - 1]) << slot;
    }
  }
  // The stopped row showed the marker text on its way.
  EXPECT_TRUE(Wrote(2, "未设置'下一点：2"));
}

TEST_F(Group, TheLastPointPicksUpRedPacketsUntilNoneIsLeft) {
  World& w = InGame(1);
  w.Show("红包橙色.bmp", 1040, 400);
  auto picked = std::make_shared<int>(0);
  w.OnClickAt(910, 450, 914, 454, [picked](World& world) {
    if (++*picked == 2) world.Hide("红包橙色.bmp");
  });
  CheckpointHandler(Slot(rt, 1), 798, 324, 5);

  Points after_walk = dm.Clicks(1);
  after_walk.erase(after_walk.begin(), after_walk.begin() + 3);  // 640,397 twice and the point
  EXPECT_EQ(after_walk, (Points{{912, 452}, {639, 490}, {639, 490}, {912, 452}, {639, 490}, {639, 490}}));
  EXPECT_EQ(StatusesOf(1), (Texts{"5点等车", "红包识别中", "已领取红包", "已领取红包", "跳过红包识别",
                                  "自动打卡程序关闭"}));
}

TEST_F(Group, TheLastPointWithNothingToDoRevivesEachPassUntilStopped) {
  World& w = InGame(1);
  w.Show("复活.bmp", 600, 300);
  dm.After(60'000, [&] { rt.tables.SlotStatus.Set(1, "停止"); });
  CheckpointHandler(Slot(rt, 1), 798, 324, 5);
  const int passes = CountOf(1, "红包识别中");
  EXPECT_GE(passes, 20);
  const Points clicks = dm.Clicks(1);
  EXPECT_EQ(std::count(clicks.begin(), clicks.end(), Point{600, 300}), passes);
  EXPECT_FALSE(Wrote(1, "自动打卡程序关闭"));
}

// ---------------------------------------------------------------------------------------------
// The bound-silver exchange.

TEST_F(Group, BoundSilverWithTheExchangeWindowAlreadyOpenTypesTheQuantity) {
  World& w = InGame(1);
  DragonflyReady(w);
  w.Show("huanbangyintu\\\\工资兑换银子.bmp", 100, 100);
  w.Show("确定1.bmp", 640, 500);
  BoundSilverExchange(Slot(rt, 1));

  EXPECT_EQ(Flights(1), (Texts{"蜻蜓王城.bmp"}));
  EXPECT_EQ(dm.Calls(1, "Key"), (Texts{"KeyPress(53)", "KeyPress(48)", "KeyPress(48)", "KeyPress(27)",
                                       "KeyPress(27)", "KeyPress(27)"}));
  EXPECT_EQ(dm.Clicks(1), (Points{{100, 100}, {640, 500}}));  // the entry, then the confirm button
  EXPECT_EQ(StatusesOf(1), (Texts{"寻找福利姐姐中", "换绑银中500"}));
  const Texts searches = dm.Calls(1, "FindPicE(649,220,946,500,");
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0].substr(0, searches[0].find(",000000")),
            "FindPicE(649,220,946,500,huanbangyintu\\\\福利姐姐.bmp|huanbangyintu\\\\福利姐姐1.bmp|"
            "huanbangyintu\\\\福利姐姐2.bmp|huanbangyintu\\\\福利姐姐3.bmp|huanbangyintu\\\\福利姐姐4.bmp|");
}

TEST_F(Group, BoundSilverFindsTheWelfareCharacterFirst) {
  World& w = InGame(1);
  DragonflyReady(w);
  w.Show("huanbangyintu\\\\福利姐姐2.bmp", 700, 300);
  w.OnClick("huanbangyintu\\\\福利姐姐2.bmp",
            [](World& world) { world.Show("huanbangyintu\\\\工资兑换银子.bmp", 100, 100); });
  BoundSilverExchange(Slot(rt, 1));
  EXPECT_EQ(dm.Clicks(1), (Points{{700, 300}, {100, 100}}));
  EXPECT_EQ(StatusesOf(1), (Texts{"寻找福利姐姐中", "找到福利姐姐", "换绑银中500"}));
}

TEST_F(Group, TheBrotherhoodItemRunsTheWholeExchange) {
  // "换绑银" of the brotherhood selector plays this exchange from its flight to its confirmation.
  World& w = InGame(1);
  DragonflyTyping(w);
  w.Show("huanbangyintu\\\\福利姐姐2.bmp", 700, 300);
  w.OnClick("huanbangyintu\\\\福利姐姐2.bmp",
            [](World& world) { world.Show("huanbangyintu\\\\工资兑换银子.bmp", 100, 100); });
  w.Show("确定1.bmp", 640, 500);
  form.组合框9.SelectText("换绑银");
  OnWorker(1, [](const Slot& s) { BrotherhoodDispatcher(s.rt(), s.number()); });

  EXPECT_EQ(Flights(1), (Texts{"蜻蜓王城.bmp"}));
  EXPECT_EQ(dm.Calls(1, "SendString("), (Texts{"SendString(20481,882,474)"}));
  // The coordinate box, the welfare character, the wage exchange, the confirm button.
  EXPECT_EQ(dm.Clicks(1), (Points{{400, 410}, {700, 300}, {100, 100}, {640, 500}}));
  EXPECT_EQ(dm.Calls(1, "Key"), (Texts{"KeyPress(53)", "KeyPress(48)", "KeyPress(48)", "KeyPress(27)",
                                       "KeyPress(27)", "KeyPress(27)"}));
  EXPECT_EQ(StatusesOf(1), (Texts{"寻找福利姐姐中", "找到福利姐姐", "换绑银中500", "所有号兑换到最大上限"}));
}

TEST_F(Group, BoundSilverStoppedDuringTheFlightEndsAfterOneSearch) {
  World& w = InGame(1);
  DragonflyReady(w);
  w.Show("huanbangyintu\\\\福利姐姐2.bmp", 700, 300);
  w.OnSearch("a11.bmp", [&](World&) { rt.tables.SlotStatus.Set(1, "停止"); });
  BoundSilverExchange(Slot(rt, 1));
  EXPECT_EQ(dm.Calls(1, "FindPicE(649,220,946,500,").size(), 1u);
  EXPECT_TRUE(dm.Calls(1, "FindPicE(36,36,397,328,").empty());
  EXPECT_TRUE(dm.Calls(1, "Key").empty());
  EXPECT_EQ(StatusesOf(1), (Texts{"寻找福利姐姐中", "找到福利姐姐"}));
}

}  // namespace
}  // namespace orvane
