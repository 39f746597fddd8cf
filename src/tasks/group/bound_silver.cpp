/*
 * Runs the exchange as a straight sequence around one retry loop, which clicks the character and
 * then looks for the exchange entry. Finding the entry is the only way on to the typing and
 * confirming. A stop request seen inside the loop returns at once, while after it the remaining
 * steps are still called.
 */
#include "tasks/group/bound_silver.h"

#include "automation/game_steps.h"
#include "tasks/group/group.h"
#include "tasks/travel/dragonfly_travel.h"

namespace orvane {

namespace {

// The hold lasts until return, so move, settling wait and click share it.
void ClickFound(const Slot& s, const FindResult& hit, int64_t settle_ms) {
  auto input = s.HoldInput();
  s.MoveTo(hit.x, hit.y);
  s.Pause(settle_ms);
  s.LeftClick();
}

}  // namespace

void BoundSilverExchange(const Slot& s) {
  // A stop during the flight goes on to its confirm step and is tested again below.
  DragonflyCoordinateTravel(s, DragonflyMember::ExchangeTravel);
  s.Pause(500);
  CloseDialogs(s);
  s.Pause(500);

  for (;;) {
    const FindResult npc = s.Search(kSearchWelfareNpc);
    s.Status("寻找福利姐姐中");
    if (npc) {
      s.Pause(100, 300);
      s.Status("找到福利姐姐");
      ClickFound(s, npc, 1000);
    }
    if (s.StopRequested()) return;
    s.Pause(1000);
    // Searched even when this pass found no character, so a dialog opened by an earlier pass still
    // counts.
    const FindResult entry = s.Search(kSearchWageExchangeEntry);
    if (entry) {
      s.Pause(100, 300);
      ClickFound(s, entry, 1000);
      break;
    }
    if (s.StopRequested()) return;
    s.Pause(100, 300);
  }

  s.StatusUnlessStopped("换绑银中500");
  s.Pause(100, 300);
  s.KeyPress(kVk5);
  s.Pause(300, 700);
  s.KeyPress(kVk0);
  s.Pause(300, 700);
  s.KeyPress(kVk0);
  s.Pause(300, 700);

  // Its own confirm search, looser than the common confirm step.
  s.Reseed();
  // Without a match the click is skipped and the closing steps still run.
  if (const FindResult ok = s.Search(kSearchExchangeConfirm)) {
    auto input = s.HoldInput();
    s.Pause(100, 300);
    s.MoveTo(ok.x, ok.y);
    s.Pause(100, 300);
    s.LeftClick();
  }
  for (int i = 0; i < 3; ++i) {
    s.KeyPress(kEsc);
    s.Pause(300, 700);
  }
  CloseDialogs(s);
  s.Pause(100, 300);
  if (s.StopRequested()) {
    CloseDialogs(s);
    s.Pause(300, 700);
  }
  CloseDialogs(s);
  s.Pause(300, 700);
  CloseDialogs(s);
}

}  // namespace orvane
