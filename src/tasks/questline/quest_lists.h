// Template lists of the new-character quest line, exactly as they are passed to the component
// (the folder 新区功能\\起号任务\\ with two backslash characters as separator).
#pragma once

#include <span>

#include "automation/catalog_list.h"

namespace orvane::quest {

// The quest accept thread: the quest finish button, the quest accept button.
inline constexpr const char* kFinishQuestButtons = "新区功能\\\\起号任务\\\\起号完成任务1.bmp|新区功能\\\\起号任务\\\\起号完成任务.bmp";
inline constexpr const char* kAcceptQuestButton = "新区功能\\\\起号任务\\\\起号接受任务.bmp";

// Opening stages.
inline constexpr const char* kSetOffLine = "新区功能\\\\起号任务\\\\起号踏上征途.bmp";
inline constexpr const char* kUnlockLine = "新区功能\\\\起号任务\\\\起号能力解封.bmp";
inline constexpr const char* kStaffWord = "新区功能\\\\起号任务\\\\起号棍字.bmp";
inline constexpr const char* kStaffConfirm = "新区功能\\\\起号任务\\\\起号职业棍确定.bmp";
inline constexpr const char* kGoNowLine = "新区功能\\\\起号任务\\\\起号我这就去.bmp";
inline constexpr const char* kExperiencePill = "新区功能\\\\起号任务\\\\经验丹.bmp";
inline constexpr const char* kPillEffect = "新区功能\\\\起号任务\\\\经验丹1.bmp|新区功能\\\\起号任务\\\\经验丹2.bmp";

// Starter village loop.
inline constexpr const char* kPainterQuest = "新区功能\\\\起号任务\\\\起号画师任务.bmp";
inline constexpr const char* kPainterDrawing = "新区功能\\\\起号任务\\\\起号画师任务画图.bmp";
inline constexpr const char* kPainterWhichWord = "新区功能\\\\起号任务\\\\起号画师任务什么字.bmp";
inline constexpr const char* kHeavenlyBook = "新区功能\\\\起号任务\\\\起号天书.bmp";
inline constexpr const char* kBookPendant = "新区功能\\\\起号任务\\\\起号天书玉佩.bmp";
inline constexpr const char* kBookReading = "新区功能\\\\起号任务\\\\起号天书识字.bmp";
inline constexpr const char* kBookOnMyWay = "新区功能\\\\起号任务\\\\起号天书我这便去.bmp";
inline constexpr const char* kReadingMaster = "新区功能\\\\起号任务\\\\起号识字师傅.bmp";
inline constexpr const char* kReadingDone = "新区功能\\\\起号任务\\\\起号识字识字.bmp";
inline constexpr const char* kPendantTellMe = "新区功能\\\\起号任务\\\\起号玉佩告诉我.bmp";
inline constexpr const char* kPendantDoubt = "新区功能\\\\起号任务\\\\起号玉佩告疑难.bmp";

// Items, outfit and dragonflies (searched in the bag).
inline constexpr const char* kGoldIngot = "新区功能\\\\起号任务\\\\元宝.bmp";
inline constexpr const char* kDragonPower = "新区功能\\\\起号任务\\\\龙之魔力.bmp";
inline constexpr const char* kOutfitMale = "新区功能\\\\起号任务\\\\起号炫彩衣服男.bmp";
inline constexpr const char* kOutfitFemale = "新区功能\\\\起号任务\\\\起号炫彩衣服女.bmp";
inline constexpr const char* kPaintingItem = "新区功能\\\\起号任务\\\\子画.bmp|新区功能\\\\起号任务\\\\子画1.bmp";
inline constexpr const char* kShopItem = "新区功能\\\\起号任务\\\\起号商店商.bmp";
inline constexpr const char* kShopDragonfly = "新区功能\\\\起号任务\\\\蜻蜓\\\\商会蜻蜓.bmp|新区功能\\\\起号任务\\\\蜻蜓\\\\商会蜻蜓1.bmp";
// Ends with an empty entry.
inline constexpr const char* kBagDragonfly = "新区功能\\\\起号任务\\\\蜻蜓\\\\蜻蜓.bmp|新区功能\\\\起号任务\\\\蜻蜓\\\\蜻蜓1.bmp|新区功能\\\\起号任务\\\\蜻蜓\\\\蜻蜓3.bmp|新区功能\\\\起号任务\\\\蜻蜓\\\\蜻蜓4.bmp|";

// Exam stage.
inline constexpr const char* kPendantQuestion = "新区功能\\\\起号任务\\\\起号玉佩告答题.bmp";
inline constexpr const char* kQuestionEightFold = "新区功能\\\\起号任务\\\\起号玉佩告答题8重.bmp";
inline constexpr const char* kQuestionVillage = "新区功能\\\\起号任务\\\\起号玉佩告答题清源村.bmp";
inline constexpr const char* kQuestionGoodness = "新区功能\\\\起号任务\\\\起号玉佩告答题本善.bmp";
inline constexpr const char* kQuestionDoTasks = "新区功能\\\\起号任务\\\\起号玉佩告答题做任务.bmp";
inline constexpr const char* kQuestionPassed = "新区功能\\\\起号任务\\\\起号玉佩告答题通过.bmp";
inline constexpr const char* kQuestionLiteraryExam = "新区功能\\\\起号任务\\\\起号玉佩告答题文考.bmp";
inline constexpr const char* kQuestionWhy = "新区功能\\\\起号任务\\\\起号玉佩告答题何以.bmp";
inline constexpr const char* kMartialExamAccept = "新区功能\\\\起号任务\\\\起号武考接受任务.bmp";
inline constexpr const char* kMartialExamFinish = "新区功能\\\\起号任务\\\\起号完成任务武考.bmp";
inline constexpr const char* kMartialExamRoyal = "新区功能\\\\起号任务\\\\起号武考皇族.bmp";
inline constexpr const char* kMonkeyBox = "新区功能\\\\起号任务\\\\起号箱子.bmp";
inline constexpr const char* kBoxRoyal = "新区功能\\\\起号任务\\\\起号箱子皇室.bmp";
inline constexpr const char* kBoxFarewell = "新区功能\\\\起号任务\\\\起号箱子皇室告别.bmp";

// Phoenix City quests.
// The quest's fly-to button.
inline constexpr const char* kRouteDragonfly = "新区功能\\\\起号任务\\\\蜻蜓\\\\起号寻路蜻蜓.bmp|新区功能\\\\起号任务\\\\蜻蜓\\\\起号寻路蜻蜓1.bmp|新区功能\\\\起号任务\\\\蜻蜓\\\\家族寻路蜻蜓3.bmp";
inline constexpr const char* kLeaveVillage = "新区功能\\\\起号任务\\\\起号出村.bmp";
inline constexpr const char* kLeaveStaff = "新区功能\\\\起号任务\\\\起号出村棍子.bmp";
inline constexpr const char* kPhoenixLearnArt = "新区功能\\\\起号任务\\\\凤凰城学艺.bmp";
inline constexpr const char* kLeaveHardTraining = "新区功能\\\\起号任务\\\\起号出村苦练.bmp";
inline constexpr const char* kLeaveLearnArt = "新区功能\\\\起号任务\\\\起号出村学艺.bmp";
inline constexpr const char* kLeaveMrWen = "新区功能\\\\起号任务\\\\起号出村文先生.bmp";
inline constexpr const char* kLeaveGoTogether = "新区功能\\\\起号任务\\\\起号出村同去.bmp";
inline constexpr const char* kFoxHunt = "新区功能\\\\起号任务\\\\起号出村猎狐.bmp";
inline constexpr const char* kFoxHuntTeaching = "新区功能\\\\起号任务\\\\起号出村猎狐教导.bmp";
inline constexpr const char* kFoxHuntCompanion = "新区功能\\\\起号任务\\\\起号出村猎狐同伴.bmp";
inline constexpr const char* kWorkHard = "新区功能\\\\起号任务\\\\起号努力.bmp";
inline constexpr const char* kPoacher = "新区功能\\\\起号任务\\\\起号出村偷猎.bmp";
inline constexpr const char* kPoacherAgree = "新区功能\\\\起号任务\\\\起号出村偷猎此意.bmp";
inline constexpr const char* kPoacherPraise = "新区功能\\\\起号任务\\\\起号出村偷猎过奖.bmp";
inline constexpr const char* kOpeningEventIcon = "新区功能\\\\起号任务\\\\开服狂欢新子.bmp";
inline constexpr const char* kOneKey202 = "新区功能\\\\起号任务\\\\一键202.bmp";

}  // namespace orvane::quest

namespace orvane {
// The lists above, for the catalog.
std::span<const CatalogList> QuestlineLists();
}  // namespace orvane
