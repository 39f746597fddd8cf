// The new-character quest line on the scripted component and the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "frame/stops.h"
#include "questline_fixture.h"
#include "support/wait_until.h"
#include "tasks/questline/quest_script.h"
#include "tasks/task_buttons.h"

namespace orvane {
namespace {

using namespace questline_testing;

// ---------------------------------------------------------------------------------------------
// Dispatcher

TEST_F(Questline, DispatcherRunsTheItemsRoutineAndWritesItsClosingStatus) {
  // On a stopped slot both routines return quickly; the closing status follows all the same.
  const struct {
    const char* item;
    const char* closing;  // null: no routine, no status
  } cases[] = {{"到30级", "已经全部到30级了呢"}, {"凤凰城任务合集", "测试完成"}, {"", nullptr}};
  for (const auto& c : cases) {
    rt.tables.SlotStatus.Set(1, "停止");
    rt.list().SetStatus(1, "未绑定");
    if (*c.item != 0) {
      form.组合框5.SelectText(c.item);
    } else {
      form.组合框5.Select(-1);
    }
    const size_t before = dm.Calls(1).size();
    QuestlineDispatcher(rt, 1);
    EXPECT_EQ(Status(1), c.closing != nullptr ? c.closing : "未绑定") << c.item;
    if (c.closing == nullptr) {
      EXPECT_EQ(dm.Calls(1).size(), before) << "no game input, no status";
    }
  }
  // A stopped slot gets no accept thread.
  EXPECT_EQ(rt.tables.TaskThreads.Count(), 1);
  EXPECT_EQ(rt.tables.TaskThreads.Snapshot()[0], nullptr);
}

TEST_F(Questline, StopAllEndsTheWorkerAndTheAcceptThreadAndLeavesStop) {
  // Nothing on screen: stage 2 repeats, the accept thread polls.
  CheckOnly({1});
  form.组合框5.SelectText("到30级");
  PressTaskButton(rt, *FindTaskButton("起号"));
  ASSERT_TRUE(testing::WaitUntil([&] {
    return rt.tables.TaskThreads.Count() == 2 && SearchesOf(kStaffWord) >= 2 &&
           SearchesOf(kAcceptQuestButton) >= 2;
  }));
  EXPECT_EQ(Statuses().front(), "开始运行1");
  StopAll(rt);
  rt.WaitForBackground();
  for (const ThreadHandle& t : rt.tables.TaskThreads.Snapshot()) EXPECT_TRUE(t->Finished());
  // The routine saw the stop and returned, the dispatcher wrote its closing status; the stop pass
  // wrote "停止" after the threads had gone.
  const auto statuses = Statuses();
  EXPECT_EQ(statuses.back(), "停止");
  EXPECT_TRUE(dm.Calls(2).empty());
}

TEST_F(Questline, PhoenixCityFromTheButtonEndsOnStopWithStopLast) {
  CheckOnly({1});
  form.组合框5.SelectText("凤凰城任务合集");
  PressTaskButton(rt, *FindTaskButton("起号"));
  ASSERT_TRUE(testing::WaitUntil([&] { return SearchesOf(kLeaveVillage) >= 3; }));
  StopAll(rt);
  rt.WaitForBackground();
  const auto statuses = Statuses();
  ASSERT_GE(statuses.size(), 2u);
  EXPECT_EQ(statuses.back(), "停止");
  // Step 2 waited the poll floor per pass and was left at once: no click beyond the quest box.
  for (const Point& p : dm.Clicks(1)) EXPECT_EQ(p, kQuestBox);
  EXPECT_EQ(rt.tables.TaskThreads.Count(), 1);  // no accept thread for Phoenix City alone
}

// ---------------------------------------------------------------------------------------------
// Quest script notation

TEST_F(Questline, EachShapePlaysItsWholeSequence) {
  const FindResult hit = ParseFindResult("0|300|200");
  const struct {
    const char* name;
    Item item;
    bool flag;  // sets the pass flag
    const char* steps;
  } cases[] = {
      {"Std", Std("S"), true,
       "100-200 · Move(300,200) · 500-800 · 500-800 · Click(300,200) · 3000 · 100-200 · Status(S) · 100-200 · "
       "500-800 · 500-800"},
      {"Talk", Talk("S"), false, "100-200 · Move(300,200) · Click(300,200) · 3000 · 100-200 · Status(S)"},
      {"Step", Step("S"), false,
       "100-200 · Move(300,200) · 500-800 · Click(300,200) · 1000 · 500-800 · Status(S)"},
      {"Fly", Fly("S"), false,
       "100-200 · Status(蜻蜓x=300蜻蜓y=200) · 1000 · Move(300,200) · 500-800 · Click(300,200) · 1000 · "
       "500-800 · Status(S)"},
      {"Use", Use("S", 1800), false,
       "100-200 · Move(300,200) · 500-800 · 500-800 · RClick(300,200) · 1800 · Confirm · 100-200 · Status(S) · "
       "100-200"},
      {"Scroll", Scroll, false, "1000 · Wheel · 500-800 · Wheel · 500-800"},
      {"Tracker", Tracker, false, "Move(1034,269) · 200-800 · Click(1034,269) · 200-800"},
      {"Tracker×2", Tracker2, false,
       "Move(1034,269) · 200-800 · Click(1034,269) · 200-800 · Click(1034,269) · 200-800"},
      {"Bag", Bag, false, "200-800 · Key(66) · 200-800"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = dm.Trace().size();
    bool flag = false;
    Play(S(), {c.item}, hit, &flag);
    EXPECT_EQ(Notation(TracedFrom(before)), c.steps);
    EXPECT_EQ(flag, c.flag);
  }
}

// ---------------------------------------------------------------------------------------------
// Quest accept thread

TEST_F(Questline, AcceptThreadWithNothingShownPollsAndWritesOneStatus) {
  StopAfter(1'000);
  QuestAcceptThread(S());
  const auto lines = dm.Lines(1);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Status(窗口1调用接受完成任务线程)");
  // Each pass: the two searches in the dialogue corner, then the poll floor.
  for (size_t i = 1; i + 2 < lines.size(); i += 3) {
    EXPECT_NE(lines[i].find("FindPicE(808,518,1058,611," + std::string(kFinishQuestButtons) + ",505050,0.9,0)"),
              std::string::npos);
    EXPECT_NE(lines[i + 1].find("FindPicE(808,518,1058,611," + std::string(kAcceptQuestButton)), std::string::npos);
    EXPECT_EQ(lines[i + 2], "Wait(50)");
  }
  EXPECT_EQ(Statuses().size(), 1u);
}

TEST_F(Questline, AcceptThreadClicksBothButtonsAndEndsOnStopWithinOnePass) {
  ShowQuest(kFinishQuestButtons, 900, 550);
  ShowQuest(kAcceptQuestButton, 950, 580);
  // Stop arrives during the finish button's 5 s pause: the thread ends before the accept search.
  W().OnClick(First(kFinishQuestButtons), [&](World&) { rt.tables.SlotStatus.Set(1, "停止"); });
  QuestAcceptThread(S());
  EXPECT_EQ(dm.Clicks(1), (Points{{900, 550}}));
  EXPECT_EQ(SearchesOf(kAcceptQuestButton), 0);
  const auto lines = dm.Lines(1);
  EXPECT_TRUE(std::find(lines.begin(), lines.end(), "Wait(5000)") != lines.end());
  EXPECT_EQ(lines.back().rfind("FindPicE(3,2,1272,795", 0), 0u) << "the confirm step ends it";
}

TEST_F(Questline, AcceptThreadKeepsGoingOnSkip) {
  rt.tables.SlotStatus.Set(1, "下一点");
  ShowQuest(kAcceptQuestButton, 950, 580);
  StopAfter(20'000);
  QuestAcceptThread(S());
  EXPECT_GE(dm.Clicks(1).size(), 3u);
  for (const Point& p : dm.Clicks(1)) EXPECT_EQ(p, Point(950, 580));
}

// ---------------------------------------------------------------------------------------------
// Opening stages

TEST_F(Questline, FirstDialoguesClickTheirLinesAndReadTheColumn) {
  ShowQuest(kSetOffLine, 500, 400).UntilClicked();
  W().OnClick(First(kSetOffLine), [](World& w) { w.Show(First(kUnlockLine), 520, 420).UntilClicked(); });
  W().SearchedWith(First(kUnlockLine), "505050", 0.9);
  quest::FirstDialogues(S());
  EXPECT_EQ(dm.Clicks(1), (Points{{500, 400}, {500, 400}, {520, 420}, {520, 420}}));
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"已经点击踏上征途", "已经点击能力解封",
                                                   "进入执行完判断逻辑，退出程序"}));

  // With nothing shown the stage says so and clicks the quest box; skip leaves it untouched.
  const size_t before = dm.Calls(1).size();
  quest::FirstDialogues(S());
  EXPECT_EQ(Statuses().back(), "能力|踏上循环已经退出");
  EXPECT_EQ(dm.Clicks(1).back(), kQuestBox);
  rt.tables.SlotStatus.Set(1, "下一点");
  const size_t after = dm.Calls(1).size();
  quest::FirstDialogues(S());
  EXPECT_EQ(dm.Calls(1).size(), after);
  EXPECT_GT(after, before);
}

TEST_F(Questline, FirstDialoguesPlayTheirWholeStepList) {
  const struct {
    const char* name;
    bool shown;  // setting off, whose click brings the unlocking of abilities
    const char* steps;
  } cases[] = {
      {"both dialogues", true,
       "Find(起号踏上征途.bmp) · 100-200 · 500-800 · Move(500,400) · 500-800 · 500-800 · Click(500,400) · "
       "500-800 · Click(500,400) · Status(已经点击踏上征途) · 500-800 · 1100 · "
       "Find(起号能力解封.bmp) · 500-800 · Move(520,420) · 200-400 · Click(520,420) · 200-400 · "
       "Click(520,420) · Close · 500 · Confirm · Status(已经点击能力解封) · "
       "Miss(起号能力解封.bmp) · Status(进入执行完判断逻辑，退出程序) · 5000 · Close · 1500"},
      {"nothing shown", false,
       "Miss(起号踏上征途.bmp) · Miss(起号能力解封.bmp) · 200-800 · Status(能力|踏上循环已经退出) · Close · "
       "1000 · Move(1034,269) · 200-800 · Click(1034,269) · 200-800"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.shown) {
      ShowQuest(kSetOffLine, 500, 400).UntilClicked();
      W().OnClick(First(kSetOffLine), [](World& w) { w.Show(First(kUnlockLine), 520, 420).UntilClicked(); });
      W().SearchedWith(First(kUnlockLine), "505050", 0.9);
    }
    const size_t before = dm.Trace().size();
    quest::FirstDialogues(S());
    EXPECT_EQ(Notation(TracedFrom(before)), c.steps);
  }
}

TEST_F(Questline, StaffClassConfirmIsClickedTwiceBelowRightOfItsHit) {
  ShowQuest(kStaffWord, 300, 300);
  W().OnClick(First(kStaffWord), [](World& w) { w.Show(First(kStaffConfirm), 400, 500); });
  W().SearchedWith(First(kStaffConfirm), "505050", 0.9);
  quest::StaffClassChoice(S());
  const Points clicks = dm.Clicks(1);
  EXPECT_EQ(clicks, (Points{kQuestBox, {300, 300}, {420, 510}, {420, 510}, kQuestBox, kQuestBox}));
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"确定x400", "确定y500", "已经选择棍子职业",
                                                   "棍子选择循环退出"}));
}

