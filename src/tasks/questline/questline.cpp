/*
 * Runs the level-30 routine as a chain of stages on one slot, with a companion thread clicking
 * finish and accept buttons beside it. The stages search for a line or button and play a step
 * sequence at the hit. Several of them read the status column back to decide how to go on, so some
 * status texts are also control values.
 */
#include "tasks/questline/questline.h"

#include <string>

#include "tasks/dispatch.h"
#include "tasks/questline/quest_lists.h"
#include "tasks/questline/quest_script.h"

namespace orvane {

using namespace quest;

namespace {

// 100–200 · Move · Click · 5000 · Confirm: one quest button clicked by the accept thread.
constexpr Item kQuestButton[] = {R(100, 200), Move, Click, P(5000), Confirm};

// 1000 · 200–800 · two clicks on the quest box, the mouse left on it.
constexpr Item kQuestBoxTwice[] = {P(1000),
                                   R(200, 800),
                                   MoveTo(kTrackerX, kTrackerY),
                                   R(200, 800),
                                   ClickAt(kTrackerX, kTrackerY),
                                   R(200, 800),
                                   ClickAt(kTrackerX, kTrackerY),
                                   MoveTo(kTrackerX, kTrackerY)};

}  // namespace

void QuestAcceptThread(const Slot& s) {
  s.Status("窗口" + std::to_string(s.number()) + "调用接受完成任务线程");
  for (;;) {
    if (s.StopRequested()) return;
    bool seen = false;
    // Both buttons are tried in each pass, finish first, so a quest can be handed in and the next
    // one accepted without another pass.
    for (const SearchSpec* button : {&kSearchFinishQuestButtons, &kSearchAcceptQuestButton}) {
      const FindResult hit = s.Search(*button);
      if (!hit) continue;
      seen = true;
      Play(s, kQuestButton, {hit});
      // Tested again here because the sequence just played holds a 5000 ms pause, during which a
      // stop may have been requested.
      if (s.StopRequested()) return;
    }
    // A pass that saw neither button waits the poll floor instead of searching again at once.
    if (!seen) s.PollPause();
  }
}

namespace quest {

void FirstDialogues(const Slot& s) {
  if (s.StopRequested() || s.SkipRequested()) return;
  if (const FindResult set_off = s.Search(kSearchSetOffLine)) {
    Play(s,
         {R(100, 200), R(500, 800), Move, R(500, 800), R(500, 800), Click, R(500, 800), Click,
          Say("已经点击踏上征途"), R(500, 800), P(1100)},
         set_off);
    if (const FindResult unlock = s.Search(kSearchUnlockAfterSetOff)) {
      Play(s,
           {R(500, 800), Move, R(200, 400), Click, R(200, 400), Click, Close, P(500), Confirm,
            Say("已经点击能力解封")},
           unlock);
    }
  }
  // Runs whether or not the set-off branch was taken, so a character already past that line still
  // gets the unlock click.
  if (const FindResult unlock = s.Search(kSearchUnlockLine)) {
    Play(s,
         {R(500, 800), R(500, 800), Move, R(500, 800), R(500, 800), Click, P(1500), Close, P(1500),
          Confirm, Say("已经点击能力解封")},
         unlock);
  }
  // Compares with the text written by the Say items above. The literals must stay identical, or
  // the branch below is taken even after the unlock was clicked.
  if (s.ColumnIs("已经点击能力解封")) {
    Play(s, {Say("进入执行完判断逻辑，退出程序"), P(5000), Close, P(1500)});
  } else {
    Play(s, {R(200, 800), Say("能力|踏上循环已经退出"), Close, P(1000), Tracker});
  }
}

void StaffClassChoice(const Slot& s) {
  while (!s.StopRequested() && !s.SkipRequested()) {
    Play(s, {R(100, 200), P(1000), Tracker});
    if (const FindResult word = s.Search(kSearchStaffWord)) {
      Play(s, {R(100, 200), Move, R(100, 200), Click, P(500)}, word);
      // If the confirm button is missing, the loop goes round again and starts from the quest box,
      // choosing the class word anew.
      if (const FindResult ok = s.Search(kSearchStaffConfirm)) {
        // Aim comes before Move, so the move and both clicks use the shifted point: a hit at (400,
        // 500) is clicked at (420, 510). SayX and SayY still report the hit itself.
        Play(s,
             {Aim(20, 10), R(100, 200), Move, R(300, 800), SayX("确定x"), P(500), SayY("确定y"),
              P(500), Click, R(300, 800), Click, R(300, 800), Say("已经选择棍子职业")},
             ok);
        break;
      }
      if (s.StopRequested()) break;
    } else {
      s.Status("暂时没找到棍子职业呢");
    }
    if (s.ColumnIs("已经选择棍子职业")) break;
  }
  s.Status("棍子选择循环退出");
  // Reached by every way out of the loop, stop and skip included.
  Play(s, kQuestBoxTwice);
}

void CollectorQuest(const Slot& s) {
  for (int pass = 1; !s.StopRequested(); ++pass) {
    s.Pause(100, 200);
    if (const FindResult go = s.Search(kSearchGoNowLine)) {
      if (s.StopRequested()) break;
      Play(s, {R(100, 200), Move, R(100, 200), R(100, 200), Click, P(5000)}, go);
      Play(s, kQuestBoxTwice);
      // Searched once per pass. If the button is not there yet, the pass falls through to the
      // pause and confirm below and counts towards the limit.
      const FindResult done = s.Search(kSearchCollectorFinish);
      if (s.StopRequested()) break;
      if (done) {
        Play(s,
             {R(100, 200), Move, R(100, 200), R(100, 200), Click, P(3000), Confirm, R(100, 200),
              Say("已经完成秘籍收藏家任务"), R(100, 200)},
             done);
        break;
      }
    } else {
      s.Status("没找到我这就去图片哦");
    }
    Play(s, {P(3000), Confirm, R(100, 200)});
    // Tested at the end, so the fifth pass is played in full before the loop gives up.
    if (pass == 5) break;
  }
  Play(s, {Tracker2});
}

void ExperiencePill(const Slot& s) {
  for (int pass = 1; !s.StopRequested(); ++pass) {
    Play(s, {Bag});
    if (const FindResult pill = s.Search(kSearchExperiencePill)) {
      Play(s,
           {R(100, 200), Move, R(100, 200), SayX("经验丹x"), P(500), SayY("经验丹y"), P(500),
            RClick, P(3000), Confirm, R(100, 200), R(100, 200)},
           pill);
      // Success is the effect icon, not the click on the pill. Without the icon the next pass
      // looks for a pill again, so up to three may be used.
      if (s.Search(kSearchPillEffect)) {
        Play(s, {Say("已经检查状态，存在经验丹"), R(100, 200), Close, R(100, 200)});
        break;
      }
    }
    // Closes the panels before the next pass, which presses the bag key again.
    Play(s, {R(100, 200), Close, R(100, 200)});
    if (pass == 3) break;
  }
  Play(s, {Tracker2, P(10000), Tracker2, R(100, 200), Close, R(100, 200)});
}

}  // namespace quest

void LevelThirtyRoutine(const Slot& s) {
  s.Reseed();
  Play(s, {R(100, 200), R(100, 200)});
  StartCompanion(s, QuestAcceptThread);
  s.Pause(100, 200);

  FirstDialogues(s);
  StaffClassChoice(s);
  CollectorQuest(s);
  ExperiencePill(s);
  // A false result ends the whole routine here, before any later stage. The stages that return
  // nothing cannot do this; the next one is called after them even if they ended on a stop.
  if (!StarterVillageLoop(s)) return;
  Consumables(s);
  if (!FashionOutfit(s)) return;
  PaintingItem(s);
  BuyDragonflies(s);
  if (!DragonflyIntoBar(s)) return;

  Play(s, {Tracker2, P(2000), R(200, 800)});
  ExamStageRoutine(s);
  Play(s, {P(2000), Say("即将启动凤凰城任务合集")});
  PhoenixCityRoutine(s);
}

namespace {

const RoutineEntry kQuestlineRoutines[] = {
    {"到30级", LevelThirtyRoutine, "已经全部到30级了呢"},
    {"凤凰城任务合集", PhoenixCityRoutine, "测试完成"},
};

}  // namespace

void QuestlineDispatcher(Runtime& rt, int slot) {
  Dispatch(rt, slot, rt.form.组合框5, kQuestlineRoutines);
}

}  // namespace orvane
