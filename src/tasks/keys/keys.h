// Key-press utilities (button 键2, selector 组合框10): a key once, or a key loop on a thread of its
// own that runs until the slot is stopped.
#pragma once

#include "automation/slot.h"

namespace orvane {

inline constexpr int kKeyTab = 9, kKey1 = 49, kKey2 = 50, kKeyA = 65;
inline constexpr int kF1 = 112, kF2 = 113, kF3 = 114, kF4 = 115, kF5 = 116, kF6 = 117, kF7 = 118,
                     kF8 = 119;

void PressKeyOnce(const Slot& s, int code);
// "无限按A": A down and up, then 2, until stopped; then "退出无线按A".
void HoldARoutine(const Slot& s);
// "F1到F7": Tab, 2 and one function key at a time, F1 to F8, until stopped; then "退出F1-F7".
void FunctionKeyCycle(const Slot& s);

}  // namespace orvane
