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

// A line expected after a check's first click, with the steps to play at its own hit.
struct FollowUp {
  SearchSpec search;
  std::vector<Item> steps;
};

struct Check {
  SearchSpec search;
  // Played at the first hit. Unless these steps contain Flag or a shape that includes it, such as
  // Std, a hit here does not count as progress.
  std::vector<Item> on_hit;
  std::vector<FollowUp> follow_ups;  // searched in order after the first hit; a miss ends the check
};

// Copied into two checks below. It must stay defined above kChecks, because objects in one source
// file are initialised in order of definition and the table copies its contents.
const std::vector<Item> kWhichWord = {R(100, 200), Move, R(500, 800), Click, R(500, 800), P(3000),
                                      R(100, 200), Say("已经点击什么字"), R(100, 200), R(100, 200),
                                      R(500, 800), Flag, R(500, 800)};
const std::vector<Item> kTellMe = {R(100, 200), Move, R(500, 800), R(500, 800), Click, P(3000),
                                   R(100, 200), Say("已经玉佩告诉我意思"), R(100, 200), Flag};

// The checks of one pass, in order.
const Check kChecks[] = {
    {QuestSearch("starter village: painter quest", kPainterQuest),
     {Say("找到完成任务画师"), R(100, 200), Move, R(500, 800), Click, R(500, 800), P(3000), R(100, 200),
      Say("已经点击完成任务：画师"), R(100, 200), R(100, 200), R(200, 800), R(500, 800), Flag,
      R(500, 800)},
     {}},
    {QuestSearch("starter village: painter drawing", kPainterDrawing),
     {Say("找到画图"), R(100, 200), R(100, 200), Move, R(500, 800), Click, P(3000), R(100, 200),
      Say("已经点击图有没有帮我画啊"), R(100, 200), R(100, 200)},
     {{QuestSearch("starter village: painter drawing, which word", kPainterWhichWord), kWhichWord}}},
    {QuestSearch("starter village: heavenly book", kHeavenlyBook),
     {R(100, 200), R(500, 800), Move, R(500, 800), R(500, 800), Click, P(3000), R(100, 200),
      Say("已经点击天书1"), R(100, 200), R(100, 200)},
     {{QuestSearch("starter village: heavenly book, which word", kPainterWhichWord), kWhichWord}}},
    {QuestSearch("starter village: heavenly book again", kHeavenlyBook), {Std("已经点击天书2")}, {}},
    {QuestSearch("starter village: book pendant", kBookPendant), {Std("已经点击玉佩")}, {}},
    {QuestSearch("starter village: learn to read", kBookReading),
     {R(100, 200), Move, R(500, 800), R(500, 800), Click, P(1000), R(100, 200),
      Say("已经点击我要学习识字，自己读懂他"), R(100, 200)},
     {{QuestSearch("starter village: learn to read, on my way", kBookOnMyWay),
       {R(100, 200), Move, R(500, 800), R(500, 800), Click, P(1000), R(100, 200), Say("已经点击我这便去"),
        R(100, 200), P(5000), R(500, 800), Flag, R(500, 800)}}}},
    {QuestSearch("starter village: reading", kBookReading), {Aim(10, 2), Std("已经点识字")}, {}},
    {QuestSearch("starter village: reading master", kReadingMaster), {Std("已经点击识字师傅")}, {}},
    {QuestSearch("starter village: reading done", kReadingDone), {Std("已经点击完成任务：识字")}, {}},
    {QuestSearch("starter village: ask, on my way", kBookOnMyWay), {Std("已经点击求教我这便去"), Close, R(500, 800)}, {}},
    {QuestSearch("starter village: pendant, tell me", kPendantTellMe), kTellMe, {}},
    {QuestSearch("starter village: pendant", kBookPendant),
     {R(100, 200), Move, R(500, 800), R(500, 800), Click, P(3000), R(100, 200), Say("已经点击玉佩"),
      R(100, 200)},
     {{QuestSearch("starter village: pendant, then tell me", kPendantTellMe),
       {R(100, 200), Move, R(500, 800), R(500, 800), Click, P(3000), R(100, 200),
        Say("已经玉佩告诉我意思"), R(100, 200)}},
      {QuestSearch("starter village: pendant, then doubt", kPendantDoubt),
       {R(100, 200), Move, R(500, 800), R(500, 800), Click, P(3000), R(100, 200),
        Say("已经点击玉佩告疑难"), R(100, 200), R(500, 800), Flag, R(500, 800)}}}},
    {QuestSearch("starter village: pendant, tell me again", kPendantTellMe), kTellMe, {}},
    {QuestSearch("starter village: pendant doubt", kPendantDoubt),
     {R(100, 200), Move, R(500, 800), Click, P(3000), R(100, 200), Say("已经点击玉佩告疑难"),
      R(500, 800), Flag, R(500, 800), R(100, 200)},
     {}},
};

