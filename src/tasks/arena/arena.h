// Ranked arena (button 段位1, selector 组合框2): enter the junior arena, keep signing up for the
// remaining matches, or go back out to the royal city.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "automation/catalog_list.h"
#include "automation/named_search.h"
#include "automation/slot.h"

namespace orvane {

// Template lists, exactly as they are passed to the component.
inline constexpr const char* kActivityButtonList =
    "段位赛的图\\\\玩法活动.bmp|段位赛的图\\\\玩法活动1.bmp";
inline constexpr const char* kCompetitionTabList =
    "段位赛的图\\\\竞技的竞.bmp|段位赛的图\\\\竞技的竞被选中状态.bmp";
inline constexpr const char* kArenaEntryList =
    "段位赛的图\\\\段位位.bmp|段位赛的图\\\\段位新.bmp|段位赛的图\\\\段位新1.bmp|段位赛的图\\\\段位头.bmp";
inline constexpr const char* kJuniorEntryList = "段位赛的图\\\\段位选择1.bmp|段位赛的图\\\\初级段位.bmp";
inline constexpr const char* kRankTabList =
    "段位赛的图\\\\段位里小段.bmp|段位赛的图\\\\段位里段.bmp|段位赛的图\\\\段位段.bmp";
inline constexpr const char* kSignUpList = "段位赛的图\\\\段位报名.bmp|段位赛的图\\\\段位报名1.bmp";
inline constexpr const char* kContinueSignUp = "段位赛的图\\\\段位继续报名.bmp";
inline constexpr const char* kCoachmanList =
    "段位赛的图\\\\车夫.bmp|段位赛的图\\\\车夫1.bmp|段位赛的图\\\\车夫2.bmp|段位赛的图\\\\车夫3.bmp";
inline constexpr const char* kReturnIcon = "段位赛的图\\\\返回图标.bmp";
inline constexpr const char* kReturnScrollList = "回城卷\\\\回城卷.bmp|回城卷\\\\回城卷1.bmp|回城卷\\\\回城卷2.bmp";

// Successful sign-ups after which the sign-up routine ends, two minutes apart.
inline constexpr int kArenaSignUpLimit = 16;
inline constexpr int64_t kSignUpInterval = 120'000;

// A local date and time of day.
struct CalendarTime {
  int year, month, day, hour, minute, second;
};
CalendarTime LocalCalendarTime();
// "%d年%d月%d日", then "%d时%d分%d秒" when the seconds are not zero, else "%d时%d分" when the
// minutes are not, else "%d时" when the hour is not, else nothing. No leading zeros.
std::string DateTimeText(const CalendarTime& t);

// "初级场": through the activity panel's competition tab into the junior arena.
void JuniorArenaRoutine(const Slot& s);
// "会自动继续报名剩下所有场次": signs up again every two minutes, at most 16 times; the start time
// shows in the row at the beginning and at the end.
void ArenaSignUpRoutine(const Slot& s);
// "出段位场": return scroll, map, coachman, then the return icon twice.
void LeaveArenaRoutine(const Slot& s);
// Right-clicks a return scroll in the item bar when there is one.
void UseReturnScroll(const Slot& s);

// The searches of the routines, named once: the routines call them and the catalog lists them.
inline constexpr SearchSpec kSearchActivityButton{"junior arena routine: kActivityButtonList",
    555, 2, 666, 44, kActivityButtonList, "505050", 0.9};
inline constexpr SearchSpec kSearchCompetitionTab{"junior arena routine: kCompetitionTabList",
    185, 615, 309, 688, kCompetitionTabList, "505050", 0.9};
inline constexpr SearchSpec kSearchArenaEntry{"junior arena routine: kArenaEntryList",
    197, 171, 532, 335, kArenaEntryList, "505050", 0.9, 3};
inline constexpr SearchSpec kSearchJuniorEntry{"junior arena routine: kJuniorEntryList",
    437, 285, 754, 536, kJuniorEntryList, "505050", 0.9};
inline constexpr SearchSpec kSearchRankTab{"arena sign up routine: kRankTabList",
    1174, 288, 1269, 585, kRankTabList, "505050", 0.9};
inline constexpr SearchSpec kSearchSignUp{"arena sign up routine: kSignUpList",
    759, 567, 888, 596, kSignUpList, "505050", 0.9};
inline constexpr SearchSpec kSearchContinueSignUp{"arena sign up routine: kContinueSignUp",
    640, 563, 786, 608, kContinueSignUp, "505050", 0.9};
inline constexpr SearchSpec kSearchCoachman{"leave arena routine: kCoachmanList",
    340, 31, 1120, 589, kCoachmanList, "505050", 0.9};
inline constexpr SearchSpec kSearchReturnIcon{"leave arena routine: kReturnIcon",
    0, 0, 840, 596, kReturnIcon, "505050", 0.9};
inline constexpr SearchSpec kSearchReturnScroll{"use return scroll: kReturnScrollList",
    78, 660, 1166, 798, kReturnScrollList, "000000", 0.9};

std::span<const CatalogList> ArenaLists();
std::span<const SearchSpec> ArenaSearches();

}  // namespace orvane
