// The card march: the character escorts the chariot through five card points (two in the royal
// city, one in the south suburb, two at the border). Between points it rides along by a click on
// the big map while the chariot icon shows; fallen off, it revives and flies with the dragonfly.
#include "automation/game_steps.h"
#include "tasks/group/group.h"
#include "tasks/travel/dragonfly_travel.h"

namespace orvane {

namespace {

struct CardPoint {
  int x, y;
  DragonflyMember flag;
};
constexpr CardPoint kCards[] = {
    {0, 0, DragonflyMember::Flag1},  // no card 0
    {939, 558, DragonflyMember::Flag1},
    {1154, 636, DragonflyMember::Flag2},
    {347, 249, DragonflyMember::Flag3},
    {429, 450, DragonflyMember::Flag4},
    {798, 324, DragonflyMember::Flag5},
};

// The chariot icon in the bottom bar: the character is on the chariot.
bool Riding(const Slot& s) { return s.Search(kSearchChariot).found; }

// The flight to a card after a fall. The cards differ only in whether a stop test comes first,
// which revive they use and on which side of the 3 s wait their short pause sits.
struct Flight {
  bool stop_test_first;  // else a short pause
  bool single_revive;    // one revive click instead of SafeRevive
  enum { kNone, kBefore, kAfter } short_pause;
};
constexpr Flight kFlights[] = {
    {},
    {false, false, Flight::kNone},
    {false, false, Flight::kNone},
    {true, true, Flight::kNone},
    {true, false, Flight::kBefore},
    {true, false, Flight::kAfter},
};

// False when a stop request ended the march.
bool FlyToCard(const Slot& s, int card) {
  const Flight& f = kFlights[card];
  if (f.stop_test_first) {
    if (s.StopRequested()) return false;
  } else {
    s.Pause(100, 300);
  }
  CloseDialogs(s);
  s.Pause(100, 300);
  if (f.single_revive) {
    ClickRevive(s);
  } else {
    SafeRevive(s);
  }
  if (f.short_pause == Flight::kBefore) s.Pause(100, 300);
  s.Pause(3000);
  if (f.short_pause == Flight::kAfter) s.Pause(100, 300);
  CloseDialogs(s);
  s.Pause(100, 300);
  DragonflyCoordinateTravel(s, kCards[card].flag);
  return true;
}

// Rides along: a click on the card's point of the big map.
void ClickMapPoint(const Slot& s, int card) {
  OpenMap(s);
  s.Pause(100, 300);
  s.Click(kCards[card].x, kCards[card].y);
  s.Pause(100, 300);
}

void Checkpoint(const Slot& s, int card) {
  CheckpointHandler(s, kCards[card].x, kCards[card].y, card);
}

}  // namespace

void CardMarch(const Slot& s) {
  s.Reseed();
  for (int i = 0; i < 3; ++i) {
    CloseDialogs(s);
    s.Pause(100, 300);
  }

  // Card 1.
  if (Riding(s)) {
    ClickMapPoint(s, 1);
    s.Status("走往1卡中");
    s.Pause(100, 300);
    CloseDialogs(s);
    s.Pause(2000);
  } else {
    FlyToCard(s, 1);
  }
  Checkpoint(s, 1);

  // Card 2.
  if (Riding(s)) {
    ClickMapPoint(s, 2);
    s.Status("走往二卡中");
    s.Pause(100, 300);
    CloseDialogs(s);
    s.Pause(20000);
  } else {
    FlyToCard(s, 2);
  }
  s.Pause(20000);
  Checkpoint(s, 2);
  s.Status("任务2卡执行完成。");
  s.Pause(100, 300);
  CloseDialogs(s);
  s.Pause(100, 300);
  CloseDialogs(s);
  s.Pause(100, 300);

  // Card 3.
  if (!Riding(s)) {
    if (!FlyToCard(s, 3)) return;
  } else {
    s.Pause(100, 300);
    s.Status("准备执行王进南。");
    WalkToSouthSuburb(s);
    s.Pause(100, 300);
    CloseDialogs(s);
    s.Pause(2000);
    s.Pause(100, 300);
    ClickMapPoint(s, 3);
  }
  s.Pause(20000);
  if (s.StopRequested()) return;
  Checkpoint(s, 3);
  s.Status("任务3卡执行完成。");
  s.Pause(3000);
  CloseDialogs(s);
  s.Pause(100, 300);

  // Card 4.
  if (!Riding(s)) {
    if (!FlyToCard(s, 4)) return;
  } else {
    s.Pause(100, 300);
    s.Status("准备执行南进边。");
    s.Pause(100, 300);
    WalkToBorder(s);
    s.Pause(100, 300);
    CloseDialogs(s);
    s.Pause(100, 300);
    ClickMapPoint(s, 4);
  }
  s.Pause(40000);
  if (s.StopRequested()) return;
  Checkpoint(s, 4);
  s.Status("任务4卡执行完成。");
  s.Pause(1000);
  s.Pause(100, 300);
  CloseDialogs(s);
  s.Pause(100, 300);

  // Card 5: flown to, its checkpoint runs right after the flight and once more below.
  if (!Riding(s)) {
    if (!FlyToCard(s, 5)) return;
    Checkpoint(s, 5);
  } else {
    s.Pause(100, 300);
    ClickMapPoint(s, 5);
    CloseDialogs(s);
    s.Pause(3000);
    ClickMapPoint(s, 5);
    CloseDialogs(s);
    s.Pause(20000);
    CloseDialogs(s);
  }
  s.Status("蜻蜓飞总镖头");
  if (s.StopRequested()) return;
  s.Pause(100, 300);
  Checkpoint(s, 5);
}

void SafeRevive(const Slot& s) {
  auto search = [&] {
    return s.Search(kSearchSafeRevive);
  };
  if (!search()) return;
  for (;;) {
    s.Reseed();
    const FindResult hit = search();
    if (!hit) return;
    {
      auto input = s.HoldInput();
      s.Pause(100, 300);
      s.MoveTo(hit.x, hit.y);
      s.Pause(100, 300);
      s.LeftClick();
    }
    s.Pause(100, 300);
    if (s.StopRequested()) return;  // a button that never goes must not hold the worker
  }
}

void WalkToSouthSuburb(const Slot& s) {
  for (;;) {
    s.Reseed();
    s.Pause(100, 300);
    OpenMap(s);
    s.Pause(100, 300);
    s.Click(1195, 677);
    s.Pause(100, 300);
    OpenMap(s);
    s.Pause(100, 300);
    s.Pause(5000);
    const bool there = s.TextSearch(kSearchSouthSuburb).found;
    s.Pause(100, 300);
    if (there || s.StopRequested()) return;
  }
}

void WalkToBorder(const Slot& s) {
  if (s.StopRequested()) return;
  for (;;) {
    s.Reseed();
    s.Pause(100, 300);
    OpenMap(s);
    s.Pause(100, 300);
    s.Click(1222, 258);
    s.Pause(100, 300);
    OpenMap(s);
    s.Pause(100, 300);
    s.Pause(10000);
    if (s.TextSearch(kSearchBorder)) return;
    s.Pause(100, 300);
    if (s.StopRequested()) return;
  }
}

}  // namespace orvane
