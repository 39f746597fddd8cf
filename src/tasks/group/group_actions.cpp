// The selector 组合框1: its items and the short actions.
#include "automation/game_steps.h"
#include "tasks/dispatch.h"
#include "tasks/group/group.h"
#include "tasks/travel/dragonfly_travel.h"

namespace orvane {

namespace {

// Ctrl held around one key, for as long as two short random pauses.
void CtrlChord(const Slot& s, int code) {
  s.Pause(100, 300);
  s.KeyDown(kVkCtrl);
  s.Pause(100, 200);
  s.KeyPress(code);
  s.Pause(100, 200);
  s.KeyUp(kVkCtrl);
}

}  // namespace

void AutoFight(const Slot& s) {
  CtrlChord(s, kVkZ);
  ConfirmDialogs(s);
  s.Pause(100, 200);
}

void Mount(const Slot& s) {
  s.Pause(500);
  s.KeyPress(kVkT);
  s.Pause(500);
}

void LockTarget(const Slot& s) {
  s.Pause(100, 300);
  s.KeyPress(kVkTab);
  s.Pause(100, 300);
  s.KeyPress(kVk1);
  s.Pause(500, 1000);
}

void TaskCard(const Slot& s) {
  CloseDialogs(s);
  s.Pause(100, 300);
  OpenDailyActivities(s);
  s.Pause(100, 300);
  s.Click(391, 659);
  s.Pause(1500);
  s.Click(349, 457);
  s.Pause(1500);
  ConfirmDialogs(s);
  s.Pause(1000);
  CloseDialogs(s);
}

void SummonChariot(const Slot& s) { CtrlChord(s, kVkW); }

void InviteToRide(const Slot& s) {
  // The bottom bar is searched from its lower right corner.
  if (!s.Search(kSearchChariotIcon)) return;
  s.Click(483, 722);
  s.Pause(1000);
  s.Click(255, 150);
  s.Pause(1000);
  s.Click(377, 438);
  s.Pause(500);
  CloseDialogs(s);
  s.Pause(500);
}

void LeaveChariot(const Slot& s) { CtrlChord(s, kVkQ); }

namespace {

void MarchWithStatus(const Slot& s) {
  s.Status("猜拳运行中");
  CardMarch(s);
}

template <DragonflyMember kMember>
void FlyToFlag(const Slot& s) {
  DragonflyCoordinateTravel(s, kMember);
}

// The last flag is a card point: its checkpoint runs once the character is there.
void FlyToFlag5(const Slot& s) {
  DragonflyCoordinateTravel(s, DragonflyMember::Flag5);
  CheckpointHandler(s, 798, 324, 5);
}

const RoutineEntry kGroupRoutines[] = {
    {"一键猜拳", MarchWithStatus, "猜拳完毕"},
    {"一键所有号自动打怪", AutoFight, "自动打怪中"},
    {"下一点", NextPointSignal, nullptr},
    {"原地复活", ClickRevive, "原地复活"},
    {"安全复活", SafeRevive, "回王城复活"},
    {"上马", Mount, "上马完毕"},
    {"锁人tab", LockTarget, "打人中！"},
    {"叉号", CloseDialogs, "叉号完毕"},
    {"一键点数车", TaskCard, "任务卡一键成功"},
    {"国旗1", FlyToFlag<DragonflyMember::Flag1>, "国旗1到达"},
    {"国旗2", FlyToFlag<DragonflyMember::Flag2>, "国旗2到达"},
    {"国旗3", FlyToFlag<DragonflyMember::Flag3>, "国旗3到达"},
    {"国旗4", FlyToFlag<DragonflyMember::Flag4>, "国旗4到达"},
    {"国旗5", FlyToFlag5, "国旗5到达"},
    {"召唤战车", SummonChariot, "召唤战车完毕"},
    {"邀请坐车", InviteToRide, "已发送"},
    {"确定", ConfirmDialogs, "点击确定完毕"},
    {"下战车", LeaveChariot, "下车成功"},
};

}  // namespace

void GroupDispatcher(Runtime& rt, int slot) { Dispatch(rt, slot, rt.form.组合框1, kGroupRoutines); }

}  // namespace orvane
