// One-click character creation: log a new account in, name a character, pick its country and
// gender, finish and enter the game.
#pragma once

#include <string>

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
// A country's entry in the list: "蓝" when chosen, "白" when not.
std::string CountryEntry(const std::string& country, const char* shade);

}  // namespace orvane
