/*
 * Sends key presses to one slot, chosen by label through selector 组合框10. The single-key rows press
 * once and return, while the two repeating rows hand their loop to StartCompanion and run until
 * the slot's stop is requested.
 */
#include "tasks/keys/keys.h"

#include <iterator>

#include "tasks/dispatch.h"

namespace orvane {

void PressKeyOnce(const Slot& s, int code) {
  s.Pause(200, 800);
  s.KeyPress(code);
  s.Pause(200, 800);
}

// Stop is tested before A goes down and after it is up again, not between, so leaving the loop
// does not leave the key held.
void HoldARoutine(const Slot& s) {
  while (!s.StopRequested()) {
    s.Pause(100, 500);
    s.KeyDown(kKeyA);
    s.Pause(100, 500);
    s.KeyUp(kKeyA);
    if (s.StopRequested()) break;
    s.KeyPress(kKey2);
    s.Pause(100, 500);
  }
  s.Status("退出无线按A");
  s.Pause(1000);
}

namespace {

// One pass after its opening Tab and 2: the key, then its fixed pauses (ms).
struct CycleKey {
  int code;
  int pauses;  // how many 800 ms pauses follow it
};
// From F2 on, each function key is followed by Tab and 2; for F8 these are the opening pair of the
// next pass.
constexpr CycleKey kCycle[] = {
    {kF1, 1}, {kF2, 1}, {kKeyTab, 1}, {kKey2, 1}, {kF3, 2}, {kKeyTab, 1}, {kKey2, 1},
    {kF4, 1}, {kKeyTab, 1}, {kKey2, 2}, {kF5, 2}, {kKeyTab, 1}, {kKey2, 1}, {kF6, 2},
    {kKeyTab, 1}, {kKey2, 1}, {kF7, 2}, {kKeyTab, 1}, {kKey2, 1}, {kF8, 1},
};

}  // namespace

void FunctionKeyCycle(const Slot& s) {
  for (;;) {
    s.KeyPress(kKeyTab);
    s.Pause(800);
    s.KeyPress(kKey2);
    s.Pause(100, 500);
    if (s.StopRequested()) break;
    // The table's pauses add up to 25, nominally 20 seconds (25 × 800 ms), with no stop test
    // inside this loop.
    for (const CycleKey& key : kCycle) {
      s.KeyPress(key.code);
      for (int i = 0; i < key.pauses; ++i) s.Pause(800);
    }
    s.Pause(100, 500);
    if (s.StopRequested()) break;
  }
  s.Status("退出F1-F7");
  s.Pause(1000);
}

namespace {

void Press1(const Slot& s) { PressKeyOnce(s, kKey1); }
void Press2(const Slot& s) { PressKeyOnce(s, kKey2); }
void PressF1(const Slot& s) { PressKeyOnce(s, kF1); }
void PressF2(const Slot& s) { PressKeyOnce(s, kF2); }
void PressF3(const Slot& s) { PressKeyOnce(s, kF3); }
void StartHoldA(const Slot& s) { StartCompanion(s, HoldARoutine); }
void StartFunctionKeys(const Slot& s) { StartCompanion(s, FunctionKeyCycle); }

const RoutineEntry kKeyRoutines[] = {
    {"1键", Press1, "已经按1了"},
    {"2键", Press2, "已经按2了"},
    {"无限按A", StartHoldA, nullptr},
    {"F1键", PressF1, "已经按F1了"},
    {"F2键", PressF2, "已经按F2了"},
    {"F3键", PressF3, "已经按F3了"},
    {"F1到F7", StartFunctionKeys, nullptr},
};

}  // namespace

void KeysDispatcher(Runtime& rt, int slot) { Dispatch(rt, slot, rt.form.组合框10, kKeyRoutines); }

}  // namespace orvane
