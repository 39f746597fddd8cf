#include "automation/game_steps.h"
#include "tasks/territory/territory.h"

namespace orvane {

namespace {

FindResult FindCarpet(const Slot& s) { return s.Search(kFindCarpet); }
FindResult FindTeleporter(const Slot& s) {
  return s.Search(kFindTeleporter);
}
// The map name at the top right: the character is in the chamber.
bool InChamber(const Slot& s) {
  return static_cast<bool>(s.Search(kInChamber));
}

// One step across the palace carpet towards the teleporter.
void StepOnCarpet(const Slot& s) {
  const FindResult carpet = FindCarpet(s);
  if (!carpet) return;
  s.Pause(100, 300);
  if (carpet.Is(0)) {
    s.Click(carpet.x + 420, carpet.y + 44);
    s.Pause(100, 300);
  }
  if (carpet.Is(1)) s.Click(carpet.x + 523, carpet.y + 181);
  s.Pause(100, 300);
}

}  // namespace

void EnterSecretChamber(const Slot& s) {
  enum class Step { CarpetCheck, CarpetWalk, MapWalk, TeleporterWait, Teleport, NoTeleporter };
  s.Reseed();
  Step step = Step::CarpetCheck;
  for (;;) {
    switch (step) {
      case Step::CarpetCheck:
        step = FindCarpet(s) ? Step::CarpetWalk : Step::MapWalk;
        break;

      case Step::CarpetWalk:
        for (;;) {
          if (s.StopRequested()) {
            step = Step::Teleport;
            break;
          }
          StepOnCarpet(s);
          if (FindTeleporter(s)) {
            step = Step::Teleport;
            break;
          }
          if (s.StopRequested()) return;
          s.Pause(100, 300);
        }
        break;

      case Step::MapWalk:
        OpenMap(s);
        if (s.StopRequested()) {
          step = Step::Teleport;
          break;
        }
        s.Pause(100, 300);
        s.Click(597, 371);
        s.Pause(100, 300);
        CloseDialogs(s);
        if (!FindCarpet(s)) {
          step = Step::TeleporterWait;
          break;
        }
        for (;;) {
          StepOnCarpet(s);
          if (FindTeleporter(s)) break;
          if (s.StopRequested()) return;
          if (InChamber(s)) break;
          s.Pause(100, 300);
        }
        step = Step::Teleport;
        break;

      case Step::TeleporterWait:
        if (FindTeleporter(s)) {
          step = Step::Teleport;
          break;
        }
        if (s.StopRequested()) return;
        s.Pause(100, 300);
        step = Step::MapWalk;
        break;

      case Step::Teleport:
        if (!FindTeleporter(s)) {
          step = Step::NoTeleporter;
          break;
        }
        for (;;) {
          const FindResult portrait = FindTeleporter(s);
          if (!portrait) {
            if (s.StopRequested()) return;
            s.Status("进密室");
            return;
          }
          s.Pause(100, 300);
          s.Click(portrait.x + 60, portrait.y + 160);
          s.Pause(100, 300);
          if (s.StopRequested()) return;
          s.Pause(100, 300);
        }

      case Step::NoTeleporter:
        if (s.StopRequested()) return;
        // Already inside: without a carpet in the chamber the walk would start over for ever.
        if (InChamber(s)) {
          s.Status("进密室");
          return;
        }
        s.Pause(100, 300);
        step = Step::CarpetCheck;
        break;
    }
  }
}

}  // namespace orvane