TEST_F(Questline, StaffClassWithoutConfirmRepeatsWithAQuestBoxClickUntilStop) {
  ShowQuest(kStaffWord, 300, 300);
  StopAfter(12'000);
  quest::StaffClassChoice(S());
  const Points clicks = dm.Clicks(1);
  ASSERT_GE(clicks.size(), 2u * 3 + 2);
  // Each pass: the quest box, then the class word; the confirm search misses.
  for (size_t i = 0; i + 2 < clicks.size() - 2; i += 2) {
    EXPECT_EQ(clicks[i], kQuestBox);
    EXPECT_EQ(clicks[i + 1], Point(300, 300));
  }
  EXPECT_EQ(SearchesOf(kStaffConfirm), SearchesOf(kStaffWord));
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"棍子选择循环退出"}));

  // A character that already has its class: each pass says so; stop leaves at once.
  W().Hide(First(kStaffWord));
  rt.tables.SlotStatus.Set(1, "");
  StopAfter(5'000);
  quest::StaffClassChoice(S());
  const auto statuses = Statuses();
  EXPECT_EQ(statuses.back(), "棍子选择循环退出");
  EXPECT_EQ(statuses[statuses.size() - 2], "暂时没找到棍子职业呢");
}

TEST_F(Questline, CollectorQuestGivesUpAfterFivePasses) {
  quest::CollectorQuest(S());
  EXPECT_EQ(SearchesOf(kGoNowLine), 5);
  EXPECT_EQ(Statuses(), std::vector<std::string>(5, "没找到我这就去图片哦"));
  EXPECT_EQ(dm.Clicks(1), (Points{kQuestBox, kQuestBox}));  // Tracker×2
}

