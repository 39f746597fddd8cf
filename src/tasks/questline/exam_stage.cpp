// The exam stage: the jade pendant's questions (the literary exam), the wild dogs, the martial
// exam, the monkey box, and the flight to Phoenix City.
#include <vector>

#include "tasks/questline/quest_lists.h"
#include "tasks/questline/quest_script.h"
#include "tasks/questline/questline.h"
#include "tasks/travel/dragonfly_travel.h"

namespace orvane {

using namespace quest;

namespace {

// One dialogue of a chain: its search and the steps on its hit.
struct Link {
  SearchSpec search;
  std::vector<Item> steps;
};

// Plays `chain` in order; returns how many links were found before the first miss.
size_t PlayChain(const Slot& s, const std::vector<Link>& chain) {
  size_t played = 0;
  for (const Link& link : chain) {
    const FindResult hit = s.Search(link.search);
    if (!hit) break;
    Play(s, link.steps, {hit});
    ++played;
  }
  return played;
}

// The question chain; its last link ends the question loop. The offsets click the answer line
// below and right of each question picture.
const std::vector<Link> kQuestions = {
    {QuestSearch("exam questions: eight kinds", kQuestionEightFold),
     {Aim(33, 77), R(100, 200), Move, R(500, 800), Click, P(1000), R(100, 200), Say("已经点击8种")}},
    {QuestSearch("exam questions: the village", kQuestionVillage),
     {Aim(35, 39), R(100, 200), Move, R(500, 800), Click, P(1000), R(100, 200), Say("已经点击清源村")}},
    {QuestSearch("exam questions: goodness", kQuestionGoodness), {Aim(43, 76), Talk("已经点击人性本善良")}},
    {QuestSearch("exam questions: do tasks", kQuestionDoTasks), {Aim(31, 40), Talk("已经点击做任务.bmp")}},
    {QuestSearch("exam questions: passed", kQuestionPassed), {Talk("已经点击做任务.bmp")}},
    {QuestSearch("exam questions: literary exam", kQuestionLiteraryExam), {Talk("已经点击文考")}},
    {QuestSearch("exam questions: why", kQuestionWhy), {Talk("已经点击告答题何以")}},
    {QuestSearch("exam questions: accept the martial exam", kMartialExamAccept), {Talk("已经点击武考接受任务")}},
};

const std::vector<Link> kMartialChainA = {
    {QuestSearch("martial exam chain a: literary exam", kQuestionLiteraryExam), {Talk("已经点击文考")}},
    {QuestSearch("martial exam chain a: pendant why", kQuestionWhy), {Talk("已经玉佩告答题何以")}},
    {QuestSearch("martial exam chain a: answer why", kQuestionWhy), {Talk("已经点击答题何以")}},
    {QuestSearch("martial exam chain a: accept the martial exam", kMartialExamAccept), {Talk("已经点击武考接受任务")}},
};

const std::vector<Link> kMartialChainB = {
    {QuestSearch("martial exam chain b: finish the martial exam", kMartialExamFinish), {Talk("已经点击武考完成任务")}},
    {QuestSearch("martial exam chain b: royal", kMartialExamRoyal), {Talk("已经点击起号武考皇族")}},
    {QuestSearch("martial exam chain b: accept the token", kMartialExamAccept), {Talk("已经点击起号凭证接受任务"), P(1500), P(5000)}},
};

constexpr const char* kFarewellMarker = "已经点击起号箱子皇室告别";

// Passes until the question chain is seen to its end, or stop.
void QuestionLoop(const Slot& s) {
  while (!s.StopRequested()) {
    const FindResult question = s.Search(kSearchPendantQuestion);
    if (question) {
      Play(s, {Aim(55, 61), R(100, 200), Move, R(500, 800), Click, P(1000), R(500, 800),
               Say("已经点击玉佩答题")},
           question);
    }
    const size_t answered = PlayChain(s, kQuestions);
    if (answered == kQuestions.size()) return;
    if (!question && answered == 0) s.PollPause();
  }
}

// Passes until chain B is seen to its end, or stop.
void MartialExamLoop(const Slot& s) {
  for (;;) {
    const size_t a = PlayChain(s, kMartialChainA);
    const size_t b = PlayChain(s, kMartialChainB);
    if (b == kMartialChainB.size()) return;
    s.Status("可能有广告挡住了最后一个接收任务哦");
    if (s.StopRequested()) return;
    if (a == 0 && b == 0) s.PollPause();
  }
}

// Until the farewell marker, stop or skip.
void MonkeyBoxLoop(const Slot& s) {
  for (;;) {
    if (s.StopRequested()) return;
    if (s.SkipRequested()) {
      s.Status("手动跳出打猴子箱子任务");
      return;
    }
    bool acted = false;
    if (const FindResult box = s.Search(kSearchMonkeyBox)) {
      Play(s, {Talk("已经点击交出小箱子")}, box);
      acted = true;
      if (const FindResult royal = s.Search(kSearchBoxRoyal)) Play(s, {Talk("已经点击原来我真是皇室之后")}, royal);
    }
    if (const FindResult farewell = s.Search(kSearchBoxFarewell)) {
      Play(s, {Talk(kFarewellMarker), P(10000)}, farewell);
      acted = true;
    }
    if (s.ColumnIs(kFarewellMarker)) {
      Play(s, {Say("即将退出清源村猴子箱子任务循环"), P(5000)});
      return;
    }
    if (!acted) s.PollPause();
  }
}

}  // namespace

std::span<const SearchSpec> quest::ExamChainSearches() {
  static const std::vector<SearchSpec> searches = [] {
    std::vector<SearchSpec> all;
    for (const auto* chain : {&kQuestions, &kMartialChainA, &kMartialChainB})
      for (const Link& link : *chain) all.push_back(link.search);
    return all;
  }();
  return searches;
}

void ExamStageRoutine(const Slot& s) {
  Play(s, {Say("进入答题测试阶段"), P(1000), Tracker, P(1000), Tracker});
  QuestionLoop(s);
  Play(s, {Say("打野狗中"), Close, MoveTo(kTrackerX, kTrackerY), P(10000), Tracker, P(10000), Tracker,
           P(10000), Tracker, P(30000)});
  MartialExamLoop(s);
  Play(s, {Say("等待打猴子箱子任务"), P(60000), Tracker, P(5000)});
  MonkeyBoxLoop(s);
  Play(s, {Say("已退出清源村猴子箱子任务准备飞"), Tracker, P(2000), Tracker, P(2000), Tracker, P(2000),
           Tracker, P(2000)});
  // The dragonfly item, Phoenix City chosen in its panel, "395,397" typed, the travel confirmed.
  DragonflyCoordinateTravel(s, DragonflyMember::PhoenixCity);
}

}  // namespace orvane
