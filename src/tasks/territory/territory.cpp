#include "tasks/territory/territory.h"

#include "automation/game_steps.h"
#include "tasks/dispatch.h"
#include "tasks/travel/dragonfly_travel.h"

namespace orvane {

namespace {

struct TotemSpot {
  int first_lo, first_hi;  // pause after opening the map
  int x, y;                // the map click
  bool second;             // a pause of the first pause's length after the click
  int final_ms;            // after closing the map
};

// Row s − 1 for slot s; the last row for slot 17 and above.
constexpr TotemSpot kTotemSpots[] = {
    {100, 300, 402, 362, false, 3000}, {100, 300, 404, 285, true, 3000},
    {100, 100, 555, 264, false, 3000}, {100, 100, 556, 379, false, 3000},
    {1000, 1000, 402, 362, true, 3000}, {1000, 1000, 404, 285, true, 3000},
    {1000, 1000, 555, 264, true, 3000}, {100, 100, 556, 379, false, 3000},
    {100, 100, 536, 355, false, 3000}, {100, 100, 466, 386, false, 3000},
    {100, 100, 556, 379, false, 3000}, {100, 100, 420, 314, false, 5000},
    {100, 100, 436, 334, false, 5000}, {100, 100, 491, 374, false, 5000},
    {100, 100, 556, 379, false, 5000}, {100, 100, 437, 369, false, 5000},
    {100, 100, 476, 330, false, 5000},
};
constexpr int kTotemSpotRows = static_cast<int>(std::size(kTotemSpots));

void PauseRange(const Slot& s, int lo, int hi) {
  if (lo == hi) {
    s.Pause(lo);
  } else {
    s.Pause(lo, hi);
  }
}

// Carpet (index 0 or 1) or the chamber itself (index 2).
FindResult PositionCheck(const Slot& s) {
  return s.Search(kPositionCheck);
}

void FlyToSecretChamber(const Slot& s) {
  DragonflyCoordinateTravel(s, DragonflyMember::FlyToSecretChamber);
}

void ToTotemStage(const Slot& s) {
  const FindResult at = PositionCheck(s);
  if (!at) {
    FlyToSecretChamber(s);
    s.Pause(100, 300);
    EnterSecretChamber(s);
    s.Pause(100, 300);
    WalkToTotem(s);
    return;
  }
  s.Pause(100, 300);
  s.Pause(100, 300);
  s.Click(at.x, at.y);
  s.Pause(100, 300);
  if (at.Is(2)) WalkToTotem(s);
  s.Pause(100, 300);
  if (at.Is(0)) {
    EnterSecretChamber(s);
    WalkToTotem(s);
  }
  s.Pause(100, 300);
  if (at.Is(1)) {
    EnterSecretChamber(s);
    WalkToTotem(s);
  }
}

void ToGeneralStage(const Slot& s) {
  const FindResult at = PositionCheck(s);
  if (!at) {
    s.Pause(100, 300);
    FlyToSecretChamber(s);
    s.Pause(100, 300);
    EnterSecretChamber(s);
    s.Pause(100, 300);
    WalkToGeneral(s);
  } else {
    if (!at.Is(2)) {
      s.Pause(100, 300);
      s.Click(at.x, at.y);
    }
    s.Pause(100, 300);
    if (at.Is(2)) WalkToGeneral(s);
    s.Pause(100, 300);
    if (at.Is(0)) {
      EnterSecretChamber(s);
      WalkToGeneral(s);
    }
    s.Pause(100, 300);
    if (at.Is(1)) {
      EnterSecretChamber(s);
      WalkToGeneral(s);
    }
    s.Pause(100, 300);
  }
  for (;;) {
    s.Pause(100, 300);
    if (s.StopRequested()) return;
    StrikeGeneral(s);
  }
}

void OccupyStage(const Slot& s) {
  bool companions_started = false;
  for (;;) {
    if (s.StopRequested()) return;
    OccupyTotem(s, companions_started);
    s.Pause(100, 300);
  }
}

// No stage chosen: the worker ends without game input.
void NoStage(const Slot& s) { s.Pause(100, 300); }

const RoutineEntry kTerritoryStages[] = {
    {"到图腾", ToTotemStage, nullptr},
    {"到大将", ToGeneralStage, nullptr},
    {"占领", OccupyStage, nullptr},
    {"出密室", LeaveSecretChamber, nullptr},
    {"", NoStage, nullptr},
};

}  // namespace

void WalkToTotem(const Slot& s) {
  s.Reseed();
  s.Pause(100, 300);
  const TotemSpot& spot = kTotemSpots[std::min(s.number(), kTotemSpotRows) - 1];
  OpenMap(s);
  PauseRange(s, spot.first_lo, spot.first_hi);
  s.Click(spot.x, spot.y);
  if (spot.second) PauseRange(s, spot.first_lo, spot.first_hi);
  CloseDialogs(s);
  s.Pause(spot.final_ms);
  if (s.number() >= kTotemSpotRows) s.StatusUnlessStopped("到图腾");
}

void LeaveSecretChamber(const Slot& s) {
  s.Reseed();
  OpenMap(s);
  s.Pause(100, 300);
  s.Click(152, 306);
  s.Pause(100, 300);
  CloseDialogs(s);
  s.Pause(10000);
  s.StatusUnlessStopped("出密室中...");
}

void TerritoryDispatcher(Runtime& rt, int slot) {
  Slot(rt, slot).Reseed();
  Dispatch(rt, slot, rt.form.组合框3, kTerritoryStages);
}

std::span<const CatalogList> TerritoryLists() {
  static const CatalogList lists[] = {
      {"territory", "kPositionCheckList", kPositionCheckList, false},
      {"territory", "kCarpetList", kCarpetList, false},
      {"territory", "kChamberName", kChamberName, false},
      {"territory", "kTeleporterPortrait", kTeleporterPortrait, false},
      {"territory", "kFirstSkillList", kFirstSkillList, false},
      {"territory", "kSecondSkillList", kSecondSkillList, false},
      {"territory", "kInvincibleBuffList", kInvincibleBuffList, false},
      {"territory", "kInPlaceReviveList", kInPlaceReviveList, false},
      {"territory", "kTotemPrompt", kTotemPrompt, false},
      {"territory", "kGuildNameLabel", kGuildNameLabel, false},
      {"territory", "kTotemWindow", kTotemWindow, false},
      {"territory", "kOccupationBar", kOccupationBar, false},
      {"territory", "kGeneralWalkList", kGeneralWalkList, false},
      {"territory", "kGeneralAttackList", kGeneralAttackList, false},
  };
  return lists;
}

std::span<const SearchSpec> TerritorySearches() {
  static constexpr SearchSpec searches[] = {
      kPositionCheck,   kFindCarpet,       kFindTeleporter,    kInChamber,         kFirstSkillReady,
      kSecondSkillReady, kInvincibleBuff,  kReviveButton,      kFindTotemPrompt,   kFindNameLabel,
      kFindTotemWindow, kFindOccupationBar, kFindGeneralToWalk, kFindGeneralToAttack,
  };
  return searches;
}

}  // namespace orvane