TEST_F(Questline, CollectorQuestEndsOnItsFinishButton) {
  ShowQuest(kGoNowLine, 900, 560).UntilClicked();
  W().OnClick(First(kGoNowLine), [](World& w) { w.Show(First(kFinishQuestButtons), 400, 500); });
  W().SearchedWith(kFinishQuestButtons, "505050", 0.9);
  quest::CollectorQuest(S());
  EXPECT_EQ(dm.Clicks(1), (Points{{900, 560}, kQuestBox, kQuestBox, {400, 500}, kQuestBox, kQuestBox}));
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"已经完成秘籍收藏家任务"}));
  EXPECT_EQ(SearchesOf(kGoNowLine), 1);
}

TEST_F(Questline, ExperiencePillIsUsedOnceWhenItsEffectShows) {
  const struct {
    bool effect;
    int right_clicks;
    std::vector<std::string> statuses;
  } cases[] = {
      {true, 1, {"经验丹x600", "经验丹y300", "已经检查状态，存在经验丹"}},
      {false, 3, {"经验丹x600", "经验丹y300", "经验丹x600", "经验丹y300", "经验丹x600", "经验丹y300"}},
  };
  for (const auto& c : cases) {
    testing::ScriptedComponent fresh(clock);
    fresh.InstallInto(rt, 1);
    World& w = fresh.Window(1);
    w.SearchedWith(kExperiencePill, "505050", 0.9).SearchedWith(kPillEffect, "505050", 0.9);
    w.Show(First(kExperiencePill), 600, 300);
    if (c.effect) {
      w.OnClick(First(kExperiencePill), [](World& w) { w.Show("新区功能\\\\起号任务\\\\经验丹2.bmp", 40, 40); },
                World::Button::Right);
    }
    std::vector<std::string> statuses;
    const int id = form.notifier.Subscribe([&](const FormChange& ch) {
      if (ch.kind == FormChangeKind::Cell && ch.row == 1) statuses.emplace_back(ch.text);
    });
    quest::ExperiencePill(S());
    form.notifier.Unsubscribe(id);
    EXPECT_EQ(fresh.Clicks(1, World::Button::Right).size(), static_cast<size_t>(c.right_clicks));
    EXPECT_EQ(statuses, c.statuses);
    EXPECT_EQ(fresh.Calls(1, "KeyPress(66)").size(), static_cast<size_t>(c.right_clicks));
    EXPECT_EQ(fresh.Clicks(1), (Points{kQuestBox, kQuestBox, kQuestBox, kQuestBox}));
  }
}

