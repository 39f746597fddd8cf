// The level-30 routine's later stages (starter village loop, items, outfit, dragonflies, exams)
// and the whole routine, on the scripted component and the virtual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "questline_fixture.h"
#include "support/wait_until.h"
#include "tasks/dispatch.h"

namespace orvane {
namespace {

using namespace questline_testing;
using Strings = std::vector<std::string>;
using Button = World::Button;

// ---------------------------------------------------------------------------------------------
// Starter village loop

TEST_F(Questline, VillageCounterWithNothingFoundRunsBothQuestBoxStepsEveryPass) {
  StopAfter(25'000);
  EXPECT_TRUE(quest::StarterVillageLoop(S()));  // a stop seen at the end of a pass leaves the stage
  const Strings statuses = Statuses();
  const Strings pass = {"进入真逻辑准备点击任务框", "进入磨逻辑准备点击任务框"};
  ASSERT_GE(statuses.size(), 7u);
  EXPECT_EQ(statuses[0], "准备进行画师任务0次");
  EXPECT_EQ(Strings(statuses.begin() + 1, statuses.begin() + 3), pass);
  EXPECT_EQ(statuses[3], "准备进行画师任务2次");
  EXPECT_EQ(Strings(statuses.begin() + 4, statuses.begin() + 6), pass);
  EXPECT_EQ(statuses[6], "准备进行画师任务4次");
  EXPECT_EQ(statuses.back(), "跳出来清源村任务循环咯");
  // Tracker×2 twice per pass; all 14 checks searched each pass.
  EXPECT_EQ(dm.Clicks(1).size() % 4, 0u);
  EXPECT_EQ(dm.Calls(1, "FindPicE").size(), 14u * SearchesOf(kPainterQuest));
}

TEST_F(Questline, VillagePassThatClicksSkipsTheTrueStepAndOnOddCountersRunsTheGrindStep) {
  // The reading master shows on every pass and is clicked (Std sets the flag); skip after three.
  ShowQuest(kReadingMaster, 300, 300);
  int clicks = 0;
  W().OnClick(First(kReadingMaster), [&](World&) {
    if (++clicks == 3) rt.tables.SlotStatus.Set(1, "下一点");
  });
  EXPECT_TRUE(quest::StarterVillageLoop(S()));
  const Strings expected = {"准备进行画师任务0次", "已经点击识字师傅",
                            "准备进行画师任务1次", "已经点击识字师傅", "进入磨逻辑准备点击任务框",
                            "准备进行画师任务2次", "已经点击识字师傅",
                            "跳到下一个任务", "跳出来清源村任务循环咯"};
  EXPECT_EQ(Statuses(), expected);
}

TEST_F(Questline, VillageCheckFourteenEndsTheStage) {
  ShowQuest(kPendantDoubt, 300, 300).UntilClicked();
  EXPECT_TRUE(quest::StarterVillageLoop(S()));
  EXPECT_EQ(Statuses(), (Strings{"准备进行画师任务0次", "已经点击玉佩告疑难", "即将退出任务循环",
                                 "跳出来清源村任务循环咯"}));
  const auto lines = dm.Lines(1);
  const auto leaving = std::find(lines.begin(), lines.end(), "Status(即将退出任务循环)");
  ASSERT_NE(leaving, lines.end());
  EXPECT_EQ(*std::next(leaving), "Wait(5000)");
  EXPECT_EQ(dm.Clicks(1), (Points{{300, 300}}));
}

TEST_F(Questline, VillageChecksWithFollowUpsAndTheirTargets) {
  // Check 6 and its follow-up, then check 7 on the same picture with its (10, 2) target.
  ShowQuest(kBookReading, 300, 300);
  ShowQuest(kBookOnMyWay, 400, 300).UntilClicked();
  W().OnClick(First(kBookReading), [&](World&) { rt.tables.SlotStatus.Set(1, "下一点"); });
  EXPECT_TRUE(quest::StarterVillageLoop(S()));
  EXPECT_EQ(dm.Clicks(1), (Points{{300, 300}, {400, 300}, {310, 302}}));
  EXPECT_EQ(Statuses(), (Strings{"准备进行画师任务0次", "已经点击我要学习识字，自己读懂他", "已经点击我这便去",
                                 "已经点识字", "跳到下一个任务", "跳出来清源村任务循环咯"}));
}

TEST_F(Questline, VillagePendantIsClickedByCheckFiveThenByCheckTwelveWithItsFollowUps) {
  // The pendant, its "tell me", the pendant again: check 5 takes the first (a standard step), check 11
  // the "tell me", check 12 the second with its two follow-ups; the stage ends in that pass.
  DialogueChain chain(W(), {{First(kBookPendant), 300, 300},
                            {First(kPendantTellMe), 400, 300},
                            {First(kBookPendant), 300, 300},
                            {First(kPendantTellMe), 400, 300},
                            {First(kPendantDoubt), 500, 300}});
  EXPECT_TRUE(quest::StarterVillageLoop(S()));
  EXPECT_EQ(chain.reached(), chain.size());
  EXPECT_EQ(dm.Clicks(1), (Points{{300, 300}, {400, 300}, {300, 300}, {400, 300}, {500, 300}}));
  EXPECT_EQ(Statuses(), (Strings{"准备进行画师任务0次", "已经点击玉佩", "已经玉佩告诉我意思", "已经点击玉佩",
                                 "已经玉佩告诉我意思", "已经点击玉佩告疑难", "即将退出任务循环",
                                 "跳出来清源村任务循环咯"}));
  // Check 5's standard step, followed by the next check's search; check 12's own steps, followed
  // by its first follow-up.
  const std::string steps = Notation(TracedFrom(0));
  EXPECT_NE(steps.find("Find(起号天书玉佩.bmp) · 100-200 · Move(300,300) · 500-800 · 500-800 · Click(300,300) · "
                       "3000 · 100-200 · Status(已经点击玉佩) · 100-200 · 500-800 · 500-800 · Miss("),
            std::string::npos)
      << steps;
  EXPECT_NE(steps.find("Find(起号天书玉佩.bmp) · 100-200 · Move(300,300) · 500-800 · 500-800 · Click(300,300) · "
                       "3000 · 100-200 · Status(已经点击玉佩) · 100-200 · Find(起号玉佩告诉我.bmp)"),
            std::string::npos)
      << steps;
}

TEST_F(Questline, VillageStopAtThePassStartEndsTheRoutineAndSkipLeavesTheStage) {
  rt.tables.SlotStatus.Set(1, "停止");
  EXPECT_FALSE(quest::StarterVillageLoop(S()));
  EXPECT_TRUE(dm.Calls(1).empty());
  rt.tables.SlotStatus.Set(1, "下一点");
  EXPECT_TRUE(quest::StarterVillageLoop(S()));
  EXPECT_EQ(Statuses(), (Strings{"跳到下一个任务", "跳出来清源村任务循环咯"}));
  EXPECT_TRUE(dm.Calls(1, "FindPicE").empty());
}

// ---------------------------------------------------------------------------------------------
// Items, outfit, dragonflies

TEST_F(Questline, ConsumablesAreUsedOnEachOfTwoPasses) {
  ShowQuest(kGoldIngot, 600, 300);
  W().SearchedWith(kGoldIngot, "505050", 0.9);
  quest::Consumables(S());
  EXPECT_EQ(dm.Clicks(1, Button::Right), (Points{{600, 300}, {600, 300}}));
  EXPECT_EQ(dm.Calls(1, "KeyPress(66)").size(), 2u);
  EXPECT_EQ(Statuses(), (Strings{"已经吃完元宝", "已经吃完元宝", "准备进行穿时装程序"}));
}

TEST_F(Questline, OutfitFemaleOnlyMaleOrNone) {
  const struct {
    const char* name;
    const char* outfit;  // null: none in the bag
    int passes;
    Strings statuses;
  } cases[] = {
      {"female only", kOutfitFemale, 1, {"已经打开女装", "已经穿上女时装"}},
      {"male", kOutfitMale, 1, {"已经打开男时装", "已经穿上男时装"}},
      {"none", nullptr, 3, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScriptedComponent fresh(clock);
    fresh.InstallInto(rt, 1);
    std::vector<std::string> statuses;
    const int id = form.notifier.Subscribe([&](const FormChange& ch) {
      if (ch.kind == FormChangeKind::Cell && ch.row == 1) statuses.emplace_back(ch.text);
    });
    if (c.outfit != nullptr) {
      fresh.Window(1).SearchedWith(c.outfit, "505050", 0.9);
      fresh.Window(1).Show(c.outfit, 600, 300);
    }
    EXPECT_TRUE(quest::FashionOutfit(S()));
    form.notifier.Unsubscribe(id);
    EXPECT_EQ(statuses, c.statuses);
    EXPECT_EQ(fresh.Calls(1, "KeyPress(66)").size(), static_cast<size_t>(c.passes));
    EXPECT_EQ(fresh.Clicks(1, Button::Right).size(), c.outfit != nullptr ? 2u : 0u);
    EXPECT_EQ(fresh.Lines(1).back(), "Wait(3000)");
  }
}

TEST_F(Questline, StopEndsTheRoutineInTheOutfitStageAndWhileWaitingForADragonfly) {
  rt.tables.SlotStatus.Set(1, "停止");
  EXPECT_FALSE(quest::FashionOutfit(S()));
  EXPECT_TRUE(dm.Calls(1).empty());
  rt.tables.SlotStatus.Set(1, "");
  StopAfter(10'000);
  EXPECT_FALSE(quest::DragonflyIntoBar(S()));
  // Bag presses and searches only, the poll floor between passes, no click anywhere.
  EXPECT_GT(dm.Calls(1, "KeyPress(66)").size(), 5u);
  EXPECT_TRUE(dm.Clicks(1).empty());
  const auto lines = dm.Lines(1);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Wait(50)"), lines.end());
}

TEST_F(Questline, ShopBuysTwoHundredTwentyTwoOnlyWhenItsDragonflyEntryShows) {
  for (bool entry : {false, true}) {
    SCOPED_TRACE(entry ? "entry" : "no entry");
    testing::ScriptedComponent fresh(clock);
    fresh.InstallInto(rt, 1);
    std::vector<std::string> statuses;
    const int id = form.notifier.Subscribe([&](const FormChange& ch) {
      if (ch.kind == FormChangeKind::Cell && ch.row == 1) statuses.emplace_back(ch.text);
    });
    World& w = fresh.Window(1);
    w.SearchedWith(kShopItem, "505050", 0.9).SearchedWith(kShopDragonfly, "505050", 0.9);
    w.Show(First(kShopItem), 600, 300);
    if (entry) w.Show(First(kShopDragonfly), 500, 200);
    quest::BuyDragonflies(S());
    form.notifier.Unsubscribe(id);
    const Strings keys = fresh.Calls(1, "KeyPress");
    if (entry) {
      EXPECT_EQ(keys, (Strings{"KeyPress(66)", "KeyPress(50)", "KeyPress(50)", "KeyPress(50)", "KeyPress(13)"}));
      EXPECT_EQ(statuses, (Strings{"进入商店", "已换222个蜻蜓"}));
    } else {
      EXPECT_EQ(keys, (Strings{"KeyPress(66)"}));
      EXPECT_EQ(statuses, (Strings{"进入商店"}));
    }
  }
}

TEST_F(Questline, DragonflyIsPickedUpAndDroppedIntoTheBar) {
  ShowQuest("新区功能\\\\起号任务\\\\蜻蜓\\\\蜻蜓3.bmp", 700, 400);
  W().SearchedWith(kBagDragonfly, "505050", 0.9);
  EXPECT_TRUE(quest::DragonflyIntoBar(S()));
  EXPECT_EQ(dm.Clicks(1), (Points{{700, 400}, {170, 722}}));
  EXPECT_EQ(Statuses(), (Strings{"b蜻蜓X=700b蜻蜓Y=400"}));
}

TEST_F(Questline, AcceptThreadWaitsForTheDragOfTheDragonflyIntoTheBar) {
  // The accept thread starts, with a quest to accept in its corner, at a moment of the drag: its
  // move there would take the pick-up click onto its button, or its click would fall while the
  // dragonfly hangs on the mouse. It must wait for the drop.
  const struct {
    const char* when;
    bool on_pick_up;  // armed at the pick-up click, else at the status before the move
  } cases[] = {{"between the move and the pick-up", false}, {"between the pick-up and the drop", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    rt.tables.SlotStatus.Set(1, "");
    testing::ScriptedComponent fresh(clock);
    fresh.InstallInto(rt, 1);
    World& w = fresh.Window(1);
    const std::string dragonfly = "新区功能\\\\起号任务\\\\蜻蜓\\\\蜻蜓3.bmp";
    w.SearchedWith(kBagDragonfly, "505050", 0.9).SearchedWith(kAcceptQuestButton, "505050", 0.9);
    w.Show(dragonfly, 700, 400);
    w.Show(First(kAcceptQuestButton), 900, 550).UntilClicked();
    std::atomic<bool> accepted = false;
    w.OnClick(First(kAcceptQuestButton), [&](World&) { accepted = true; });

    // Whether another thread could take the slot's input now.
    auto input_free = [&] {
      std::recursive_mutex& input = rt.tables.SlotAutomation.Get(1)->input_lock();
      return std::async(std::launch::async, [&] {
        if (!input.try_lock()) return false;
        input.unlock();
        return true;
      }).get();
    };
    // The accept thread starts; it moves and clicks at once unless the routine holds the input.
    auto accept_now = [&] {
      StartCompanion(S(), QuestAcceptThread);
      EXPECT_TRUE(testing::WaitUntil([&] { return accepted || !input_free(); }));
    };
    // Armed to run after the wait that follows the move (past the status's 2 s pause) or the
    // pick-up click.
    const int id = form.notifier.Subscribe([&](const FormChange& ch) {
      if (!c.on_pick_up && ch.kind == FormChangeKind::Cell && ch.text == "b蜻蜓X=700b蜻蜓Y=400") {
        fresh.After(2'001, accept_now);
      }
    });
    if (c.on_pick_up) w.OnClick(dragonfly, [&](World&) { fresh.After(1, accept_now); });
    fresh.After(3'600'000, [&] { rt.tables.SlotStatus.Set(1, "停止"); });  // a safety net

    EXPECT_TRUE(quest::DragonflyIntoBar(S()));
    EXPECT_TRUE(testing::WaitUntil([&] { return accepted.load(); }));
    form.notifier.Unsubscribe(id);
    rt.tables.SlotStatus.Set(1, "停止");
    for (const ThreadHandle& t : rt.tables.TaskThreads.Snapshot()) EXPECT_TRUE(t->WaitFinished(5'000));
    EXPECT_EQ(fresh.Clicks(1), (Points{{700, 400}, {170, 722}, {900, 550}}));
  }
}

// ---------------------------------------------------------------------------------------------
// Exam stage

// The question chain to its end, with the answer-line offsets.
std::vector<DialogueChain::Link> QuestionLinks() {
  return {{First(kPendantQuestion), 300, 200, 55, 61}, {First(kQuestionEightFold), 300, 300, 33, 77},
          {First(kQuestionVillage), 310, 300, 35, 39}, {First(kQuestionGoodness), 320, 300, 43, 76},
          {First(kQuestionDoTasks), 330, 300, 31, 40}, {First(kQuestionPassed), 340, 300},
          {First(kQuestionLiteraryExam), 350, 300},    {First(kQuestionWhy), 360, 300},
          {First(kMartialExamAccept), 370, 300}};
}
const Strings kQuestionStatuses = {"进入答题测试阶段", "已经点击玉佩答题", "已经点击8种", "已经点击清源村",
                                   "已经点击人性本善良", "已经点击做任务.bmp", "已经点击做任务.bmp",
                                   "已经点击文考", "已经点击告答题何以", "已经点击武考接受任务", "打野狗中"};

TEST_F(Questline, ExamPlaysItsChainsAndTheMonkeyBoxToTheFlight) {
  auto links = QuestionLinks();
  const std::vector<DialogueChain::Link> rest = {
      {First(kQuestionLiteraryExam), 350, 300}, {First(kQuestionWhy), 360, 300},
      {First(kQuestionWhy), 360, 300},          {First(kMartialExamAccept), 370, 300},
      {First(kMartialExamFinish), 380, 300},    {First(kMartialExamRoyal), 390, 300},
      {First(kMartialExamAccept), 370, 300},    {First(kMonkeyBox), 400, 300},
      {First(kBoxRoyal), 410, 300},             {First(kBoxFarewell), 420, 300}};
  links.insert(links.end(), rest.begin(), rest.end());
  DialogueChain chain(W(), links);
  DragonflyPanel(W());
  StopAfter(3'600'000);
  ExamStageRoutine(S());
  EXPECT_EQ(chain.reached(), chain.size());
  EXPECT_TRUE(FlewToPhoenixCity(dm));
  EXPECT_FALSE(rt.StopRequested(1));
  Strings expected = kQuestionStatuses;
  for (const char* s : {"已经点击文考", "已经玉佩告答题何以", "已经点击答题何以", "已经点击武考接受任务",
                        "已经点击武考完成任务", "已经点击起号武考皇族", "已经点击起号凭证接受任务",
                        "等待打猴子箱子任务", "已经点击交出小箱子", "已经点击原来我真是皇室之后",
                        "已经点击起号箱子皇室告别", "即将退出清源村猴子箱子任务循环",
                        "已退出清源村猴子箱子任务准备飞"}) {
    expected.push_back(s);
  }
  const Strings statuses = Statuses();
  ASSERT_GE(statuses.size(), expected.size());
  EXPECT_EQ(Strings(statuses.begin(), statuses.begin() + expected.size()), expected);
}

TEST_F(Questline, ExamChainBRunsAfterAShortChainAAndSkipLeavesTheMonkeyBox) {
  auto links = QuestionLinks();
  // Chain A shows its first dialogue only; chain B follows in the same pass.
  const std::vector<DialogueChain::Link> rest = {
      {First(kQuestionLiteraryExam), 350, 300}, {First(kMartialExamFinish), 380, 300},
      {First(kMartialExamRoyal), 390, 300},     {First(kMartialExamAccept), 370, 300}};
  links.insert(links.end(), rest.begin(), rest.end());
  DialogueChain chain(W(), links);
  // The operator asks to skip once the martial exam is done.
  W().OnClickAt(370, 300, 370, 300, [&](World&) {
    if (chain.reached() == chain.size()) rt.tables.SlotStatus.Set(1, "下一点");
  });
  DragonflyPanel(W());
  StopAfter(3'600'000);
  ExamStageRoutine(S());
  EXPECT_EQ(chain.reached(), chain.size());
  EXPECT_TRUE(FlewToPhoenixCity(dm)) << "the flight follows the skip";
  Strings expected = kQuestionStatuses;
  for (const char* s : {"已经点击文考", "已经点击武考完成任务", "已经点击起号武考皇族", "已经点击起号凭证接受任务",
                        "等待打猴子箱子任务", "手动跳出打猴子箱子任务", "已退出清源村猴子箱子任务准备飞"}) {
    expected.push_back(s);
  }
  const Strings statuses = Statuses();
  ASSERT_GE(statuses.size(), expected.size());
  EXPECT_EQ(Strings(statuses.begin(), statuses.begin() + expected.size()), expected);
  EXPECT_EQ(SearchesOf(kMonkeyBox), 0);
}

TEST_F(Questline, QuestionPassWithoutTheEightFoldLineStartsTheNextPassAtOnce) {
  ShowQuest(kPendantQuestion, 300, 200);
  StopAfter(20'000);
  ExamStageRoutine(S());
  // Each pass clicks the pendant line and misses the first answer: no poll floor between passes.
  const auto lines = dm.Lines(1);
  int passes = 0;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].find(std::string(kQuestionEightFold) + ",") == std::string::npos) continue;
    if (lines[i + 1].find(std::string(kPendantQuestion) + ",") == std::string::npos) continue;
    ++passes;
  }
  EXPECT_GE(passes, 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Wait(50)"), 0);
  const Points clicks = dm.Clicks(1);
  ASSERT_GE(clicks.size(), 3u);
  EXPECT_EQ(clicks[2], Point(355, 261));  // after the two quest-box clicks
}

// ---------------------------------------------------------------------------------------------
// The whole routine

TEST_F(Questline, LevelThirtyRunsFromTheFirstDialogueToThePhoenixCityQuests) {
  const std::string fly = First(kRouteDragonfly);
  std::vector<DialogueChain::Link> links = {
      // Opening stages.
      {First(kSetOffLine), 500, 400},
      {First(kUnlockLine), 520, 440},
      {First(kStaffWord), 300, 250},
      {First(kStaffConfirm), 400, 500, 20, 10},
      {First(kGoNowLine), 900, 570},
      {First(kFinishQuestButtons), 400, 500},
      {First(kExperiencePill), 600, 300, 0, 0, Button::Right},
      // Starter village: the painter, then the last dialogue.
      {First(kPainterQuest), 300, 300},
      {First(kPendantDoubt), 310, 300},
      // Items, outfit, shop, the dragonfly dropped into the bar.
      {First(kGoldIngot), 600, 300, 0, 0, Button::Right},
      {First(kDragonPower), 610, 300, 0, 0, Button::Right},
      {First(kOutfitMale), 620, 300, 0, 0, Button::Right},
      {First(kOutfitMale), 620, 300, 0, 0, Button::Right},
      {First(kPaintingItem), 630, 300, 0, 0, Button::Right},
      {First(kShopItem), 640, 300},
      {First(kShopDragonfly), 650, 300},
      {First(kBagDragonfly), 660, 300},
      {"", 170, 722},
  };
  const auto questions = QuestionLinks();
  links.insert(links.end(), questions.begin(), questions.end());
  const std::vector<DialogueChain::Link> rest = {
      {First(kQuestionLiteraryExam), 350, 300}, {First(kMartialExamFinish), 380, 300},
      {First(kMartialExamRoyal), 390, 300},     {First(kMartialExamAccept), 370, 300},
      {First(kMonkeyBox), 400, 300},            {First(kBoxFarewell), 420, 300},
      // Phoenix City.
      {First(kLeaveVillage), 300, 300},         {First(kLeaveStaff), 310, 310, 18, 113},
      {First(kPhoenixLearnArt), 320, 300, 47, 147}, {First(kLeaveHardTraining), 330, 330},
      {fly, 900, 200},                          {First(kLeaveMrWen), 340, 340},
      {First(kLeaveGoTogether), 350, 350},      {fly, 900, 210},
      {fly, 900, 220},                          {First(kFoxHuntTeaching), 360, 360},
      {First(kFoxHuntCompanion), 370, 370},     {First(kWorkHard), 380, 380},
      {fly, 900, 230},                          {First(kLeaveStaff), 390, 390, 18, 113},
      {First(kPoacher), 400, 400},              {First(kPoacherAgree), 410, 410},
      {fly, 900, 240},                          {fly, 900, 250},
      {First(kPoacher), 420, 420},              {First(kPoacherPraise), 430, 430},
      {First(kOpeningEventIcon), 700, 50},      {First(kOneKey202), 700, 580},
  };
  links.insert(links.end(), rest.begin(), rest.end());
  DialogueChain chain(W(), links);
  W().SearchedWith(kPillEffect, "505050", 0.9);
  DragonflyPanel(W());
  // The accept thread writes its status once, as it starts: wait for it before the routine's
  // first click, so the routine's own statuses come after it.
  W().OnClick(First(kSetOffLine), [&](World&) {
    testing::WaitUntil([&] {
      const Strings calls = dm.Calls(1, "Status(窗口1调用接受完成任务线程)");
      return !calls.empty();
    });
  });
  W().OnClick(First(kExperiencePill), [](World& w) { w.Show("新区功能\\\\起号任务\\\\经验丹1.bmp", 40, 40); },
              Button::Right);

  // The accept thread runs beside the routine on the same clock, so a stalled chain is caught
  // in real time.
  std::atomic<bool> done = false;
  std::thread watchdog([&] {
    if (!testing::WaitUntil([&] { return done.load(); }, 30'000)) rt.tables.SlotStatus.Set(1, "停止");
  });
  form.组合框5.SelectText("到30级");
  QuestlineDispatcher(rt, 1);
  done = true;
  watchdog.join();
  EXPECT_EQ(chain.reached(), chain.size());
  EXPECT_FALSE(rt.StopRequested(1));
  EXPECT_EQ(Status(1), "已经全部到30级了呢");
  EXPECT_TRUE(FlewToPhoenixCity(dm));
  const Strings statuses = Statuses();
  for (const char* milestone : {"已经选择棍子职业", "已经完成秘籍收藏家任务", "已经检查状态，存在经验丹",
                                "即将退出任务循环", "已经穿上男时装", "已经穿好子画", "已换222个蜻蜓",
                                "即将退出清源村猴子箱子任务循环", "即将启动凤凰城任务合集", "已经点击一键202"}) {
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), milestone), statuses.end()) << milestone;
  }

  // The accept thread is still there, and ends on stop.
  ASSERT_EQ(rt.tables.TaskThreads.Count(), 1);
  const ThreadHandle accept = rt.tables.TaskThreads.Snapshot()[0];
  ASSERT_NE(accept, nullptr);
  EXPECT_FALSE(accept->Finished());
  rt.tables.SlotStatus.Set(1, "停止");
  EXPECT_TRUE(accept->WaitFinished(5'000));
}

}  // namespace
}  // namespace orvane
