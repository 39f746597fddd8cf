/*
 * Drives the game's shared dialogs by polling: a step searches the window for a template, acts on
 * the hit, pauses and searches again until the screen shows what it wants. The screen is the only
 * record of progress, so a step can be started from whatever state the game is in. Loops test
 * StopRequested so that a stop ends them between actions. The last three functions hand the same
 * searches and lists to the catalog.
 */
#include "automation/game_steps.h"

namespace orvane {

void ConfirmDialogs(const Slot& s) {
  for (;;) {
    s.Reseed();
    const FindResult hit = s.Search(kSearchConfirm);
    if (!hit) return;
    // Lives until the end of this round, so it spans the move and the click, and is given up
    // before the next search.
    auto input = s.HoldInput();
    s.Pause(100, 300);
    s.MoveTo(hit.x, hit.y);
    s.Pause(100, 300);
    s.LeftClick();
    s.Pause(100, 300);
    if (s.StopRequested()) return;
  }
}

void OpenMap(const Slot& s) {
  for (;;) {
    s.Reseed();
    if (s.Search(kSearchMapIndicator)) return;
    s.KeyPress(kKeyM);
    s.Pause(100, 300);
    s.Pause(100, 300);
    if (s.Search(kSearchClose)) return;
    s.Pause(100, 300);
    if (s.StopRequested()) return;
    s.Pause(100, 300);
  }
}

void CloseDialogs(const Slot& s, CloseWith with) {
  s.Reseed();
  for (;;) {
    const FindResult hit = s.Search(kSearchCloseListWithMap);
    if (!hit) return;
    if (with == CloseWith::EscThenClick) s.KeyPress(kEsc);
    s.Pause(100, 300);
    // The position was found before any Esc press, so the click goes there even if Esc has already
    // closed the dialog.
    s.Click(hit.x + 2, hit.y);
    s.Park();
    s.Pause(100, 300);
    if (s.StopRequested()) return;
  }
}

void OpenDragonflyTravel(const Slot& s) {
  s.Reseed();
  for (;;) {
    // Tested before the item in each round, so the item is not right-clicked again once the panel
    // is open.
    if (s.Search(kSearchDragonflyPanel)) {
      s.MoveTo(204, 199);
      return;
    }
    const FindResult item = s.Search(kSearchDragonflyItem);
    if (!item) {
      s.Status(kNoDragonflyText);
      if (s.StopRequested()) return;
      s.PollPause();
      continue;
    }
    s.RightClick(item.x, item.y);
    s.Pause(100, 300);
    if (s.StopRequested()) return;
  }
}

void ConfirmDragonflyTravel(const Slot& s) {
  while (s.Search(kSearchDragonflyConfirm)) {
    // The travel templates only decide whether to go on; the buttons actually clicked are those
    // ConfirmDialogs finds with its own list.
    ConfirmDialogs(s);
    s.Pause(50);
    s.Pause(200);
    if (s.StopRequested()) return;
  }
}

void ClickRevive(const Slot& s) {
  s.Reseed();
  const FindResult hit = s.Search(kSearchRevive);
  if (!hit) return;
  auto input = s.HoldInput();
  s.MoveTo(hit.x, hit.y);
  s.Pause(100, 300);
  s.LeftClick();
  s.Pause(100, 300);
}

void ReviveWatch(const Slot& s) {
  for (;;) {
    if (s.StopRequested()) return;
    ClickRevive(s);
    s.Pause(100, 500);
    s.Pause(100, 500);
    if (s.StopRequested()) return;
    ClickRevive(s);
  }
}

void OpenDailyActivities(const Slot& s) {
  s.Pause(100, 300);
  s.Reseed();
  FindResult hit;
  for (;;) {
    s.Pause(100, 200);
    hit = s.Search(kSearchDailyIcon);
    if (hit) break;
    if (s.StopRequested()) return;
  }
  s.Pause(100, 200);
  // The hit is moved into the icon: a match at (640, 20) is clicked at (650, 22).
  s.MoveTo(hit.x + 10, hit.y + 2);
  s.Status("打出日常x" + hit.x_text);
  s.Pause(500);
  s.Status("打出日常y" + hit.y_text);
  s.Click(hit.x + 10, hit.y + 2);
}

void SettleStep(const Slot& s) {
  for (int i = 0; i < 6; ++i) {
    s.KeyPress(kEsc);
    s.Pause(100, 300);
  }
  for (int presses = 0;; ++presses) {
    // Searched before the bound is tested, so the 100th press of this loop still gets its check.
    // With the six above, that makes at most 106 presses.
    if (!s.TextSearch(kSearchCharacterSelect)) return;
    if (s.StopRequested()) return;
    if (presses == kSettleEscBound) {
      s.Status(kSettleFailedText);
      return;
    }
    s.KeyPress(kEsc);
    s.Pause(100, 300);
  }
}

std::span<const CatalogList> CommonLists() {
  // Static storage, because the returned span only points at the array; the same holds for the two
  // functions below. A list or search added to the header reaches the catalog only if it is
  // entered here as well.
  static const CatalogList lists[] = {
      {"common", "kConfirmList", kConfirmList, false},
      {"common", "kCloseListWithMap", kCloseListWithMap, false},
      {"common", "kReviveList", kReviveList, false},
      {"common", "kDragonflyItemList", kDragonflyItemList, false},
      {"common", "kDragonflyConfirmList", kDragonflyConfirmList, false},
      {"common", "kDailyIconList", kDailyIconList, false},
      {"common", "kMapIndicator", kMapIndicator, false},
      {"common", "kDragonflyPanel", kDragonflyPanel, false},
      {"common", "kCharacterSelectWord", kCharacterSelectWord, true},
  };
  return lists;
}

std::span<const SearchSpec> CommonSearches() {
  static constexpr SearchSpec searches[] = {
      kSearchConfirm, kSearchMapIndicator, kSearchClose, kSearchCloseListWithMap, kSearchDragonflyPanel,
      kSearchDragonflyItem, kSearchDragonflyConfirm, kSearchRevive, kSearchDailyIcon,
  };
  return searches;
}

std::span<const TextSearchSpec> CommonTextSearches() {
  static constexpr TextSearchSpec searches[] = {kSearchCharacterSelect};
  return searches;
}

}  // namespace orvane
