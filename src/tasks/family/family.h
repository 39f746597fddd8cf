// Family routines (button 按钮_功能1 "砸车", selector 组合框12): the national-cart attack and the
// family prosperity escort. Brotherhood and reward routines (button 按钮_功能 "功能", selector
// 组合框9): strikes on a minister or a family cart, the adventure, activity and surprise chests,
// and closing every dialog with Esc.
#pragma once

#include <span>

#include "automation/catalog_list.h"
#include "automation/named_search.h"
#include "automation/slot.h"

namespace orvane {

// The national carts: the list starts with an empty name, and is searched at similarity 0.3.
inline constexpr const char* kNationalCartList =
    "|国家车\\\\1.bmp|国家车\\\\2.bmp|国家车\\\\3.bmp|国家车\\\\4.bmp|国家车\\\\5.bmp|国家车\\\\6.bmp|"
    "国家车\\\\7.bmp|国家车\\\\8.bmp";
inline constexpr double kNationalCartSimilarity = 0.3;

// The prosperity escort's pictures and words.
inline constexpr const char* kEscortMasterList =
    "新区功能\\\\帮会繁荣度\\\\镖头.bmp|新区功能\\\\帮会繁荣度\\\\镖头1.bmp";
inline constexpr const char* kFamilyEscortButton = "新区功能\\\\帮会繁荣度\\\\家族运镖.bmp";
inline constexpr const char* kAutoEscortButton = "新区功能\\\\帮会繁荣度\\\\自动运镖.bmp";
inline constexpr const char* kInvincibleCartWord = "无敌镖车";
inline constexpr const char* kInvincibleCartColours = "00ff46-7b4918|00ff00-7b4918";
inline constexpr const char* kLeaveWord = "离开";
inline constexpr const char* kLeaveColours = "cca50a-874c21";
inline constexpr const char* kAcceptRewardWord = "接受奖励";
inline constexpr const char* kAcceptRewardColours = "00ff00-7e4c21";

// Brotherhood quest targets.
inline constexpr const char* kMinisterList =
    "新区功能\\\\兄弟会任务\\\\大臣.bmp|新区功能\\\\兄弟会任务\\\\大臣1.bmp";
inline constexpr const char* kFamilyCartList =
    "新区功能\\\\兄弟会任务\\\\家族车.bmp|新区功能\\\\兄弟会任务\\\\家族车1.bmp|"
    "新区功能\\\\兄弟会任务\\\\家族车2.bmp";

// The surprise chest in the bag, and its lottery button.
inline constexpr const char* kSurpriseChestList = "日常活动\\\\宝箱.bmp|日常活动\\\\宝箱1.bmp";
inline constexpr const char* kLotteryButton = "日常活动\\\\抽奖.bmp";

// The daily-activity panel's adventure page (the entry list ends with an empty name).
inline constexpr const char* kAdventureEntryList = "日常活动\\\\奇遇.bmp|日常活动\\\\奇遇1.bmp|";
inline constexpr const char* kAdventureClaimButton = "日常活动\\\\奇遇活动领取.bmp";
inline constexpr const char* kAdventureChestOpenButton = "日常活动\\\\奇遇宝箱打开.bmp";

// Its daily-task page with the activity chest (the tab list ends with an empty name).
inline constexpr const char* kDailyTaskTabList =
    "日常活动\\\\每日任务\\\\每日任务.bmp|日常活动\\\\每日任务\\\\每日任务选中装填.bmp|";
inline constexpr const char* kActivityChestList =
    "日常活动\\\\每日任务\\\\宝箱.bmp|日常活动\\\\每日任务\\\\宝箱1.bmp|"
    "日常活动\\\\每日任务\\\\每日任务宝箱.bmp|日常活动\\\\每日任务\\\\每日任务宝箱1.bmp";
inline constexpr const char* kActivityClaimList =
    "日常活动\\\\每日任务\\\\领取.bmp|日常活动\\\\每日任务\\\\日常活动领取.bmp";

inline constexpr const char* kNoNationalCartText = "当前屏幕没有国家车哦";
inline constexpr const char* kMissedInvincibleCartText = "没找接无敌镖车一会在找不到你手动接一下";
inline constexpr const char* kAwaitingCartText = "等待运镖中";
inline constexpr const char* kRewardAcceptedText = "已经点击接受奖励";

// The lists above, for the catalog.
// The searches of the routines, named once: the routines call them and the catalog lists them.
inline constexpr SearchSpec kSearchMinister{"brotherhood: wait for the minister", 50, 50, 1120, 750,
                                            kMinisterList, "505050", 0.9};
inline constexpr SearchSpec kSearchFamilyCart{"brotherhood: wait for the family cart", 50, 50, 1120, 750,
                                              kFamilyCartList, "505050", 0.9};
inline constexpr SearchSpec kSearchNationalCart{"national cart: kNationalCartList", 183, 125, 1280, 800,
                                                kNationalCartList, "000000", kNationalCartSimilarity};
inline constexpr SearchSpec kSearchSurpriseChest{"surprise chest routine: kSurpriseChestList", 0, 0, 1280, 709, kSurpriseChestList, "505050", 0.9};
inline constexpr SearchSpec kSearchLotteryButton{"surprise chest routine: kLotteryButton", 199, 101, 1077, 659, kLotteryButton, "000000", 0.9};
inline constexpr SearchSpec kSearchEscortMaster{"take invincible cart: kEscortMasterList", 169, 140, 1130, 731, kEscortMasterList, "000000", 0.9};
inline constexpr SearchSpec kSearchFamilyEscortButton{"take invincible cart: kFamilyEscortButton", 0, 0, 1130, 731, kFamilyEscortButton, "000000", 0.9};
inline constexpr SearchSpec kSearchAutoEscortButton{"take invincible cart: kAutoEscortButton", 0, 0, 1130, 731, kAutoEscortButton, "000000", 0.9};

std::span<const CatalogList> FamilyLists();
inline constexpr TextSearchSpec kSearchInvincibleCart{"take invincible cart: kInvincibleCartWord",
    0, 0, 1260, 656, kInvincibleCartWord, kInvincibleCartColours, 0.9};
inline constexpr TextSearchSpec kSearchLeave{"invincible cart arrival: kLeaveWord",
    0, 0, 1260, 656, kLeaveWord, kLeaveColours, 0.9};
inline constexpr TextSearchSpec kSearchAcceptReward{"invincible cart arrival: kAcceptRewardWord",
    0, 0, 1260, 656, kAcceptRewardWord, kAcceptRewardColours, 0.9};

std::span<const SearchSpec> FamilySearches();
std::span<const TextSearchSpec> FamilyTextSearches();
// The daily-activity chests' searches (one per step of their tables).
std::span<const SearchSpec> ChestSearches();

// "发家致富功能": revive watch beside it; attack the carts on screen until none is left or stop.
void NationalCartRoutine(const Slot& s);
// "拉繁荣度": fly to the escort master, take an invincible cart, wait for it and take the reward.
void ProsperityEscortRoutine(const Slot& s);

// "兄弟会砍大臣" and "兄弟会砍家族车": wait for the target (until stop), click it and attack.
void StrikeMinisterRoutine(const Slot& s);
void StrikeFamilyCartRoutine(const Slot& s);
// "领奇遇宝箱开启" and "活跃120宝箱领取": one chest procedure, two members.
void AdventureChestRoutine(const Slot& s);
void ActivityChestRoutine(const Slot& s);
// "日日惊喜宝箱30天": right-click the chest in the bag and draw the lottery.
void SurpriseChestRoutine(const Slot& s);
// "按ESC点叉号集合": closes every dialog with Esc before each click.
void EscCloseAllRoutine(const Slot& s);

}  // namespace orvane
