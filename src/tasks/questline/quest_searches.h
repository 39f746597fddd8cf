// The quest line's template searches, named once: the scripts call them (Slot::Search) and
// QuestlineSearches() lists them for the catalog. Searches driven by a table (the exam chains, the
// starter village checks) keep their SearchSpec in the table row.
#pragma once

#include <span>

#include "automation/named_search.h"
#include "tasks/questline/quest_lists.h"

namespace orvane::quest {

// Search defaults of the quest scripts.
struct Region {
  // Two opposite corners in window coordinates: (x1, y1) the upper left, (x2, y2) the lower right.
  int x1, y1, x2, y2;
};
inline constexpr Region kQuestRegion{100, 100, 1195, 679};
// Shares its right and lower edges with the quest region, but starts higher (60 instead of 100)
// and further right (204 instead of 100).
inline constexpr Region kBagRegion{204, 60, 1195, 679};
inline constexpr const char* kQuestDelta = "505050";
inline constexpr double kQuestSimilarity = 0.9;

// Where the quest finish and accept buttons show, in the quest dialogue corner.
inline constexpr Region kAcceptCorner{808, 518, 1058, 611};
inline constexpr Region kDialogueRegion{396, 289, 928, 610};
inline constexpr Region kClassRegion{199, 200, 786, 596};
// Serves two stages: the confirm button of the class choice and the finish button of the collector
// quest. Changing it affects both.
inline constexpr Region kClassConfirmRegion{316, 478, 582, 585};
// Overlaps the accept corner from (865, 552) to (1058, 611), so the collector stage and the accept
// thread search partly the same pixels, each for its own lists.
inline constexpr Region kGoNowRegion{865, 552, 1064, 620};
// The upper left corner of the window, nearly all of it outside the quest region, which starts at
// (100, 100). The default region would therefore miss most of it.
inline constexpr Region kEffectIconRegion{0, 0, 185, 101};
inline constexpr Region kEventIconRegion{600, 0, 850, 120};
inline constexpr Region kEventButtonRegion{595, 549, 825, 627};

// A quest search: the quest defaults ("505050", 0.9, direction 0) over `region`.
constexpr SearchSpec QuestSearch(const char* step, Region region, const char* list) {
  // The fields are filled by position, so this line depends on the member order of SearchSpec. A
  // reordering there could still compile here and put a coordinate in the wrong place.
  return {step, region.x1, region.y1, region.x2, region.y2, list, kQuestDelta, kQuestSimilarity, 0};
}
// Over the quest region.
constexpr SearchSpec QuestSearch(const char* step, const char* list) {
  // Chosen by the number of arguments: with two, the region is filled in; with three, the caller
  // names it.
  return QuestSearch(step, kQuestRegion, list);
}

// The quest accept thread.
inline constexpr SearchSpec kSearchFinishQuestButtons =
    QuestSearch("quest accept thread: finish button", kAcceptCorner, kFinishQuestButtons);
// Uses the same corner as the finish button, so the two are told apart by their lists alone. The
// accept thread looks for this one second in each pass.
inline constexpr SearchSpec kSearchAcceptQuestButton =
    QuestSearch("quest accept thread: accept button", kAcceptCorner, kAcceptQuestButton);

// Opening stages.
inline constexpr SearchSpec kSearchSetOffLine =
    QuestSearch("first dialogues: set off", kDialogueRegion, kSetOffLine);
// Differs from kSearchUnlockLine in its step text alone; region and list are the same. The
// separate name shows which of the two places in FirstDialogues made the search.
inline constexpr SearchSpec kSearchUnlockAfterSetOff =
    QuestSearch("first dialogues: unlock after setting off", kDialogueRegion, kUnlockLine);
inline constexpr SearchSpec kSearchUnlockLine =
    QuestSearch("first dialogues: unlock", kDialogueRegion, kUnlockLine);
inline constexpr SearchSpec kSearchStaffWord =
    QuestSearch("staff class choice: staff word", kClassRegion, kStaffWord);
// The hit is not clicked where it is found: StaffClassChoice first moves the target 20 right and
// 10 down.
inline constexpr SearchSpec kSearchStaffConfirm =
    QuestSearch("staff class choice: confirm", kClassConfirmRegion, kStaffConfirm);
inline constexpr SearchSpec kSearchGoNowLine =
    QuestSearch("collector quest: go now", kGoNowRegion, kGoNowLine);
// Looks for the same finish buttons as the accept thread, but in a different place: this region
// ends at x 582 and the accept corner starts at x 808. A button seen by one search is outside the
// other's region.
inline constexpr SearchSpec kSearchCollectorFinish =
    QuestSearch("collector quest: finish button", kClassConfirmRegion, kFinishQuestButtons);
inline constexpr SearchSpec kSearchExperiencePill =
    QuestSearch("experience pill: pill in the bag", kBagRegion, kExperiencePill);
// Tells ExperiencePill whether the pill took effect. The hit's position is not used, just whether
// there is one.
inline constexpr SearchSpec kSearchPillEffect =
    QuestSearch("experience pill: effect icon", kEffectIconRegion, kPillEffect);

// Items, outfit and dragonflies, in the bag.
inline constexpr SearchSpec kSearchGoldIngot = QuestSearch("consumables: gold ingot", kBagRegion, kGoldIngot);
inline constexpr SearchSpec kSearchDragonPower =
    QuestSearch("consumables: dragon power", kBagRegion, kDragonPower);
inline constexpr SearchSpec kSearchOutfitMale =
    QuestSearch("fashion outfit: open the male outfit", kBagRegion, kOutfitMale);
// The same list and region as the opening search above; the step text alone separates opening from
// wearing. A change to kOutfitMale therefore reaches both steps.
inline constexpr SearchSpec kSearchOutfitMaleWear =
    QuestSearch("fashion outfit: wear the male outfit", kBagRegion, kOutfitMale);
inline constexpr SearchSpec kSearchOutfitFemale =
    QuestSearch("fashion outfit: open the female outfit", kBagRegion, kOutfitFemale);
// Paired with the search above in the same way, through kOutfitFemale.
inline constexpr SearchSpec kSearchOutfitFemaleWear =
    QuestSearch("fashion outfit: wear the female outfit", kBagRegion, kOutfitFemale);
inline constexpr SearchSpec kSearchPaintingItem =
    QuestSearch("painting item: the item in the bag", kBagRegion, kPaintingItem);
// The shop searches use the bag region too, so moving kBagRegion also moves where the shop is
// searched.
inline constexpr SearchSpec kSearchShopItem = QuestSearch("buy dragonflies: the shop item", kBagRegion, kShopItem);
inline constexpr SearchSpec kSearchShopDragonfly =
    QuestSearch("buy dragonflies: the shop's dragonfly", kBagRegion, kShopDragonfly);
inline constexpr SearchSpec kSearchBagDragonfly =
    QuestSearch("dragonfly into the bar: the dragonfly in the bag", kBagRegion, kBagDragonfly);

// Exam stage (its chains keep their searches in their rows).
inline constexpr SearchSpec kSearchPendantQuestion = QuestSearch("exam: pendant question", kPendantQuestion);
// With no region given, this and the searches below cover the whole quest region, from (100, 100)
// to (1195, 679), unless they name one.
inline constexpr SearchSpec kSearchMonkeyBox = QuestSearch("monkey box: hand over the box", kMonkeyBox);
inline constexpr SearchSpec kSearchBoxRoyal = QuestSearch("monkey box: royal descent", kBoxRoyal);
inline constexpr SearchSpec kSearchBoxFarewell = QuestSearch("monkey box: farewell", kBoxFarewell);

// Phoenix City.
inline constexpr SearchSpec kSearchRouteDragonflyShown =
    QuestSearch("phoenix city: route dragonfly, when shown", kRouteDragonfly);
inline constexpr SearchSpec kSearchLeaveVillage = QuestSearch("leave village: finish the quest", kLeaveVillage);
// kLeaveStaff is searched again by kSearchReportStaff under another step text, so an edit to the
// list changes both quests.
inline constexpr SearchSpec kSearchLeaveStaff = QuestSearch("leave village: staff line", kLeaveStaff);
inline constexpr SearchSpec kSearchLearnArt = QuestSearch("learn the art: the art line", kPhoenixLearnArt);
inline constexpr SearchSpec kSearchHardTraining = QuestSearch("learn the art: hard training", kLeaveHardTraining);
inline constexpr SearchSpec kSearchLearntArt = QuestSearch("fox hunt: art learnt", kLeaveLearnArt);
inline constexpr SearchSpec kSearchMrWen = QuestSearch("fox hunt: Mr Wen", kLeaveMrWen);
inline constexpr SearchSpec kSearchGoTogether = QuestSearch("fox hunt: go together", kLeaveGoTogether);
inline constexpr SearchSpec kSearchFoxHunt = QuestSearch("fox hunt: accept the hunt", kFoxHunt);
// Shares kFoxHunt with the accept search above: the hit alone does not say whether the hunt is
// being accepted or reported. That follows from which search the script calls.
inline constexpr SearchSpec kSearchFoxHuntReport = QuestSearch("fox hunt report: the hunt done", kFoxHunt);
inline constexpr SearchSpec kSearchFoxHuntTeaching = QuestSearch("fox hunt report: teaching", kFoxHuntTeaching);
inline constexpr SearchSpec kSearchCompanion = QuestSearch("companion quest: companion", kFoxHuntCompanion);
inline constexpr SearchSpec kSearchWorkHard = QuestSearch("companion quest: work hard", kWorkHard);
// The same list as kSearchCompanion, searched at a later quest under its own step text.
inline constexpr SearchSpec kSearchReportCompanion =
    QuestSearch("report to the quest giver: companion", kFoxHuntCompanion);
inline constexpr SearchSpec kSearchReportStaff = QuestSearch("report to the quest giver: staff line", kLeaveStaff);
inline constexpr SearchSpec kSearchPoacher = QuestSearch("poacher: accept the quest", kPoacher);
inline constexpr SearchSpec kSearchPoacherAgree = QuestSearch("poacher: agree", kPoacherAgree);
// Shares kRouteDragonfly with kSearchRouteDragonflyShown, so both depend on the same pictures.
inline constexpr SearchSpec kSearchPoacherDragonfly = QuestSearch("poacher: route dragonfly to the leopard", kRouteDragonfly);
// Accepting and handing in the poacher quest both look for kPoacher; the step text marks which one
// ran.
inline constexpr SearchSpec kSearchPoacherHandIn = QuestSearch("poacher: hand in", kPoacher);
inline constexpr SearchSpec kSearchPoacherPraise = QuestSearch("poacher: praise", kPoacherPraise);
// Needs its own region because the icon strip runs from y 0 to 120, mostly above the quest
// region's upper edge at 100.
inline constexpr SearchSpec kSearchEventIcon =
    QuestSearch("one key 202: event icon", kEventIconRegion, kOpeningEventIcon);
inline constexpr SearchSpec kSearchOneKey202 = QuestSearch("one key 202: the button", kEventButtonRegion, kOneKey202);

// The searches kept in the tables' rows.
std::span<const SearchSpec> ExamChainSearches();
// Collected from the check table, follow-up searches included, so a check added there appears here
// without a second edit. A list used by several checks comes back once for each of them.
std::span<const SearchSpec> StarterVillageSearches();

}  // namespace orvane::quest

namespace orvane {
// Every search above and in the tables, for the catalog.
std::span<const SearchSpec> QuestlineSearches();
}  // namespace orvane
