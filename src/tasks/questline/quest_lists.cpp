#include "tasks/questline/quest_lists.h"

#include <iterator>
#include <vector>

#include "tasks/questline/quest_searches.h"

namespace orvane {

using namespace quest;

std::span<const CatalogList> QuestlineLists() {
  static const CatalogList lists[] = {
      {"questline", "kFinishQuestButtons", kFinishQuestButtons, false},
      {"questline", "kAcceptQuestButton", kAcceptQuestButton, false},
      {"questline", "kSetOffLine", kSetOffLine, false},
      {"questline", "kUnlockLine", kUnlockLine, false},
      {"questline", "kStaffWord", kStaffWord, false},
      {"questline", "kStaffConfirm", kStaffConfirm, false},
      {"questline", "kGoNowLine", kGoNowLine, false},
      {"questline", "kExperiencePill", kExperiencePill, false},
      {"questline", "kPillEffect", kPillEffect, false},
      {"questline", "kPainterQuest", kPainterQuest, false},
      {"questline", "kPainterDrawing", kPainterDrawing, false},
      {"questline", "kPainterWhichWord", kPainterWhichWord, false},
      {"questline", "kHeavenlyBook", kHeavenlyBook, false},
      {"questline", "kBookPendant", kBookPendant, false},
      {"questline", "kBookReading", kBookReading, false},
      {"questline", "kBookOnMyWay", kBookOnMyWay, false},
      {"questline", "kReadingMaster", kReadingMaster, false},
      {"questline", "kReadingDone", kReadingDone, false},
      {"questline", "kPendantTellMe", kPendantTellMe, false},
      {"questline", "kPendantDoubt", kPendantDoubt, false},
      {"questline", "kGoldIngot", kGoldIngot, false},
      {"questline", "kDragonPower", kDragonPower, false},
      {"questline", "kOutfitMale", kOutfitMale, false},
      {"questline", "kOutfitFemale", kOutfitFemale, false},
      {"questline", "kPaintingItem", kPaintingItem, false},
      {"questline", "kShopItem", kShopItem, false},
      {"questline", "kShopDragonfly", kShopDragonfly, false},
      {"questline", "kBagDragonfly", kBagDragonfly, false},
      {"questline", "kPendantQuestion", kPendantQuestion, false},
      {"questline", "kQuestionEightFold", kQuestionEightFold, false},
      {"questline", "kQuestionVillage", kQuestionVillage, false},
      {"questline", "kQuestionGoodness", kQuestionGoodness, false},
      {"questline", "kQuestionDoTasks", kQuestionDoTasks, false},
      {"questline", "kQuestionPassed", kQuestionPassed, false},
      {"questline", "kQuestionLiteraryExam", kQuestionLiteraryExam, false},
      {"questline", "kQuestionWhy", kQuestionWhy, false},
      {"questline", "kMartialExamAccept", kMartialExamAccept, false},
      {"questline", "kMartialExamFinish", kMartialExamFinish, false},
      {"questline", "kMartialExamRoyal", kMartialExamRoyal, false},
      {"questline", "kMonkeyBox", kMonkeyBox, false},
      {"questline", "kBoxRoyal", kBoxRoyal, false},
      {"questline", "kBoxFarewell", kBoxFarewell, false},
      {"questline", "kRouteDragonfly", kRouteDragonfly, false},
      {"questline", "kLeaveVillage", kLeaveVillage, false},
      {"questline", "kLeaveStaff", kLeaveStaff, false},
      {"questline", "kPhoenixLearnArt", kPhoenixLearnArt, false},
      {"questline", "kLeaveHardTraining", kLeaveHardTraining, false},
      {"questline", "kLeaveLearnArt", kLeaveLearnArt, false},
      {"questline", "kLeaveMrWen", kLeaveMrWen, false},
      {"questline", "kLeaveGoTogether", kLeaveGoTogether, false},
      {"questline", "kFoxHunt", kFoxHunt, false},
      {"questline", "kFoxHuntTeaching", kFoxHuntTeaching, false},
      {"questline", "kFoxHuntCompanion", kFoxHuntCompanion, false},
      {"questline", "kWorkHard", kWorkHard, false},
      {"questline", "kPoacher", kPoacher, false},
      {"questline", "kPoacherAgree", kPoacherAgree, false},
      {"questline", "kPoacherPraise", kPoacherPraise, false},
      {"questline", "kOpeningEventIcon", kOpeningEventIcon, false},
      {"questline", "kOneKey202", kOneKey202, false},
  };
  return lists;
}

std::span<const SearchSpec> QuestlineSearches() {
  static constexpr SearchSpec named[] = {
      kSearchFinishQuestButtons, kSearchAcceptQuestButton, kSearchSetOffLine,     kSearchUnlockAfterSetOff,
      kSearchUnlockLine,         kSearchStaffWord,         kSearchStaffConfirm,   kSearchGoNowLine,
      kSearchCollectorFinish,    kSearchExperiencePill,    kSearchPillEffect,     kSearchGoldIngot,
      kSearchDragonPower,        kSearchOutfitMale,        kSearchOutfitMaleWear, kSearchOutfitFemale,
      kSearchOutfitFemaleWear,   kSearchPaintingItem,      kSearchShopItem,       kSearchShopDragonfly,
      kSearchBagDragonfly,       kSearchPendantQuestion,   kSearchMonkeyBox,      kSearchBoxRoyal,
      kSearchBoxFarewell,        kSearchRouteDragonflyShown, kSearchLeaveVillage, kSearchLeaveStaff,
      kSearchLearnArt,           kSearchHardTraining,      kSearchLearntArt,      kSearchMrWen,
      kSearchGoTogether,         kSearchFoxHunt,           kSearchFoxHuntReport,  kSearchFoxHuntTeaching,
      kSearchCompanion,          kSearchWorkHard,          kSearchReportCompanion, kSearchReportStaff,
      kSearchPoacher,            kSearchPoacherAgree,      kSearchPoacherDragonfly, kSearchPoacherHandIn,
      kSearchPoacherPraise,      kSearchEventIcon,         kSearchOneKey202,
  };
  static const std::vector<SearchSpec> searches = [] {
    std::vector<SearchSpec> all(std::begin(named), std::end(named));
    for (const SearchSpec& row : ExamChainSearches()) all.push_back(row);
    for (const SearchSpec& row : StarterVillageSearches()) all.push_back(row);
    return all;
  }();
  return searches;
}

}  // namespace orvane
