// The short game steps that the logins and every task family share.
#pragma once

#include <span>

#include "automation/catalog_list.h"
#include "automation/named_search.h"
#include "automation/slot.h"

namespace orvane {

// Template lists, exactly as they are passed to the component (the close list holds one empty
// name between "叉号.bmp" and "红叉号1.bmp"; a folder is separated by two backslashes).
inline constexpr const char* kConfirmList =
    "确定.bmp|确定1.bmp|确定2.bmp|确定3.bmp|确定4.bmp|确定5.bmp|参与抢购.bmp|使用.bmp|"
    "确定起号名字.bmp|技能激活确定.bmp";
#define ORVANE_CLOSE_LIST                                                                          \
  "取消.bmp|取消1.bmp|取消2.bmp|取消4.bmp|取消3.bmp|关闭.bmp|关闭1.bmp|红叉号.bmp|叉号.bmp||"      \
  "红叉号1.bmp|叉号1.bmp|点关闭.bmp|叉号2.bmp|叉号3.bmp|叉号4.bmp|叉号5.bmp|叉号6.bmp|叉号7.bmp|" \
  "叉号8.bmp|叉号9.bmp|叉号10.bmp|叉号11.bmp|叉号12.bmp|叉号13.bmp|叉号14.bmp|叉号15.bmp|"        \
  "叉号16.bmp|叉号17.bmp|叉号18.bmp|黑叉号1.bmp|黑叉号.bmp|叉号21.bmp|叉号22.bmp|叉号23.bmp"
inline constexpr const char* kCloseList = ORVANE_CLOSE_LIST;
inline constexpr const char* kCloseListWithMap = ORVANE_CLOSE_LIST "|叉号段位地图.bmp";
#undef ORVANE_CLOSE_LIST
inline constexpr const char* kReviveList =
    "fh.bmp|fh1.bmp|fh2.bmp|复活.bmp|原地康复中间绿.bmp|帮会原地1.bmp|帮会原地.bmp|原地康复中间.bmp|"
    "原地康复下面.bmp";
inline constexpr const char* kDragonflyItemList = "蜻蜓.bmp|蜻蜓1.bmp";
inline constexpr const char* kDragonflyConfirmList = "蜻蜓确定.bmp|蜻蜓确定2.bmp";
inline constexpr const char* kDailyIconList = "日常活动\\\\日常活动.bmp|日常活动\\\\日常活动1.bmp";
inline constexpr const char* kMapIndicator = "地图显.bmp";
inline constexpr const char* kDragonflyPanel = "a11.bmp";
inline constexpr const char* kCharacterSelectWord = "角色选择";
inline constexpr const char* kCharacterSelectColour = "ffc800-303030";

inline constexpr const char* kNoDragonflyText = "这号没找到蜻蜓，执行不了下一步功能";
inline constexpr const char* kSettleFailedText = "角色选择画面一直没有消失，已放弃按Esc";
// Esc presses SettleStep makes after its first six before it gives up.
inline constexpr int kSettleEscBound = 100;

inline constexpr int kEsc = 27;
inline constexpr int kKeyM = 77;

// The lists above, for the catalog.
// The searches of the routines, named once: the routines call them and the catalog lists them.
inline constexpr SearchSpec kSearchConfirm{"confirm dialogs: kConfirmList",
    3, 2, 1272, 795, kConfirmList, "000000", 0.8};
inline constexpr SearchSpec kSearchMapIndicator{"open map: kMapIndicator",
    1186, 37, 1279, 353, kMapIndicator, "000000", 0.9};
inline constexpr SearchSpec kSearchClose{"open map: kCloseList", 3, 2, 1272, 795, kCloseList, "000000", 0.9};
inline constexpr SearchSpec kSearchCloseListWithMap{"close dialogs: kCloseListWithMap",
    3, -10, 1272, 795, kCloseListWithMap, "000000", 0.9};
inline constexpr SearchSpec kSearchDragonflyPanel{"open dragonfly travel: kDragonflyPanel",
    108, 101, 1206, 681, kDragonflyPanel, "000000", 0.9};
inline constexpr SearchSpec kSearchDragonflyItem{"open dragonfly travel: kDragonflyItemList",
    78, 660, 1166, 798, kDragonflyItemList, "000000", 0.9};
inline constexpr SearchSpec kSearchDragonflyConfirm{"confirm dragonfly travel: kDragonflyConfirmList",
    108, 101, 1206, 681, kDragonflyConfirmList, "000000", 0.9};
inline constexpr TextSearchSpec kSearchCharacterSelect{"settle: kCharacterSelectWord",
    547, 260, 733, 360, kCharacterSelectWord, kCharacterSelectColour, 0.9};
inline constexpr SearchSpec kSearchRevive{"click revive: kReviveList",
    103, 118, 1143, 658, kReviveList, "000000", 0.9};
inline constexpr SearchSpec kSearchDailyIcon{"open daily activities: kDailyIconList",
    615, 5, 722, 48, kDailyIconList, "505050", 0.9};

std::span<const CatalogList> CommonLists();
std::span<const SearchSpec> CommonSearches();
std::span<const TextSearchSpec> CommonTextSearches();

// Clicks every confirmation button until none is left (or stop is requested).
void ConfirmDialogs(const Slot& s);
// Presses M until the map indicator shows; returns early when a close button shows or on stop.
void OpenMap(const Slot& s);
// How CloseDialogs takes each button away: a click, or an Esc key press and then the click.
enum class CloseWith { Click, EscThenClick };
// Clicks every cancel or close button, 2 px right of its match, until none is left (or stop).
void CloseDialogs(const Slot& s, CloseWith with);
inline void CloseDialogs(const Slot& s) { CloseDialogs(s, CloseWith::Click); }
// Right-clicks the dragonfly item until its travel panel is open (or stop).
void OpenDragonflyTravel(const Slot& s);
// Keeps confirming while the travel confirmation shows (or until stop).
void ConfirmDragonflyTravel(const Slot& s);
// One attempt at a revive button.
void ClickRevive(const Slot& s);
// Revives whenever dead, until stop is requested. Also a thread entry.
void ReviveWatch(const Slot& s);
// Clicks the daily-activity icon once it shows (gives up on stop).
void OpenDailyActivities(const Slot& s);
// Presses Esc until the character-selection title is gone, within a bound.
void SettleStep(const Slot& s);

// The same steps by slot number, as thread entries and for callers without a Slot.
inline void ReviveWatch(Runtime& rt, int slot) { ReviveWatch(Slot(rt, slot)); }

}  // namespace orvane
