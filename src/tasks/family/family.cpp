// The family routines of 组合框12: the national-cart attack and the prosperity escort.
#include "tasks/family/family.h"

#include <iterator>
#include <vector>

#include "automation/game_steps.h"
#include "tasks/dispatch.h"
#include "tasks/keys/keys.h"

namespace orvane {

// The companion starts before the first search, so it is launched even when no cart is on screen.
// Each pass then makes one attack, and the loop ends on a search that finds nothing or on a stop
// request.
void NationalCartRoutine(const Slot& s) {
  s.Reseed();
  StartCompanion(s, ReviveWatch);
  while (!s.StopRequested()) {
    s.Pause(100, 200);
    // Searched afresh on every pass, so a position serves for one attack only and is never carried
    // over to the next.
    const FindResult cart =
        s.Search(kSearchNationalCart);
    if (!cart) {
      s.Status(kNoNationalCartText);
      return;
    }
    // A pass, once begun, runs to its keys: a stop is seen at the next check.
    s.Pause(100, 200);
    s.MoveTo(cart.x, cart.y);
    s.Status("打出国家车x" + cart.x_text);
    // Two 500 ms pauses separate the move from the click. With the three after it and the two
    // short ones, a pass asks for 2700 to 2900 ms of waiting.
    s.Pause(500);
    s.Status("打出国家车y" + cart.y_text);
    s.Pause(500);
    s.Click(cart.x, cart.y);
    s.Pause(500);
    s.KeyPress(kKey2);
    s.Pause(500);
    s.KeyPress(kKeyA);
    s.Pause(500);
  }
}

namespace {

// Holds choices of 组合框12 only; the header puts the strike and chest routines under 组合框9.
const RoutineEntry kFamilyRoutines[] = {
    {"发家致富功能", NationalCartRoutine, nullptr},
    // "海妖AI打" has no routine: its worker ends at once, with no input and no status.
    {"拉繁荣度", ProsperityEscortRoutine, nullptr},
};

}  // namespace

void FamilyDispatcher(Runtime& rt, int slot) { Dispatch(rt, slot, rt.form.组合框12, kFamilyRoutines); }

std::span<const CatalogList> FamilyLists() {
  // Static, because the returned span only points at the array. The last field is true for the
  // three lists used by text searches and false for the picture lists.
  static const CatalogList lists[] = {
      {"family", "kNationalCartList", kNationalCartList, false},
      {"family", "kEscortMasterList", kEscortMasterList, false},
      {"family", "kFamilyEscortButton", kFamilyEscortButton, false},
      {"family", "kAutoEscortButton", kAutoEscortButton, false},
      {"family", "kInvincibleCartWord", kInvincibleCartWord, true},
      {"family", "kLeaveWord", kLeaveWord, true},
      {"family", "kAcceptRewardWord", kAcceptRewardWord, true},
      {"family", "kMinisterList", kMinisterList, false},
      {"family", "kFamilyCartList", kFamilyCartList, false},
      {"family", "kSurpriseChestList", kSurpriseChestList, false},
      {"family", "kLotteryButton", kLotteryButton, false},
      {"family", "kAdventureEntryList", kAdventureEntryList, false},
      {"family", "kAdventureClaimButton", kAdventureClaimButton, false},
      {"family", "kAdventureChestOpenButton", kAdventureChestOpenButton, false},
      {"family", "kDailyTaskTabList", kDailyTaskTabList, false},
      {"family", "kActivityChestList", kActivityChestList, false},
      {"family", "kActivityClaimList", kActivityClaimList, false},
  };
  return lists;
}

std::span<const SearchSpec> FamilySearches() {
  static constexpr SearchSpec named[] = {
      kSearchNationalCart, kSearchSurpriseChest, kSearchLotteryButton, kSearchEscortMaster,
      kSearchFamilyEscortButton, kSearchAutoEscortButton, kSearchMinister, kSearchFamilyCart,
  };
  // Built once, on the first call, since ChestSearches() is not constexpr. The span refers to the
  // vector's storage, so nothing may be added later.
  static const std::vector<SearchSpec> searches = [] {
    std::vector<SearchSpec> all(std::begin(named), std::end(named));
    // The eight named searches keep indexes 0 to 7, and the chest searches follow from 8.
    for (const SearchSpec& chest : ChestSearches()) all.push_back(chest);
    return all;
  }();
  return searches;
}

std::span<const TextSearchSpec> FamilyTextSearches() {
  static constexpr TextSearchSpec searches[] = {kSearchInvincibleCart, kSearchLeave, kSearchAcceptReward};
  return searches;
}

}  // namespace orvane