// Must match, character for character, the Say text of both pendant-doubt sequences above, as the
// loop compares the status column with it.
constexpr const char* kLastDialogue = "已经点击玉佩告疑难";

// Searches for the check's line, plays its steps, then works through the follow-ups, each aimed at
// its own hit. The caller's flag travels along in the target, where a Flag item can set it. For
// example, if the painter drawing is found but its word is not, the flag is left as it was.
void RunCheck(const Slot& s, const Check& check, bool* flag) {
  const FindResult hit = s.Search(check.search);
  if (!hit) return;
  Play(s, check.on_hit, {hit, flag});
  for (const FollowUp& next : check.follow_ups) {
    const FindResult follow = s.Search(next.search);
    // Later follow-ups are not tried after a miss. If the pendant's "tell me" line is absent, this
    // check does not look for the doubt line; the last check of the pass searches for it
    // separately.
    if (!follow) return;
    Play(s, next.steps, {follow, flag});
  }
}

}  // namespace

std::span<const SearchSpec> StarterVillageSearches() {
  // Built on the first call and kept, so later calls return the same storage. The first call must
  // come after this file's globals are initialised, since it reads kChecks.
  static const std::vector<SearchSpec> searches = [] {
    std::vector<SearchSpec> all;
    for (const Check& check : kChecks) {
      all.push_back(check.search);
      for (const FollowUp& next : check.follow_ups) all.push_back(next.search);
    }
    return all;
  }();
  return searches;
}

bool StarterVillageLoop(const Slot& s) {
  // No bound on the passes: the operator ends a stuck loop with stop or skip, and the pass status
  // shows how long it has run.
  int counter = 0;
  for (;;) {
    // Starts false in each pass, so progress made in an earlier pass does not hide a pass that
    // found nothing.
    bool flag = false;
    // Skip is tested before stop here. With both requested, the loop ends as skipped and the
    // function returns true.
    if (s.SkipRequested()) {
      Play(s, {P(1000), Say("跳到下一个任务")});
      break;
    }
    if (s.StopRequested()) return false;
    s.Status("准备进行画师任务" + std::to_string(counter) + "次");
    s.Pause(1000);
    // All 14 checks run in table order with no stop or skip test between them. Some search the
    // same list twice, since a click made by one check can bring up the line that a later one
    // looks for.
    for (const Check& check : kChecks) RunCheck(s, check, &flag);
    // No step reported progress, so the quest box is clicked to bring the quest on.
    if (!flag) {
      Play(s, {Say("进入真逻辑准备点击任务框"), P(2000), Tracker2});
      flag = true;
      ++counter;
    }
    // An odd counter brings a click on the quest box even after progress. From 0, a pass with
    // progress ends at 1 and the next one clicks here. A pass without progress adds 2 in all: 0
    // becomes 1 above, clicks here as well, and ends at 2. The number in the status is therefore
    // not a plain count of passes.
    if (counter % 2 == 1) Play(s, {Say("进入磨逻辑准备点击任务框"), P(2000), Tracker2});
    if (s.ColumnIs(kLastDialogue)) {
      Play(s, {Say("即将退出任务循环"), P(5000)});
      break;
    }
    // A stop seen here leaves through break, so the function returns true; the test at the start
    // of a pass is the one that returns false.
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
  // Shown after every exit by break: the last dialogue, a skip, or a stop at the end of a pass.
  Play(s, {Say("跳出来清源村任务循环咯"), P(3000)});
  return true;
}

}  // namespace orvane::quest
