// After the one-click login bound a slot's window: log the account in and enter the game, or hand
// the slot to the one-click character creation.
#pragma once

#include <string>

#include "automation/slot.h"

namespace orvane {

// The login's per-slot thread: creation when 选择框7 is ticked, else the account login unless the
// game already shows, then "游戏已登录".
void PostLoginStep(const Slot& s);
inline void PostLoginStep(Runtime& rt, int slot) { PostLoginStep(Slot(rt, slot)); }

// Types the account and password until the game shows, then enters it. Repeats the whole entry
// while the game does not show (a wrong password), until stopped.
void AccountLoginRoutine(const Slot& s, const std::string& line);

}  // namespace orvane
