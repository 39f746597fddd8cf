// The Phoenix City quest chain: leaving the village, learning the art, the fox hunt and its report,
// the companion quest, the report to the next quest giver, the poacher and leopard quests and the
// server-opening event's "一键202" button.
#include "tasks/questline/quest_lists.h"
#include "tasks/questline/quest_script.h"
#include "tasks/questline/questline.h"

namespace orvane {

using namespace quest;

namespace {

// The staff line, then the answer line 18 right of and 113 below it, ending with the status S.
void PlayStaffAndAnswer(const Slot& s, const FindResult& staff, const char* status) {
  const Item items[] = {R(100, 200), SayXY("棍子x=", "棍子y="), P(1000), Move, R(500, 800), Click,
                        P(1000), R(500, 800), Say("已经选择完棍子"), Aim(18, 113), Move, R(500, 800),
                        Click, P(1000), R(500, 800), Say(status)};
  Play(s, items, {staff});
}

// A route dragonfly, when one shows: Fly(S).
bool FlyIfShown(const Slot& s, const char* status) {
  const FindResult fly = s.Search(kSearchRouteDragonflyShown);
  if (fly) Play(s, {Fly(status)}, fly);
  return static_cast<bool>(fly);
}

// Column check against `marker`: on a match, the leaving status and its pause.
bool MarkerSeen(const Slot& s, const char* marker, const char* leaving, int pause) {
  if (!s.ColumnIs(marker)) return false;
  s.Status(leaving);
  s.Pause(pause);
  return true;
}

// Step 2: the leave-village dialogue, then the staff line and the answer below it.
Pass LeaveVillage(const Slot& s) {
  s.Status("进入凤凰城任务1逻辑");
  const FindResult leave = s.Search(kSearchLeaveVillage);
  if (!leave) return Pass::Idle;
  Play(s, {Step("已经点击完成任务：出村")}, leave);
  const FindResult staff = s.Search(kSearchLeaveStaff);
  if (!staff) return Pass::Again;
  PlayStaffAndAnswer(s, staff, "已经点击我定要创番事业");
  return Pass::Done;
}

// Step 4: learning the art.
Pass LearnTheArt(const Slot& s) {
  s.Status("进入凤凰城任务2学艺逻辑");
  const FindResult learn = s.Search(kSearchLearnArt);
  if (!learn) return Pass::Idle;
  Play(s, {Aim(47, 147), Step("已经点击完成愿学成万夫莫敌之勇")}, learn);
  const FindResult train = s.Search(kSearchHardTraining);
  if (!train) return Pass::Again;
  Play(s, {Step("已经点击，我一定刻苦练功")}, train);
  return Pass::Done;
}

// Step 6: the fox hunt, until "已经点击我与你同去" or stop.
void FoxHunt(const Slot& s) {
  constexpr const char* kMarker = "已经点击我与你同去";
  for (;;) {
    if (MarkerSeen(s, kMarker, "即将退出猎狐任务", 5000)) return;
    if (s.StopRequested()) return;
    bool acted = false;
    if (const FindResult learnt = s.Search(kSearchLearntArt)) {
      Play(s, {Step("已经点击完成任务：学艺")}, learnt);
      acted = true;
    }
    if (const FindResult wen = s.Search(kSearchMrWen)) {
      Play(s, {Step("已经点击闻先生")}, wen);
      acted = true;
      if (const FindResult together = s.Search(kSearchGoTogether)) {
        Play(s, {Step(kMarker), P(1000)}, together);
        return;
      }
    }
    if (const FindResult hunt = s.Search(kSearchFoxHunt)) {
      Play(s, {Step("已经点击接受任务：猎狐")}, hunt);
      acted = true;
    }
    if (MarkerSeen(s, kMarker, "即将退出猎狐任务", 5000)) return;
    if (s.StopRequested()) return;
    if (!acted) s.PollPause();
  }
}

// Step 9: the fox hunt report, until "已经完成任务：多亏师傅教导" or stop.
void FoxHuntReport(const Slot& s) {
  constexpr const char* kMarker = "已经完成任务：多亏师傅教导";
  for (;;) {
    if (MarkerSeen(s, kMarker, "即将退出猎狐任务1", 5000)) return;
    if (s.StopRequested()) return;
    bool acted = false;
    if (const FindResult hunt = s.Search(kSearchFoxHuntReport)) {
      Play(s, {Step("已经完成任务：猎狐")}, hunt);
      acted = true;
    }
    if (const FindResult teaching = s.Search(kSearchFoxHuntTeaching)) {
      Play(s, {Step(kMarker)}, teaching);
      return;
    }
    if (!acted) s.PollPause();
  }
}

// Step 11: the companion quest, until "已经点击徒儿一定努力练功决不懈怠" or stop.
void CompanionQuest(const Slot& s) {
  constexpr const char* kMarker = "已经点击徒儿一定努力练功决不懈怠";
  for (;;) {
    if (MarkerSeen(s, kMarker, "即将退出徒儿一定努力练功决不懈怠任务", 5000)) return;
    if (s.StopRequested()) return;
    const FindResult companion = s.Search(kSearchCompanion);
    if (!companion) {
      s.PollPause();
      continue;
    }
    Play(s, {Step("已经任务：同伴"), Scroll}, companion);
    if (const FindResult hard = s.Search(kSearchWorkHard)) {
      Play(s, {Step(kMarker), Scroll}, hard);
      return;
    }
  }
}

constexpr const char* kPraised = "已经点击过奖了";

// Step 12.4: inner passes until the staff line is clicked; false on stop.
bool StaffReport(const Slot& s) {
  for (;;) {
    if (MarkerSeen(s, kPraised, "即将退出吕飞烟任务逻辑", 3000)) return true;
    if (s.StopRequested()) return false;
    bool acted = false;
    if (const FindResult companion = s.Search(kSearchReportCompanion)) {
      Play(s, {Step("已经任务：同伴"), Scroll}, companion);
      acted = true;
    }
    s.Status("进入凤凰城棍子2逻辑");
    if (const FindResult staff = s.Search(kSearchReportStaff)) {
      PlayStaffAndAnswer(s, staff, kPraised);
      s.Pause(1000);
      return true;
    }
    if (!acted) s.PollPause();
  }
}

// Step 12: report to the next quest giver, until "已经点击过奖了"; false on stop.
bool ReportToQuestGiver(const Slot& s) {
  for (;;) {
    if (MarkerSeen(s, kPraised, "30级咯，你看看到没到", 5000)) return true;
    if (s.StopRequested()) return false;
    FlyIfShown(s, "已经点击蜻蜓第4次找吕飞烟汇报");
    Play(s, {Tracker, P(1000)});
    if (!StaffReport(s)) return false;
    if (s.ColumnIs(kPraised)) {
      s.Status("30级咯，你看看到没到");
      return true;
    }
  }
}

// Step 14: the poacher and leopard quests, from the start on any miss.
Pass PoacherAndLeopard(const Slot& s) {
  const FindResult poacher = s.Search(kSearchPoacher);
  if (!poacher) return Pass::Idle;
  Play(s, {Step("已经任务：偷猎"), Scroll}, poacher);
  const FindResult agree = s.Search(kSearchPoacherAgree);
  if (!agree) return Pass::Again;
  Play(s, {Step("已经任务：正有此意"), Scroll, Tracker, P(1000)}, agree);
  const FindResult fly = s.Search(kSearchPoacherDragonfly);
  if (!fly) return Pass::Again;
  Play(s, {Fly("已经点击蜻蜓第5次打豹子"), P(21000), Tracker, P(1000)}, fly);
  if (FlyIfShown(s, "已经点击蜻蜓第6次交豹子任务")) s.Pause(21000);
  const FindResult hand_in = s.Search(kSearchPoacherHandIn);
  if (!hand_in) return Pass::Again;
  Play(s, {Step("已经完成任务：偷猎"), P(1000), R(500, 800)}, hand_in);
  const FindResult praise = s.Search(kSearchPoacherPraise);
  if (!praise) return Pass::Again;
  Play(s, {Step("已经点击偷猎过奖了"), P(1000), R(500, 800)}, praise);
  return Pass::Done;
}

// Step 16: the event icon, then its "一键202" button.
Pass OneKey202(const Slot& s) {
  const FindResult icon = s.Search(kSearchEventIcon);
  if (!icon) return Pass::Idle;
  Play(s,
       {R(100, 200), SayXY("新x=", "新y="), P(1000), Move, R(500, 800), Click, P(1000), R(500, 800),
        Say("已经点击开服狂欢"), R(500, 800)},
       icon);
  const FindResult button = s.Search(kSearchOneKey202);
  if (!button) return Pass::Again;
  Play(s, {Step("已经点击一键202"), R(500, 800)}, button);
  return Pass::Done;
}

}  // namespace

void PhoenixCityRoutine(const Slot& s) {
  Play(s, {P(1000), Tracker, P(1000)});
  // The loops that repeat until their chain is seen to the end also end on stop, which leaves
  // the routine at once.
  if (!Repeat(s, [&] { return LeaveVillage(s); })) return;
  Play(s, {P(1000), Tracker, P(1000), P(1000), Tracker, P(1000), Tracker, P(1000), Tracker, P(1000)});
  if (!Repeat(s, [&] { return LearnTheArt(s); })) return;
  Play(s, {P(1000), Tracker, P(1000)});
  FlyIfShown(s, "已经点击蜻蜓飞第一次");
  FoxHunt(s);
  Play(s, {P(1000), Tracker, P(1000)});
  FlyIfShown(s, "已经点击蜻蜓飞第二次打猎狐");
  Play(s, {P(17000), Tracker, P(3000), Tracker, P(1000), Tracker, P(1000)});
  FlyIfShown(s, "已经点击蜻蜓第三次找吕思凌汇报");
  FoxHuntReport(s);
  Play(s, {Tracker, P(1000), Tracker, P(1000)});
  CompanionQuest(s);
  if (!ReportToQuestGiver(s)) return;
  Play(s, {Tracker, P(1000), Tracker, P(1000), Tracker, P(1000)});
  if (!Repeat(s, [&] { return PoacherAndLeopard(s); })) return;
  s.Status("30级咯，即将进入一键202");
  if (!Repeat(s, [&] { return OneKey202(s); })) return;
  Play(s, {Tracker, P(1000)});
}

}  // namespace orvane
