/*
 * Plays the arena parts of the game by searching the screen and clicking what is found.
 * ArenaDispatcher hands Dispatch the form's choice together with a table of labels, routines and
 * texts. A routine goes step by step through its Slot: search, show a status, pause, then click at
 * or near the hit. Most waits use SearchUntilHit, where an empty result means that a stop was
 * requested. Nothing is kept between runs, and ArenaLists and ArenaSearches expose the lists and
 * searches used here.
 */
#include "tasks/arena/arena.h"

#include <ctime>

#include "automation/game_steps.h"
#include "tasks/dispatch.h"

namespace orvane {

CalendarTime LocalCalendarTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

// Leaves out zero units at the end but keeps those in between: 14:00:05 ends in 14时0分5秒, 14:00:00
// in 14时, and midnight shows the date alone.
std::string DateTimeText(const CalendarTime& t) {
  auto n = [](int v) { return std::to_string(v); };
  std::string text = n(t.year) + "年" + n(t.month) + "月" + n(t.day) + "日";
  if (t.second != 0) return text + n(t.hour) + "时" + n(t.minute) + "分" + n(t.second) + "秒";
  if (t.minute != 0) return text + n(t.hour) + "时" + n(t.minute) + "分";
  if (t.hour != 0) return text + n(t.hour) + "时";
  return text;
}

namespace {

// Repeats `search` until it hits; a miss waits the poll floor. Gives up with a miss on stop.
template <typename SearchStep>
FindResult SearchUntilHit(const Slot& s, SearchStep search) {
  for (;;) {
    FindResult hit = search();
    // The stop is looked at only after a search, so a hit on the last try is still returned and
    // its step carried out.
    if (hit || s.StopRequested()) return hit;
    s.PollPause();
  }
}

}  // namespace

// Goes from the activity button through the competition tab and the arena entry to the junior
// entry. After a stop, each wait reached still searches once, so a target already on screen is
// clicked before the routine ends.
void JuniorArenaRoutine(const Slot& s) {
  CloseDialogs(s);
  CloseDialogs(s);

  // The activity button: a stop skips to the competition tab.
  for (;;) {
    const FindResult hit = s.Search(kSearchActivityButton);
    if (hit) {
      s.Status("已经进入第一逻辑");
      s.Pause(100, 300);
      s.MoveTo(hit.x + 10, hit.y + 10);
      s.Status("打出活动日常x" + hit.x_text);
      s.Pause(1000);
      s.Status("打出活动日常y" + hit.y_text);
      s.Pause(1000);
      s.Click(hit.x + 10, hit.y + 10);
      s.Pause(100, 300);
      break;
    }
    if (s.StopRequested()) break;
    s.Pause(1000);
    s.Pause(100, 300);
  }

  // The competition tab: a stop skips to the arena entry.
  if (const FindResult hit = SearchUntilHit(
          s, [&] { return s.Search(kSearchCompetitionTab); })) {
    s.Status("已经进入选择段位赛");
    s.Pause(100, 300);
    s.MoveTo(hit.x, hit.y);
    s.Pause(100, 300);
    s.Click(hit.x, hit.y);
    s.Pause(100, 300);
  }

  // The arena entry, searched from the bottom right. Without it nothing further can be clicked,
  // so a stop here ends the routine.
  const FindResult entry = SearchUntilHit(
      s, [&] { return s.Search(kSearchArenaEntry); });
  if (!entry) return;
  s.Status("已经进入第三逻辑");
  s.Pause(100, 300);
  s.MoveTo(entry.x, entry.y);
  s.Pause(1000);
  s.Click(entry.x, entry.y);
  s.Pause(1000);
  s.Click(entry.x, entry.y);

  const FindResult junior = SearchUntilHit(
      s, [&] { return s.Search(kSearchJuniorEntry); });
  if (!junior) return;
  s.Status("已经进入第三逻辑");
  s.Pause(100, 300);
  // The click goes 15 further in y than the hit, and the pointer is moved to that same point
  // first.
  s.MoveTo(junior.x, junior.y + 15);
  s.Status("打出场次x" + junior.x_text);
  s.Pause(3000);
  s.Status("打出场次y" + junior.y_text);
  s.Pause(1000);
  s.Click(junior.x, junior.y + 15);
  s.Pause(100, 300);
}

void ArenaSignUpRoutine(const Slot& s) {
  // Taken once on entry, so the status shown at the end gives the start time and not the finishing
  // time.
  const std::string start = "开始段位时间" + DateTimeText(LocalCalendarTime());
  s.Status(start);
  s.Pause(1200);
  s.Status("进入报名段位逻辑");
  s.Pause(1200);

  if (const FindResult tab = SearchUntilHit(
          s, [&] { return s.Search(kSearchRankTab); })) {
    s.Status("已经找到段位");
    s.Pause(100, 300);
    s.MoveTo(tab.x, tab.y);
    s.Click(tab.x, tab.y);
  }

  if (!s.StopRequested()) {
    // Searched once without waiting: on a miss the routine goes straight to the loop for continued
    // sign-ups.
    if (const FindResult signup = s.Search(kSearchSignUp)) {
      s.Status("已经找到段位报名字体");
      s.Pause(1000);
      s.MoveTo(signup.x, signup.y);
      s.Pause(1000);
      s.Click(signup.x, signup.y);
      s.Pause(1000);
    }
  }

  int signups = 0;
  for (;;) {
    if (s.StopRequested()) return;
    const FindResult again = s.Search(kSearchContinueSignUp);
    if (!again) {
      s.PollPause();
      continue;
    }
    // A stop may arrive while the search runs, so it is tested again before the click.
    if (s.StopRequested()) {
      s.Status(start);
      return;
    }
    s.Status("已经找到继续报名字体");
    s.Pause(1000);
    s.MoveTo(again.x, again.y);
    s.Pause(1000);
    s.Pause(1000);
    s.Click(again.x, again.y);
    ++signups;
    s.Status("继续报名成功");
    s.Pause(kSignUpInterval);
    // Tested after the interval, so the wait also follows the last sign-up. Both a stop here and
    // the limit lead to the closing status, unlike the returns above.
    if (s.StopRequested() || signups == kArenaSignUpLimit) break;
  }
  s.Status("段位结束");
  s.Status(start);
}

namespace {

// The two return-icon steps of leaving the arena: the same wait and click, each with its own
// status and offset.
struct ReturnIconStep {
  const char* status;
  int dx, dy;
};
constexpr ReturnIconStep kReturnIconSteps[] = {
    {"进入找返回功能程序", 10, 7},
    {"进入找返王城程序", 10, 8},
};

}  // namespace

// Uses the return scroll, goes by the map to the coachman, then clicks the return icon twice. A
// stop during the later waits ends the routine at the first miss.
void LeaveArenaRoutine(const Slot& s) {
  UseReturnScroll(s);
  s.Pause(100, 300);
  OpenMap(s);
  s.Pause(100, 300);

  // A fixed position rather than a search hit, so it relies on the map that OpenMap has just
  // opened.
  s.Click(1031, 341);
  s.Pause(3000);
  CloseDialogs(s);
  s.Pause(100, 300);
  s.Pause(10000);

  FindResult coachman;
  for (;;) {
    coachman = s.Search(kSearchCoachman);
    s.Status("等待找到车夫");
    // The hit is tested before the stop, so a coachman already found is still clicked.
    if (coachman) break;
    if (s.StopRequested()) return;
    s.Pause(100, 300);
  }
  s.Pause(100, 300);
  s.Click(coachman.x, coachman.y);
  s.Pause(100, 300);
  s.Status("已经点击车夫");

  for (const ReturnIconStep& step : kReturnIconSteps) {
    // Both rounds search for the same icon; only the status and the click offset differ.
    const FindResult icon =
        SearchUntilHit(s, [&] { return s.Search(kSearchReturnIcon); });
    if (!icon) return;
    s.Status(step.status);
    s.Pause(100, 300);
    s.Click(icon.x + step.dx, icon.y + step.dy);
    s.Status("x" + icon.x_text);
    s.Pause(2000);
    s.Status("y" + icon.y_text);
    s.Pause(2000);
    s.Pause(100, 300);
  }
}

// A missing scroll is not an error: the right click is skipped, while the pause and the move to
// (204, 199) happen either way.
void UseReturnScroll(const Slot& s) {
  s.Reseed();
  if (const FindResult scroll = s.Search(kSearchReturnScroll)) {
    s.RightClick(scroll.x, scroll.y);
  }
  s.Pause(100, 300);
  s.MoveTo(204, 199);
}

namespace {

// Gives table rows without a game routine something to call.
void NoRoutine(const Slot&) {}

const RoutineEntry kArenaRoutines[] = {
    {"初级场", JuniorArenaRoutine, "已经进入初级场"},
    {"中级场", NoRoutine, nullptr},
    // No game routine stands behind it: the row says so rather than claim the arena was entered.
    {"高级场", NoRoutine, "高级场暂无功能"},
    {"会自动继续报名剩下所有场次", ArenaSignUpRoutine, "已经打完"},
    {"出段位场", LeaveArenaRoutine, "已返回王城"},
};

}  // namespace

void ArenaDispatcher(Runtime& rt, int slot) { Dispatch(rt, slot, rt.form.组合框2, kArenaRoutines); }

std::span<const CatalogList> ArenaLists() {
  // Static, because the returned span only points at the array, which must outlive the call.
  static const CatalogList lists[] = {
      {"arena", "kActivityButtonList", kActivityButtonList, false},
      {"arena", "kCompetitionTabList", kCompetitionTabList, false},
      {"arena", "kArenaEntryList", kArenaEntryList, false},
      {"arena", "kJuniorEntryList", kJuniorEntryList, false},
      {"arena", "kRankTabList", kRankTabList, false},
      {"arena", "kSignUpList", kSignUpList, false},
      {"arena", "kContinueSignUp", kContinueSignUp, false},
      {"arena", "kCoachmanList", kCoachmanList, false},
      {"arena", "kReturnIcon", kReturnIcon, false},
      {"arena", "kReturnScrollList", kReturnScrollList, false},
  };
  return lists;
}

std::span<const SearchSpec> ArenaSearches() {
  // Static for the same reason as in ArenaLists. A new search shows up here only when it is
  // entered by hand.
  static constexpr SearchSpec searches[] = {
      kSearchActivityButton, kSearchCompetitionTab, kSearchArenaEntry, kSearchJuniorEntry, kSearchRankTab,
      kSearchSignUp, kSearchContinueSignUp, kSearchCoachman, kSearchReturnIcon, kSearchReturnScroll,
  };
  return searches;
}

}  // namespace orvane
