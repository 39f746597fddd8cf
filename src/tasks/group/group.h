// Group actions (button 按钮_开始游戏 "开始执行", selector 组合框1): one action performed by every
// ticked account at once — key combinations, click sequences, revives, dragonfly trips to the five
// flags, the card march with its checkpoints, and the signal that sends every march on to its next
// point.
#pragma once

#include <span>

#include "automation/catalog_list.h"
#include "automation/named_search.h"
#include "automation/slot.h"

namespace orvane {

// Template lists and dictionary words, exactly as they are passed to the component.
inline constexpr const char* kChariotList = "战车1.bmp|战车2.bmp";
inline constexpr const char* kChariotIcon = "战车1.bmp";
inline constexpr const char* kSafeReviveList = "安全复活.bmp|安全复活1.bmp|安全复活3.bmp";
inline constexpr const char* kPointReviveButton = "复活.bmp";
inline constexpr const char* kScissorsList = "剪刀.bmp|剪刀2.bmp|cq.bmp";
inline constexpr const char* kRedPacket = "红包橙色.bmp";
inline constexpr const char* kDetectionWords = "jc|jc1|jc3|检测|检测1";
inline constexpr const char* kLastPointDetectionWords = "jc|国标绑银|jc3|检测|检测1";
inline constexpr const char* kDetectionColours =
    "00ff46-000000|00ff00-000000|da70d6-000000|00ff46-000000|da70d6-000000";
inline constexpr const char* kSouthSuburbWord = "南郊";
inline constexpr const char* kBorderWord = "边境";
inline constexpr const char* kZoneNameColour = "ffffff-000000";
// The welfare character's list ends with an empty name.
inline constexpr const char* kWelfareNpcList =
    "huanbangyintu\\\\福利姐姐.bmp|huanbangyintu\\\\福利姐姐1.bmp|huanbangyintu\\\\福利姐姐2.bmp|"
    "huanbangyintu\\\\福利姐姐3.bmp|huanbangyintu\\\\福利姐姐4.bmp|";
inline constexpr const char* kWageExchangeEntry = "huanbangyintu\\\\工资兑换银子.bmp";
inline constexpr const char* kExchangeConfirmList =
    "确定.bmp|确定1.bmp|确定2.bmp|确定3.bmp|确定4.bmp|确定5.bmp";

// Virtual-key codes of the short actions.
inline constexpr int kVkCtrl = 17, kVkTab = 9, kVk0 = 48, kVk1 = 49, kVk5 = 53, kVkQ = 81,
                     kVkT = 84, kVkW = 87, kVkZ = 90;

// Status texts the other slots' rows and the closing of a point share.
inline constexpr const char* kSkipTakenText = "1";
inline constexpr const char* kPointClosedText = "自动打卡程序关闭";
inline constexpr const char* kUnfinishedRowsText = "有未完成遍历的账号，重新检查...";

// The searches of the routines, named once: the routines call them and the catalog lists them.
inline constexpr SearchSpec kSearchWelfareNpc{"bound silver exchange: kWelfareNpcList",
    649, 220, 946, 500, kWelfareNpcList, "000000", 0.9};
inline constexpr SearchSpec kSearchWageExchangeEntry{"bound silver exchange: kWageExchangeEntry",
    36, 36, 397, 328, kWageExchangeEntry, "000000", 0.9};
inline constexpr SearchSpec kSearchExchangeConfirm{"bound silver exchange: kExchangeConfirmList",
    3, 2, 1272, 795, kExchangeConfirmList, "000000", 0.8};
inline constexpr SearchSpec kSearchChariot{"riding: kChariotList",
    136, 675, 513, 744, kChariotList, "505050", 0.9};
inline constexpr SearchSpec kSearchSafeRevive{"safe revive: kSafeReviveList",
    103, 118, 1143, 658, kSafeReviveList, "000000", 0.9};
inline constexpr SearchSpec kSearchPointReviveButton{"search point revive: kPointReviveButton",
    238, 125, 1148, 656, kPointReviveButton, "000000", 0.9};
inline constexpr SearchSpec kSearchScissors{"search scissors: kScissorsList",
    436, 121, 952, 654, kScissorsList, "000000", 0.9};
inline constexpr SearchSpec kSearchRedPacket{"search red packet: kRedPacket",
    1026, 378, 1079, 558, kRedPacket, "000000", 0.9};
inline constexpr SearchSpec kSearchChariotIcon{"invite to ride: kChariotIcon",
    136, 675, 513, 744, kChariotIcon, "505050", 0.9, 3};

std::span<const CatalogList> GroupLists();
// The word searches, named once like the template searches.
inline constexpr TextSearchSpec kSearchDetection{"checkpoint: kDetectionWords",
    1082, 500, 1260, 656, kDetectionWords, kDetectionColours, 0.9};
inline constexpr TextSearchSpec kSearchLastPointDetection{"last checkpoint: kLastPointDetectionWords",
    1088, 437, 1260, 656, kLastPointDetectionWords, kDetectionColours, 0.9};
// The region starts above the client area; the component clips it.
inline constexpr TextSearchSpec kSearchSouthSuburb{"card march: map name kSouthSuburbWord",
    1084, -9, 1255, 193, kSouthSuburbWord, kZoneNameColour, 0.9};
inline constexpr TextSearchSpec kSearchBorder{"card march: map name kBorderWord",
    1201, 1, 1235, 24, kBorderWord, kZoneNameColour, 0.9};

std::span<const SearchSpec> GroupSearches();
std::span<const TextSearchSpec> GroupTextSearches();

// The short actions of the selector.
void AutoFight(const Slot& s);
void Mount(const Slot& s);
void LockTarget(const Slot& s);
void TaskCard(const Slot& s);
void SummonChariot(const Slot& s);
void InviteToRide(const Slot& s);
void LeaveChariot(const Slot& s);

// The card march: five card points in turn, riding along on the chariot or flying when fallen off.
void CardMarch(const Slot& s);
// Clicks the safe-revive button until it is gone.
void SafeRevive(const Slot& s);
// Walk from the royal city until the map name reads "南郊" / from there until it reads "边境".
void WalkToSouthSuburb(const Slot& s);
void WalkToBorder(const Slot& s);

// Card point n at map point (x, y): wait for the chariot, revive, play the scissors, pick up red
// packets; returns when the point is done, a next-point request is taken, or on stop.
void CheckpointHandler(const Slot& s, int x, int y, int n);
void WalkToPoint(const Slot& s, int x, int y);
// The worker of one ticked slot in a press of "下一点": marks that slot's march to leave its point
// (a stopped slot keeps its stop), so each slot's request is set once per press. When a slot of
// the range is not ticked or is stopped, the row below the range says so.
void NextPointSignal(const Slot& s);
// The slots the next-point request reaches: 1 .. the highest slot among the handles in
// TaskThreads (0 when none is listed).
int SignalRange(Runtime& rt);

}  // namespace orvane
