#include "automation/game_steps.h"
#include "tasks/territory/territory_steps.h"

namespace orvane {

using namespace territory;

namespace {

FindResult FindGeneral(const Slot& s, const SearchSpec& search) { return s.Search(search); }

// One pass of the skill loop: the loop itself would return only on stop.
void SkillStep(const Slot& s) { InvincibleSkillPass(s); }

// Keys 2, 1 and A, each followed by its pause; the last pause is the caller's.
void AttackKeys(const Slot& s) {
  s.Reseed();
  s.KeyPress(kKey2);
  s.Pause(500, 1000);
  s.KeyPress(kKey1);
  s.Pause(500, 1000);
  s.KeyPress(kKeyA);
}

// Reviving in place, the attack goes on until the slot is stopped.
void StrikeReviving(const Slot& s) {
  s.Pause(100, 300);
  ClickReviveButton(s);
  s.Pause(100, 300);
  s.KeyPress(kKeyA);
  s.Pause(100, 300);
  SkillStep(s);
  for (;;) {
    if (const FindResult general = FindGeneral(s, kFindGeneralToAttack)) {
      s.Pause(100, 300);
      s.DoubleClick(general.x, general.y);
      s.Pause(100, 300);
      for (;;) {
        AttackKeys(s);
        s.Pause(100, 300);
        if (s.StopRequested()) return;
        ClickReviveButton(s);
        s.Pause(100, 300);
        s.KeyPress(kKeyA);
        SkillStep(s);
        s.Pause(100, 300);
      }
    }
    if (s.StopRequested()) return;
    s.Pause(100, 300);
    ClickReviveButton(s);
    s.Pause(100, 300);
    s.KeyPress(kKeyA);
    s.Pause(100, 300);
    SkillStep(s);
    s.Pause(100, 300);
  }
}

// Attacks until the character has fallen.
void StrikeUntilFallen(const Slot& s) {
  if (InvincibleReady(s)) {
    s.Pause(100, 300);
    ClickReviveButton(s);
    s.Pause(100, 300);
  }
  s.KeyPress(kKeyA);
  s.Pause(100, 300);
  SkillStep(s);
  for (;;) {
    if (const FindResult general = FindGeneral(s, kFindGeneralToAttack)) {
      s.Pause(100, 300);
      s.DoubleClick(general.x, general.y);
      s.Pause(100, 300);
      for (;;) {
        AttackKeys(s);
        s.Pause(500, 1000);
        if (FindReviveButton(s)) break;  // fallen
        if (s.StopRequested()) return;
        s.Pause(100, 300);
      }
      s.StatusUnlessStopped("点大将");
      s.Pause(100, 300);
      if (FindReviveButton(s)) return;
      s.Pause(100, 300);
    }
    if (s.StopRequested()) return;
    s.Pause(100, 300);
  }
}

}  // namespace

void WalkToGeneral(const Slot& s) {
  s.Reseed();
  for (;;) {
    SkillStep(s);
    s.Pause(100, 300);
    OpenMap(s);
    s.Pause(100, 300);
    s.Click(737, 493);
    s.Pause(100, 300);
    CloseDialogs(s);
    s.Pause(100, 300);
    SkillStep(s);
    s.Pause(5000);
    if (const FindResult general = FindGeneral(s, kFindGeneralToWalk)) {
      s.Pause(100, 300);
      s.RightClick(general.x, general.y);
      s.StatusUnlessStopped("到大将");
      return;
    }
    if (s.StopRequested()) return;
    s.Pause(100, 300);
  }
}

void StrikeGeneral(const Slot& s) {
  s.Reseed();
  if (s.rt().form.选择框4.Checked()) {
    StrikeReviving(s);
  } else {
    StrikeUntilFallen(s);
  }
}

}  // namespace orvane