// ---------------------------------------------------------------------------------------------
// Phoenix City

TEST_F(Questline, PhoenixCityPlaysItsChainToTheOneKey202Button) {
  const std::string fly = First(kRouteDragonfly);
  DialogueChain chain(W(), {
      {First(kLeaveVillage), 300, 300},
      {First(kLeaveStaff), 310, 310, 18, 113},
      {First(kPhoenixLearnArt), 320, 300, 47, 147},
      {First(kLeaveHardTraining), 330, 330},
      {fly, 900, 200},                            // the first flight
      {First(kLeaveMrWen), 340, 340},
      {First(kLeaveGoTogether), 350, 350},
      {fly, 900, 210},                            // the second, to the fox hunt
      {fly, 900, 220},                            // the third, to the report
      {First(kFoxHuntTeaching), 360, 360},
      {First(kFoxHuntCompanion), 370, 370},
      {First(kWorkHard), 380, 380},
      {fly, 900, 230},                            // the fourth, to the next quest giver
      {First(kLeaveStaff), 390, 390, 18, 113},
      {First(kPoacher), 400, 400},
      {First(kPoacherAgree), 410, 410},
      {fly, 900, 240},                            // the fifth, to the leopards
      {fly, 900, 250},                            // the sixth, back
      {First(kPoacher), 420, 420},
      {First(kPoacherPraise), 430, 430},
      {First(kOpeningEventIcon), 700, 50},
      {First(kOneKey202), 700, 580},
  });
  StopAfter(3'600'000);  // a safety net: a stalled chain ends the test instead of hanging it
  PhoenixCityRoutine(S());
  ASSERT_EQ(chain.reached(), 22u);
  EXPECT_FALSE(rt.StopRequested(1));

  const auto statuses = Statuses();
  auto index = [&](const std::string& text) {
    return std::find(statuses.begin(), statuses.end(), text) - statuses.begin();
  };
  const std::vector<std::string> milestones = {
      "已经点击完成任务：出村", "棍子x=310棍子y=310", "已经点击我定要创番事业",
      "已经点击完成愿学成万夫莫敌之勇", "已经点击，我一定刻苦练功", "蜻蜓x=900蜻蜓y=200",
      "已经点击蜻蜓飞第一次", "已经点击我与你同去", "已经点击蜻蜓飞第二次打猎狐",
      "已经点击蜻蜓第三次找吕思凌汇报", "已经完成任务：多亏师傅教导", "已经点击徒儿一定努力练功决不懈怠",
      "已经点击蜻蜓第4次找吕飞烟汇报", "已经点击过奖了", "30级咯，你看看到没到", "已经任务：偷猎",
      "已经任务：正有此意", "已经点击蜻蜓第5次打豹子", "已经点击蜻蜓第6次交豹子任务",
      "已经完成任务：偷猎", "已经点击偷猎过奖了", "30级咯，即将进入一键202", "新x=700新y=50",
      "已经点击开服狂欢", "已经点击一键202"};
  for (size_t i = 1; i < milestones.size(); ++i) {
    EXPECT_LT(index(milestones[i - 1]), index(milestones[i])) << milestones[i];
  }
  EXPECT_LT(index(milestones.back()), static_cast<long>(statuses.size()));
  EXPECT_EQ(statuses.back(), "已经点击一键202");
  EXPECT_EQ(dm.Clicks(1).back(), kQuestBox);

  // Step 12 ends through its column check, without the 5 s pause of its first check.
  const auto lines = dm.Lines(1);
  const auto report = std::find(lines.begin(), lines.end(), "Status(30级咯，你看看到没到)");
  ASSERT_NE(report, lines.end());
  EXPECT_NE(*std::next(report), "Wait(5000)");
  // Every search used the quest defaults (a wrong delta would have stalled the chain above).
  for (const std::string& call : dm.Calls(1, "FindPicE(")) EXPECT_NE(call.find(",505050,0.9,0)"), std::string::npos) << call;
}

