#include "automation/game_steps.h"
#include "tasks/dispatch.h"
#include "tasks/territory/territory_steps.h"

namespace orvane {

using namespace territory;

bool InvincibleSkillPass(const Slot& s) {
  if (s.StopRequested()) return false;
  bool cast = false;
  if (s.Search(kFirstSkillReady)) {
    s.KeyPress(kKey7);
    s.Pause(800, 1400);
    s.StatusUnlessStopped("释放孤光残影");
    s.Pause(12000);
    cast = true;
  }
  if (InvincibleReady(s)) {
    s.Pause(800, 1400);
    s.KeyPress(kKey8);
    s.Pause(100, 300);
    s.StatusUnlessStopped("释放幻影迷踪");
    s.Pause(25000);
    cast = true;
  }
  s.KeyPress(kKey0);
  return cast;
}

void InvincibleSkillLoop(const Slot& s) {
  s.Reseed();
  for (;;) {
    const bool cast = InvincibleSkillPass(s);
    if (s.StopRequested()) return;
    // Neither skill ready: two searches and a key, then the poll floor.
    if (!cast) s.PollPause();
  }
}

void InvincibleBuffWatch(const Slot& s) {
  auto buff_on = [&] {
    return static_cast<bool>(s.Search(kInvincibleBuff));
  };
  s.Reseed();
  s.KeyPress(kKeyA);
  s.Pause(100, 300);
  if (!buff_on()) return;
  for (;;) {
    s.Reseed();
    s.KeyPress(kKeyA);
    s.Pause(100, 300);
    if (!buff_on()) return;
    s.KeyPress(kKey5);
    s.Pause(100, 300);
    if (s.StopRequested()) return;
    s.Pause(100, 300);
  }
}

void SkillThread(const Slot& s) { InvincibleSkillLoop(s); }
void ReviveThread(const Slot& s) { ReviveWatch(s); }

}  // namespace orvane
