// Stages 6 to 10 of the level-30 routine: consumables, the fashion outfit, the "子画" item, the
// dragonflies bought in the shop and one of them put into the bottom bar. Every search is in the bag.
#include "tasks/questline/quest_lists.h"
#include "tasks/questline/quest_script.h"
#include "tasks/questline/questline.h"

namespace orvane::quest {

namespace {

// Where the dragonfly is dropped in the bar at the bottom of the game window.
constexpr int kBarSlotX = 170, kBarSlotY = 722;

}  // namespace

void Consumables(const Slot& s) {
  for (int pass = 0; pass < 2; ++pass) {
    Play(s, {Bag});
    if (const FindResult ingot = s.Search(kSearchGoldIngot)) Play(s, {Use("已经吃完元宝", 1000)}, ingot);
    if (const FindResult power = s.Search(kSearchDragonPower)) Play(s, {Use("已经装备龙之魔力", 1000)}, power);
    Play(s, {R(100, 200), Close, R(100, 200)});
  }
  Play(s, {Tracker2, Close, P(2000), Say("准备进行穿时装程序"), R(200, 800), Close, R(200, 800), Close,
           R(200, 800)});
}

bool FashionOutfit(const Slot& s) {
  for (int pass = 1;; ++pass) {
    if (s.StopRequested()) return false;
    Play(s, {Bag});
    if (const FindResult male = s.Search(kSearchOutfitMale)) {
      Play(s, {R(100, 200), Move, R(500, 800), R(500, 800), RClick, Say("已经打开男时装"), P(1800), Confirm,
               R(100, 200)},
           male);
      if (const FindResult piece = s.Search(kSearchOutfitMaleWear)) {
        Play(s, {R(100, 200), Move, R(500, 800), R(500, 800), RClick, Say("已经穿上男时装"), P(800),
                 Confirm, R(100, 200)},
             piece);
        break;
      }
    } else if (const FindResult female = s.Search(kSearchOutfitFemale)) {
      if (s.StopRequested()) return false;
      Play(s, {Use("已经打开女装", 1000)}, female);
      if (const FindResult piece = s.Search(kSearchOutfitFemaleWear)) {
        if (s.StopRequested()) return false;
        Play(s, {Use("已经穿上女时装", 1000)}, piece);
        break;
      }
    }
    Play(s, {R(100, 200), Close, R(100, 200)});
    if (pass == 3) break;
  }
  Play(s, {R(200, 800), Close, R(200, 800), P(3000)});
  return true;
}

void PaintingItem(const Slot& s) {
  Play(s, {Bag});
  if (const FindResult painting = s.Search(kSearchPaintingItem)) {
    Play(s, {R(100, 200), Move, R(500, 800), R(500, 800), RClick, Say("已经穿好子画"), P(1800), Confirm,
             R(100, 200)},
         painting);
  }
  Play(s, {R(200, 800), Close, R(200, 800), P(3000)});
}

void BuyDragonflies(const Slot& s) {
  Play(s, {Bag});
  if (const FindResult shop = s.Search(kSearchShopItem)) {
    Play(s, {Say("进入商店"), R(100, 200), Move, R(500, 800), R(500, 800), Click, P(1000)}, shop);
    if (const FindResult entry = s.Search(kSearchShopDragonfly)) {
      // The quantity 222, typed into the shop's quantity field, and Enter buys.
      Play(s, {R(100, 200), Move, R(500, 800), R(500, 800), Click, P(1000), Key(kKeyDigit2), R(300, 700),
               Key(kKeyDigit2), R(300, 700), Key(kKeyDigit2), R(100, 200), Key(kKeyEnter), R(100, 200),
               Close, R(100, 200), Close, R(200, 800), Say("已换222个蜻蜓"), R(100, 200)},
           entry);
    }
  }
  Play(s, {R(100, 200), Close, R(100, 200)});
  Play(s, {Tracker2, P(3000), R(200, 800)});
}

bool DragonflyIntoBar(const Slot& s) {
  FindResult dragonfly;
  for (;;) {
    // Also ends on stop, and a pass that finds nothing waits the poll floor.
    if (s.StopRequested()) return false;
    Play(s, {R(100, 200), Key(kKeyBag), R(200, 800)});
    dragonfly = s.Search(kSearchBagDragonfly);
    if (dragonfly) break;
    s.PollPause();
  }
  // Picked up with one click, dropped into the bar with a second; the slot's input is held from the
  // first move to the drop, so the accept thread cannot click while the dragonfly hangs on the mouse.
  Play(s, {R(100, 200), SayXY("b蜻蜓X=", "b蜻蜓Y="), P(2000), Move, R(100, 200), LClick, P(1000),
           MoveTo(kBarSlotX, kBarSlotY), R(100, 200), MoveTo(kBarSlotX, kBarSlotY), R(100, 200), LClick,
           R(100, 200), R(100, 200)},
       dragonfly);
  return true;
}

}  // namespace orvane::quest
