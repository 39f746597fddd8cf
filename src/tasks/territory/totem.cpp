#include "tasks/dispatch.h"
#include "tasks/territory/territory_steps.h"

namespace orvane {

using namespace territory;

namespace {

constexpr const char* kOccupying = "占领中";

FindResult Find(const Slot& s, const SearchSpec& search) { return s.Search(search); }

// Clicks the totem prompt and attacks while the buff lasts.
void ClickTotem(const Slot& s, const FindResult& at, int dx, int dy) {
  s.Click(at.x + dx, at.y + dy);
  s.StatusUnlessStopped(kOccupying);
  s.Pause(100, 300);
  InvincibleBuffWatch(s);
}

// Key F, then a double click on the name label when it shows; true when the totem window opened.
bool OpenTotemWindow(const Slot& s) {
  s.KeyPress(kKeyF);
  s.Pause(100, 300);
  if (const FindResult label = Find(s, kFindNameLabel)) {
    s.Pause(100, 300);
    s.DoubleClick(label.x, label.y + 26);
  }
  s.Pause(100, 300);
  return static_cast<bool>(Find(s, kFindTotemWindow));
}

// Always tries to occupy; clicks every revive button it sees.
void OccupyReviving(const Slot& s) {
  enum class Step { Prompt, Window, OccupationLoop, LoopLeft, NoWindow, Bar };
  const FindResult revive = FindReviveButton(s);
  if (s.StopRequested()) return;
  if (revive) {
    s.Pause(100, 300);
    s.Click(revive.x, revive.y);
  }
  s.Pause(100, 300);
  Step step = Step::Prompt;
  for (;;) {
    switch (step) {
      case Step::Prompt:
        if (s.StopRequested()) return;
        s.Pause(100, 300);
        if (const FindResult prompt = Find(s, kFindTotemPrompt)) {
          s.Pause(100, 300);
          ClickTotem(s, prompt, 0, 37);
          step = Step::Bar;
        } else {
          step = Step::Window;
        }
        break;
      case Step::Window:
        if (s.StopRequested()) {
          step = Step::Bar;
          break;
        }
        s.Pause(100, 300);
        step = OpenTotemWindow(s) ? Step::OccupationLoop : Step::NoWindow;
        break;
      case Step::OccupationLoop:
        for (;;) {
          if (s.StopRequested()) break;
          s.Pause(100, 300);
          const FindResult label = Find(s, kFindNameLabel);
          if (!label) break;
          s.Pause(100, 300);
          ClickTotem(s, label, 255, -57);
          if (s.StopRequested()) return;
          s.Pause(50);
        }
        step = Step::LoopLeft;
        break;
      case Step::LoopLeft:
        s.Pause(100, 300);
        ClickReviveButton(s);
        s.Pause(100, 300);
        step = Step::Bar;
        break;
      case Step::NoWindow:
        if (s.StopRequested()) return;
        s.Pause(100, 300);
        ClickReviveButton(s);
        s.Pause(100, 300);
        step = Step::Window;
        break;
      case Step::Bar:
        s.Pause(100, 300);
        if (Find(s, kFindOccupationBar)) return;
        if (s.StopRequested()) return;
        s.Pause(100, 300);
        ClickReviveButton(s);
        s.Pause(100, 300);
        step = Step::Prompt;
        break;
    }
  }
}

// Only with invincibility ready; ends when the character has fallen.
void OccupyWhileInvincible(const Slot& s) {
  enum class Step { Prompt, Window, OccupationLoop, LoopLeft, NoWindow, Bar };
  if (!InvincibleReady(s)) return;
  s.Pause(100, 300);
  ClickReviveButton(s);
  s.Pause(100, 300);
  Step step = Step::Prompt;
  for (;;) {
    switch (step) {
      case Step::Prompt:
        if (s.StopRequested()) return;
        s.Reseed();
        s.Pause(500, 1500);
        s.Pause(100, 300);
        if (const FindResult prompt = Find(s, kFindTotemPrompt)) {
          s.Pause(100, 300);
          ClickTotem(s, prompt, 0, 37);
          step = Step::Bar;
        } else {
          step = Step::Window;
        }
        break;
      case Step::Window:
        step = OpenTotemWindow(s) ? Step::OccupationLoop : Step::NoWindow;
        break;
      case Step::OccupationLoop:
        for (;;) {
          const FindResult label = Find(s, kFindNameLabel);
          if (!label) break;
          s.Pause(100, 300);
          ClickTotem(s, label, 255, -57);
          if (s.StopRequested()) return;
          s.Pause(100, 300);
        }
        step = Step::LoopLeft;
        break;
      case Step::LoopLeft:
        s.Pause(100, 300);
        if (!FindReviveButton(s)) s.Pause(100, 300);
        step = Step::Bar;
        break;
      case Step::NoWindow:
        if (s.StopRequested()) return;
        s.Pause(100, 300);
        if (FindReviveButton(s)) {
          step = Step::Bar;
          break;
        }
        s.Pause(100, 300);
        step = Step::Window;
        break;
      case Step::Bar:
        s.Pause(100, 300);
        if (Find(s, kFindOccupationBar)) return;
        if (s.StopRequested()) return;
        s.Pause(100, 300);
        if (FindReviveButton(s)) return;  // fallen
        s.Pause(100, 300);
        step = Step::Prompt;
        break;
    }
  }
}

}  // namespace

void OccupyTotem(const Slot& s, bool& companions_started) {
  if (!companions_started) {
    StartCompanion(s, ReviveThread);
    s.Status("开始永久启动无敌线程");
    StartCompanion(s, SkillThread);
    companions_started = true;
  }
  s.Reseed();
  if (s.rt().form.选择框4.Checked()) {
    OccupyReviving(s);
  } else {
    OccupyWhileInvincible(s);
  }
}

}  // namespace orvane
