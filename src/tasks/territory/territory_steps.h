// Pieces the territory routines share (not for other families).
#pragma once

#include "automation/slot.h"
#include "tasks/territory/territory.h"

namespace orvane::territory {

inline constexpr int kKey0 = 48, kKey1 = 49, kKey2 = 50, kKey5 = 53, kKey7 = 55, kKey8 = 56,
                     kKeyA = 65, kKeyF = 70;

inline FindResult FindReviveButton(const Slot& s) {
  return s.Search(kReviveButton);
}
// Clicks the in-place revive button when it shows.
inline void ClickReviveButton(const Slot& s) {
  if (const FindResult hit = FindReviveButton(s)) {
    s.Pause(100, 300);
    s.Click(hit.x, hit.y);
  }
}
inline bool InvincibleReady(const Slot& s) {
  return static_cast<bool>(s.Search(kSecondSkillReady));
}

}  // namespace orvane::territory
