// Stage 5 of the level-30 routine: the starter village quest loop. The chain of dialogues with the
// painter, the heavenly book, the jade pendant and the reading master is not followed one by one:
// every pass looks once for each line the chain can show and clicks what it finds.
#include <string>
#include <vector>

#include "tasks/questline/quest_lists.h"
#include "tasks/questline/quest_script.h"
#include "tasks/questline/questline.h"

namespace orvane::quest {

namespace {

struct FollowUp {
  const char* file;
  std::vector<Item> steps;
};

struct Check {
  const char* file;
  std::vector<Item> on_hit;
  std::vector<FollowUp> follow_ups;  // searched in order after the first hit; a miss ends the check
};

const std::vector<Item> kWhichWord = {R(100, 200), Move, R(500, 800), Click, R(500, 800), P(3000),
                                      R(100, 200), Say("已经点击什么字"), R(100, 200), R(100, 200),
                                      R(500, 800), Flag, R(500, 800)};
const std::vector<Item> kTellMe = {R(100, 200), Move, R(500, 800), R(500, 800), Click, P(3000),
                                   R(100, 200), Say("已经玉佩告诉我意思"), R(100, 200), Flag};

// The checks of one pass, in order.
const Check kChecks[] = {
    {kPainterQuest,
     {Say("找到完成任务画师"), R(100, 200), Move, R(500, 800), Click, R(500, 800), P(3000), R(100, 200),
      Say("已经点击完成任务：画师"), R(100, 200), R(100, 200), R(200, 800), R(500, 800), Flag,
      R(500, 800)},
     {}},
    {kPainterDrawing,
     {Say("找到画图"), R(100, 200), R(100, 200), Move, R(500, 800), Click, P(3000), R(100, 200),
      Say("已经点击图有没有帮我画啊"), R(100, 200), R(100, 200)},
     {{kPainterWhichWord, kWhichWord}}},
    {kHeavenlyBook,
     {R(100, 200), R(500, 800), Move, R(500, 800), R(500, 800), Click, P(3000), R(100, 200),
      Say("已经点击天书1"), R(100, 200), R(100, 200)},
     {{kPainterWhichWord, kWhichWord}}},
    {kHeavenlyBook, {Std("已经点击天书2")}, {}},
    {kBookPendant, {Std("已经点击玉佩")}, {}},
    {kBookReading,
     {R(100, 200), Move, R(500, 800), R(500, 800), Click, P(1000), R(100, 200),
      Say("已经点击我要学习识字，自己读懂他"), R(100, 200)},
     {{kBookOnMyWay,
       {R(100, 200), Move, R(500, 800), R(500, 800), Click, P(1000), R(100, 200), Say("已经点击我这便去"),
        R(100, 200), P(5000), R(500, 800), Flag, R(500, 800)}}}},
    {kBookReading, {Aim(10, 2), Std("已经点识字")}, {}},
    {kReadingMaster, {Std("已经点击识字师傅")}, {}},
    {kReadingDone, {Std("已经点击完成任务：识字")}, {}},
    {kBookOnMyWay, {Std("已经点击求教我这便去"), Close, R(500, 800)}, {}},
    {kPendantTellMe, kTellMe, {}},
    {kBookPendant,
     {R(100, 200), Move, R(500, 800), R(500, 800), Click, P(3000), R(100, 200), Say("已经点击玉佩"),
      R(100, 200)},
     {{kPendantTellMe,
       {R(100, 200), Move, R(500, 800), R(500, 800), Click, P(3000), R(100, 200),
        Say("已经玉佩告诉我意思"), R(100, 200)}},
      {kPendantDoubt,
       {R(100, 200), Move, R(500, 800), R(500, 800), Click, P(3000), R(100, 200),
        Say("已经点击玉佩告疑难"), R(100, 200), R(500, 800), Flag, R(500, 800)}}}},
    {kPendantTellMe, kTellMe, {}},
    {kPendantDoubt,
     {R(100, 200), Move, R(500, 800), Click, P(3000), R(100, 200), Say("已经点击玉佩告疑难"),
      R(500, 800), Flag, R(500, 800), R(100, 200)},
     {}},
};

constexpr const char* kLastDialogue = "已经点击玉佩告疑难";

void RunCheck(const Slot& s, const Check& check, bool* flag) {
  const FindResult hit = Find(s, check.file);
  if (!hit) return;
  Play(s, check.on_hit, {hit, flag});
  for (const FollowUp& next : check.follow_ups) {
    const FindResult follow = Find(s, next.file);
    if (!follow) return;
    Play(s, next.steps, {follow, flag});
  }
}

}  // namespace

bool StarterVillageLoop(const Slot& s) {
  // No bound on the passes: the operator ends a stuck loop with stop or skip, and the pass status
  // shows how long it has run.
  int counter = 0;
  for (;;) {
    bool flag = false;
    if (s.SkipRequested()) {
      Play(s, {P(1000), Say("跳到下一个任务")});
      break;
    }
    if (s.StopRequested()) return false;
    s.Status("准备进行画师任务" + std::to_string(counter) + "次");
    s.Pause(1000);
    for (const Check& check : kChecks) RunCheck(s, check, &flag);
    if (!flag) {
      Play(s, {Say("进入真逻辑准备点击任务框"), P(2000), Tracker2});
      flag = true;
      ++counter;
    }
    if (counter % 2 == 1) Play(s, {Say("进入磨逻辑准备点击任务框"), P(2000), Tracker2});
    if (s.ColumnIs(kLastDialogue)) {
      Play(s, {Say("即将退出任务循环"), P(5000)});
      break;
    }
    if (s.StopRequested()) {
      s.Pause(1000);
      break;
    }
    if (s.SkipRequested()) {
      s.Status("跳到下一个任务");
      break;
    }
    ++counter;
  }
  Play(s, {Say("跳出来清源村任务循环咯"), P(3000)});
  return true;
}

}  // namespace orvane::quest
