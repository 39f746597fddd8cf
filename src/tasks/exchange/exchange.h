// Seal exchanges: button 一阶装改 with selector 组合框15 (first-tier seals for 列仙传 items or wage
// packs, then using them from the bag) and button 装改 with selector 组合框11 (the fourth-tier page).
// The steps that open the seal exchange, its first-tier page and the bag are shared with the
// brotherhood family.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "automation/catalog_list.h"
#include "automation/named_search.h"
#include "automation/game_steps.h"
#include "automation/slot.h"

namespace orvane {

// Template lists, exactly as they are passed to the component.
inline constexpr const char* kWageTemplates =
    "新区功能\\\\封印兑换\\\\一阶\\\\工资.bmp|新区功能\\\\封印兑换\\\\一阶\\\\工资1.bmp|"
    "新区功能\\\\封印兑换\\\\一阶\\\\工资包.bmp";
inline constexpr const char* kCouponTemplates =
    "新区功能\\\\封印兑换\\\\一阶\\\\券.bmp|新区功能\\\\封印兑换\\\\一阶\\\\券1.bmp";
// The close buttons the bag waits for: the common close list itself (35 names, the empty one
// kept), not a copy of its text.
inline constexpr const char* const& kCloseTemplates = kCloseList;

inline constexpr const char* kSealExchangeList =
    "新区功能\\\\封印兑换\\\\新区封印兑换.bmp|新区功能\\\\封印兑换\\\\新区封印兑换1.bmp";
inline constexpr const char* kFirstTierTab = "新区功能\\\\封印兑换\\\\一阶\\\\1阶封印.bmp";
inline constexpr const char* kFreeQuantity = "新区功能\\\\封印兑换\\\\一阶\\\\自选数量.bmp";
inline constexpr const char* kQuantityDialog = "新区功能\\\\封印兑换\\\\一阶\\\\兑换数量.bmp";
inline constexpr const char* kLegendsGoods = "新区功能\\\\封印兑换\\\\一阶\\\\列仙传.bmp";
inline constexpr const char* kLegendsInBag = "新区功能\\\\封印兑换\\\\一阶\\\\包裹内列仙传.bmp";
inline constexpr const char* kUseLegends = "新区功能\\\\封印兑换\\\\一阶\\\\使用列仙传.bmp";
inline constexpr const char* kUseWagePack = "新区功能\\\\封印兑换\\\\一阶\\\\使用工资包.bmp";
inline constexpr const char* kFourthTierTitle = "新区功能\\\\封印兑换\\\\四阶\\\\标题4.bmp";
// Dictionary words and their colours.
inline constexpr const char* kWageReceivedWord = "你得到工资";
inline constexpr const char* kWageReceivedColours =
    "00ff46-000000|00ff00-000000|da70d6-000000|00ff46-000000";
inline constexpr const char* kWageWord = "工资";
inline constexpr const char* kWageWordColours =
    "00ff46-000000|00ff00-000000|da70d6-000000|00ff46-000000|da70d6-000000";

inline constexpr const char* kBadQuantityText = "数量无效";
inline constexpr const char* kExchangedText = "兑换完成，即将打开包裹吃";
inline constexpr const char* kWageEatenText = "已经扫描到吃了工资包，退出功能";
inline constexpr const char* kAllAtLimitText = "所有号兑换到最大上限";
inline constexpr int kKeyB = 66, kBackspace = 8;
inline constexpr int kMaxQuantity = 9999;

// The quantity of 编辑框8 as it is typed into the game: a whole number from 1 to 9999, blanks
// around it ignored. Nothing for anything else.
std::optional<int> ExchangeQuantity(std::string_view text);

// Each returns false when it gave up on the slot's stop request before it was done.
bool OpenSealExchange(const Slot& s);
bool OpenFirstTierExchange(const Slot& s);
// Presses B until a panel with a close button shows; ends at once without the map indicator,
// and on stop.
void OpenBag(const Slot& s);
void ScrollDown(const Slot& s, int turns);
// The seal exchange's own way of clicking a found title: move there, show the place, click.
void ClickSealTitle(const Slot& s, const FindResult& title);

// "封印换列仙传", "换一阶工资包": exchange the quantity of 编辑框8, then use what was bought.
void SealForLegendsRoutine(const Slot& s);
void WagePackRoutine(const Slot& s);
// "测试": waits for the wage word in the chat.
void WageScanTest(const Slot& s);
// Opens the fourth-tier page; false when stopped before its title was clicked.
bool FourthTierExchangeRoutine(const Slot& s);

// The searches of the routines, named once: the routines call them and the catalog lists them.
inline constexpr SearchSpec kSearchSealExchange{"open seal exchange: kSealExchangeList",
    183, 125, 322, 178, kSealExchangeList, "505050", 0.9};
inline constexpr SearchSpec kSearchFirstTierTab{"open first tier exchange: kFirstTierTab",
    180, 172, 287, 218, kFirstTierTab, "000000", 0.9};
inline constexpr SearchSpec kSearchBagMapIndicator{"open bag: kMapIndicator",
    174, 100, 1279, 799, kMapIndicator, "000000", 0.9};
inline constexpr SearchSpec kSearchBagClose{"open bag: kCloseTemplates",
    3, 2, 1272, 795, kCloseTemplates, "000000", 0.9};
inline constexpr SearchSpec kSearchCoupon{"exchange goods: kCouponTemplates",
    524, 598, 685, 680, kCouponTemplates, "000000", 0.9};
inline constexpr SearchSpec kSearchFreeQuantity{"exchange goods: kFreeQuantity",
    807, 666, 974, 721, kFreeQuantity, "000000", 0.9};
inline constexpr SearchSpec kSearchQuantityDialog{"exchange goods: kQuantityDialog",
    199, 248, 1073, 599, kQuantityDialog, "000000", 0.9};
inline constexpr SearchSpec kSearchFourthTierTitle{"fourth tier exchange routine: kFourthTierTitle",
    495, 189, 580, 215, kFourthTierTitle, "505050", 0.9};

std::span<const CatalogList> ExchangeLists();
inline constexpr TextSearchSpec kSearchWageReceived{"use wage pack: kWageReceivedWord",
    1082, 500, 1260, 656, kWageReceivedWord, kWageReceivedColours, 0.9};
inline constexpr TextSearchSpec kSearchWageWord{"wage scan: kWageWord",
    1071, 431, 1260, 656, kWageWord, kWageWordColours, 0.9};

std::span<const SearchSpec> ExchangeSearches();
std::span<const TextSearchSpec> ExchangeTextSearches();

}  // namespace orvane
