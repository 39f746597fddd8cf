#include "tasks/dispatch.h"
#include "tasks/exchange/exchange.h"

namespace orvane {

bool FourthTierExchangeRoutine(const Slot& s) {
  s.Reseed();
  s.Pause(100, 200);
  if (!OpenSealExchange(s)) return false;
  s.Pause(100, 200);
  FindResult title;
  for (;;) {
    s.Pause(100, 200);
    title = s.Search(kSearchFourthTierTitle);
    if (title) break;
    if (s.StopRequested()) return false;
  }
  ClickSealTitle(s, title);
  return true;
}

namespace {

// The closing status only once the title was clicked: a stopped worker has exchanged nothing.
void FourthTierItem(const Slot& s) {
  if (FourthTierExchangeRoutine(s)) s.Status(kAllAtLimitText);
}

const RoutineEntry kFourthTierRoutines[] = {
    {"兑换风火蒲团*100券", FourthTierItem, nullptr},
};

}  // namespace

void FourthTierDispatcher(Runtime& rt, int slot) {
  Dispatch(rt, slot, rt.form.组合框11, kFourthTierRoutines);
}

}  // namespace orvane
