// One-click character creation: log a new account in, name a character, pick its country and
// gender, finish and enter the game.
#pragma once

#include <string>

#include "automation/named_search.h"
#include "automation/slot.h"

namespace orvane {

enum class NewLoginEnd {
  CreationScreen,  // the character creation screen is up ("账号登录完毕" written)
  EnteredGame,     // the account already had a character and entered the game
  Stopped,
};

NewLoginEnd NewAccountLoginRoutine(const Slot& s, const std::string& line);
void OneClickCreateRoutine(const Slot& s);
void CreationScreenRoutine(const Slot& s);

inline constexpr const char* kPortraitList = "新区功能\\\\一键创号\\\\荐字.bmp|新区功能\\\\一键创号\\\\选择肖像选字.bmp";
inline constexpr const char* kNameLabel = "新区功能\\\\一键创号\\\\起号名字.bmp";
inline constexpr const char* kCountryFrameList =
    "新区功能\\\\起号任务\\\\国家\\\\起号国家框.bmp|新区功能\\\\起号任务\\\\国家\\\\起号国家框1.bmp";
inline constexpr const char* kFemaleList =
    "新区功能\\\\一键创号\\\\选择女.bmp|新区功能\\\\一键创号\\\\选择女1.bmp|"
    "新区功能\\\\一键创号\\\\已选择女.bmp|新区功能\\\\一键创号\\\\已选择女1.bmp";
inline constexpr const char* kFinishButton = "新区功能\\\\起号任务\\\\国家\\\\起号界面完成.bmp";
inline constexpr const char* kCreationEnterButton = "新区功能\\\\起号任务\\\\国家\\\\进入游戏.bmp";

// The country list is searched one entry (CountryEntry) or the frame at a time, always alike.
constexpr SearchSpec CountryListSearch(const char* list) {
  return {"character creation: country list", 62, 516, 252, 693, list, "505050", 0.9, 3};
}
// The creation's searches, named once: the routine calls them and the catalog lists them.
inline constexpr SearchSpec kSearchPortrait{"character creation: portrait page", 78, 76, 247, 149, kPortraitList,
                                            "000000", 0.9};
inline constexpr SearchSpec kSearchCreationNameLabel{"character creation: name label", 53, 231, 110, 255,
                                                     kNameLabel, "000000", 0.9};
inline constexpr SearchSpec kSearchFemale{"character creation: female", 150, 441, 202, 497, kFemaleList, "505050",
                                          0.9, 3};
inline constexpr SearchSpec kSearchFinishButton{"character creation: finish", 324, 636, 685, 760, kFinishButton,
                                                "505050", 0.9, 3};
inline constexpr SearchSpec kSearchCreationEnter{"character creation: enter the game", 324, 636, 685, 760,
                                                 kCreationEnterButton, "505050", 0.9, 3};
// A country's entry in the list: "蓝" when chosen, "白" when not.
std::string CountryEntry(const std::string& country, const char* shade);

}  // namespace orvane
