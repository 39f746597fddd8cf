// The card points of the march, and the signal that sends every march on to its next point.
//
// The handler and the signal talk through SlotStatus: "下一点" asks a slot's march to leave its
// point, "1" says the request was taken. One press runs the signal on every ticked slot's worker,
// each marking its own slot; a handler that takes its request writes other slots' rows. Each read
// or write is of one whole entry, so no lock is taken around the passes.
#include <spdlog/spdlog.h>

#include <algorithm>
#include <string>

#include "automation/game_steps.h"
#include "frame/threads.h"
#include "tasks/group/group.h"

namespace orvane {

namespace {

std::string JumpText(int n) { return "跳到" + std::to_string(n + 1) + "点"; }

FindResult SearchPointRevive(const Slot& s) {
  return s.Search(kSearchPointReviveButton);
}

FindResult SearchScissors(const Slot& s) {
  return s.Search(kSearchScissors);
}

FindResult SearchRedPacket(const Slot& s) {
  return s.Search(kSearchRedPacket);
}

// Takes the slot's next-point request: true when there was one (the handler then closes).
bool TakeSkipRequest(const Slot& s, int n) {
  if (!s.SkipRequested()) return false;
  s.rt().tables.SlotStatus.Set(s.number(), kSkipTakenText);
  s.Status(JumpText(n));
  return true;
}

// The last slot of 1 .. `range` that has a SlotStatus entry; those above are skipped (logged).
int CoveredSlots(int range) {
  if (range > kSlotCount) {
    spdlog::warn("next-point range {} is above the {} slots: the rest are skipped", range, kSlotCount);
  }
  return std::min(range, kSlotCount);
}

// Cards 1 to 4: wait for the chariot, revive, play the scissors, until the detection text shows.
// False when a stop request ended it (no closing text).
bool WaitAtCard(const Slot& s, int n) {
  Runtime& rt = s.rt();
  for (;;) {
    s.Reseed();
    if (s.StopRequested()) return false;
    s.Pause(800, 1800);
    if (s.SkipRequested()) {
      // The longer form: the other marches still marked are told where they jump to.
      s.Pause(200, 400);
      rt.tables.SlotStatus.Set(s.number(), kSkipTakenText);
      const int last = CoveredSlots(SignalRange(rt));
      for (int i = 1; i <= last; ++i) {
        if (rt.tables.SlotStatus.Get(i) == kSkipText) rt.list().SetStatus(i, JumpText(n));
        s.Pause(100, 300);
      }
      s.Pause(100, 300);
      s.Status("手动停止识别打卡");
      s.Pause(100, 300);
      return true;
    }
    s.Pause(100, 300);
    if (const FindResult revive = SearchPointRevive(s)) {
      s.Status("程序执行到复活处");
      auto input = s.HoldInput();
      s.Pause(100, 300);
      s.MoveTo(revive.x, revive.y);
      s.Pause(100, 300);
      s.LeftClick();
    }
    s.Pause(100, 300);
    s.Pause(100, 300);
    const bool detected =
        s.TextSearch(kSearchDetection).found;
    s.Status("修为识别中");
    if (TakeSkipRequest(s, n)) return true;
    if (detected) {
      CloseDialogs(s);
      s.Pause(100, 300);
      ClickRevive(s);
      if (!s.StopRequested()) {
        s.Status(std::to_string(n) + "卡未进行猜拳");
        s.Pause(2000);
      }
      s.Pause(1000);
      return true;
    }
    s.Pause(100, 300);
    s.Status("程序跳过修为处");
    s.Pause(100, 300);
    const bool scissors = SearchScissors(s).found;
    s.Status("剪刀识别中");
    if (TakeSkipRequest(s, n)) return true;
    if (scissors) {
      s.Reseed();
      s.Status("进入剪刀识别");
      if (SearchScissors(s)) {
        ClickRevive(s);
        s.Pause(100, 300);
        s.Click(661, 576);
      } else {
        CloseDialogs(s);
        s.Pause(100, 300);
        ClickRevive(s);
      }
      s.Pause(100, 300);
      s.Status("已经点击剪刀");
      s.Pause(1000);
    }
    s.Pause(1500);
  }
}

// Card 5: revive, pick up the red packets, until they are gone or the detection text shows.
// False when a stop request ended it (no closing text).
bool WaitAtLastCard(const Slot& s) {
  for (;;) {
    s.Reseed();
    if (s.StopRequested()) return false;
    CloseDialogs(s);
    s.Pause(100, 300);
    if (const FindResult revive = SearchPointRevive(s)) {
      auto input = s.HoldInput();
      s.MoveTo(revive.x, revive.y);
      s.Pause(100, 300);
      s.LeftClick();
    }
    s.Pause(100, 300);
    const bool packet = SearchRedPacket(s).found;
    s.Status("红包识别中");
    if (s.StopRequested()) return false;
    if (packet) {
      for (;;) {
        s.Reseed();
        const bool seen = SearchRedPacket(s).found;
        if (s.StopRequested() || !seen) break;
        s.Pause(50);
        s.Click(912, 452);
        s.Pause(100, 300);
        s.Click(639, 490);
        s.Pause(100, 300);
        s.Click(639, 490);
        s.Pause(100, 300);
        s.Status("已领取红包");
        s.Pause(100, 300);
        if (s.StopRequested()) break;
        s.Pause(1000, 1500);
      }
      s.Status("跳过红包识别");
      return true;
    }
    s.Pause(100, 300);
    if (s.TextSearch(kSearchLastPointDetection)) {
      s.StatusUnlessStopped("猜拳停止");
      return true;
    }
    s.Pause(1000, 1500);
  }
}

}  // namespace

int SignalRange(Runtime& rt) {
  int highest = 0;
  for (const ThreadHandle& handle : rt.tables.TaskThreads.Snapshot()) {
    if (handle) highest = std::max(highest, handle->slot());
  }
  return highest;
}

void WalkToPoint(const Slot& s, int x, int y) {
  s.Reseed();
  s.Click(640, 397);
  s.Pause(200);
  s.Click(640, 397);
  s.Pause(200);
  CloseDialogs(s);
  s.Pause(100, 300);
  OpenMap(s);
  s.Pause(100, 300);
  s.Click(x, y);
  s.Pause(100, 300);
  CloseDialogs(s);
  s.Pause(100, 300);
  s.Pause(5000);
}

void CheckpointHandler(const Slot& s, int x, int y, int n) {
  s.Reseed();
  WalkToPoint(s, x, y);
  s.Pause(100, 300);
  if (!s.StopRequested()) {
    s.Pause(200, 500);
    s.Status(std::to_string(n) + "点等车");
  }
  const bool done = n >= 5 ? WaitAtLastCard(s) : WaitAtCard(s, n);
  if (done) s.Status(kPointClosedText);
}

void NextPointSignal(const Slot& s) {
  Runtime& rt = s.rt();
  AccountList& list = rt.list();
  const int range = SignalRange(rt);
  const int last = CoveredSlots(range);
  // A slot past the list's rows has no row to be ticked.
  auto ticked = [&](int i) { return i <= list.RowCount() && list.IsChecked(i); };
  // Every ticked slot's worker runs the signal, so each marks its own slot, and once: a march that
  // took its request and was marked again by a later worker of the same press would leave its
  // next point as well.
  const int own = s.number();
  if (own <= last && ticked(own)) {
    if (rt.tables.SlotStatus.Get(own) != kStopText) list.SetStatus(own, kSkipText);
    rt.tables.SlotStatus.Set(own, list.Status(own));
    list.SetStatus(own, "未设置'下一点：" + std::to_string(own));
    list.SetStatus(own, kSkipText);
  }
  int unfinished = 0;
  for (int i = 1; i <= last; ++i) {
    unfinished += !ticked(i) || rt.tables.SlotStatus.Get(i) == kStopText;
  }
  // The row below the range says so, where the list has that row.
  if (unfinished > 0 && range + 1 <= std::min(list.RowCount(), kSlotCount)) {
    list.SetStatus(range + 1, kUnfinishedRowsText);
  }
}

}  // namespace orvane