TEST_F(Questline, PhoenixCityColumnChecksLeaveTheirLoops) {
  DialogueChain chain(W(), {{First(kLeaveVillage), 300, 300},
                            {First(kLeaveStaff), 310, 310, 18, 113},
                            {First(kPhoenixLearnArt), 320, 300, 47, 147},
                            {First(kLeaveHardTraining), 330, 330}});
  // Each quest-box click puts the next loop's marker into the column, as if its dialogue had
  // been clicked by hand: every loop then leaves through its column check.
  const std::pair<const char*, const char*> next_marker[] = {
      {"已经点击，我一定刻苦练功", "已经点击我与你同去"},
      {"即将退出猎狐任务", "已经完成任务：多亏师傅教导"},
      {"即将退出猎狐任务1", "已经点击徒儿一定努力练功决不懈怠"},
      {"即将退出徒儿一定努力练功决不懈怠任务", "已经点击过奖了"},
  };
  // Leaving the report's inner passes through the column replaces the marker, so the outer pass
  // misses it and goes round again: then the staff line shows.
  W().SearchedWith(First(kLeaveStaff), "505050", 0.9);
  W().OnClickAt(kQuestBox.first, kQuestBox.second, kQuestBox.first, kQuestBox.second, [&](World& w) {
    if (Status(1) == "即将退出吕飞烟任务逻辑") w.Show(First(kLeaveStaff), 390, 390);
    for (const auto& [now, next] : next_marker) {
      if (Status(1) == now) rt.list().SetStatus(1, next);
    }
  });
  StopAfter(300'000);
  PhoenixCityRoutine(S());
  ASSERT_EQ(chain.reached(), 4u);

  // The leaving statuses in order, each with its pause; the report loop (no quest-box click
  // before it) leaves its inner passes through their check, goes round again, clicks the staff
  // line and ends through its closing check without the 5 s pause.
  const auto lines = dm.Lines(1);
  const std::pair<const char*, const char*> leaving[] = {
      {"Status(即将退出猎狐任务)", "Wait(5000)"},
      {"Status(即将退出猎狐任务1)", "Wait(5000)"},
      {"Status(即将退出徒儿一定努力练功决不懈怠任务)", "Wait(5000)"},
      {"Status(即将退出吕飞烟任务逻辑)", "Wait(3000)"},
  };
  auto at = lines.begin();
  for (const auto& [status, pause] : leaving) {
    at = std::find(at, lines.end(), status);
    ASSERT_NE(at, lines.end()) << status;
    EXPECT_EQ(*std::next(at), pause) << status;
  }
  const auto again = std::find_if(at, lines.end(), [](const std::string& l) {
    return l.find(kRouteDragonfly) != std::string::npos;
  });
  at = std::find(at, lines.end(), "Status(已经点击过奖了)");
  EXPECT_LT(again, at) << "the outer pass went round again";
  at = std::find(at, lines.end(), "Status(30级咯，你看看到没到)");
  ASSERT_NE(at, lines.end());
  EXPECT_NE(*std::next(at), "Wait(5000)");
  // Then the poacher loop waits for its dialogue until stop, clicking nothing.
  EXPECT_EQ(Statuses().back(), "30级咯，你看看到没到");
  EXPECT_GT(SearchesOf(kPoacher), 10);
  EXPECT_EQ(SearchesOf(kPoacherAgree), 0);
  EXPECT_TRUE(rt.StopRequested(1));
}

}  // namespace
}  // namespace orvane
