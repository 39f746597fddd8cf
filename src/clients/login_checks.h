// The login form's checks and fixed places, shared by the account login and the new-account login.
#pragma once

#include <string>
#include <utility>

#include "automation/named_search.h"
#include "automation/slot.h"

namespace orvane {

inline constexpr const char* kInGameList = "进入游戏.bmp|包裹栏.bmp";
inline constexpr const char* kBagList = "包裹栏.bmp";
inline constexpr const char* kKeypadList = "小键盘回车.bmp";
inline constexpr const char* kCreationList =
    "新区功能\\\\一键创号\\\\荐字.bmp|新区功能\\\\一键创号\\\\选择肖像选字.bmp";
inline constexpr const char* kLoginDialogList = "登录确定.bmp";

// The searches of these checks, named once: the checks call them and the catalog lists them.
inline constexpr SearchSpec kSearchInGame{"login: character selection or in game", 410, 697, 862, 796,
                                          kInGameList, "000000", 0.9};
inline constexpr SearchSpec kSearchBag{"login: in game (inventory bar)", 410, 697, 862, 796, kBagList, "000000",
                                       0.9};
inline constexpr SearchSpec kSearchKeypad{"login: password keypad", 74, 204, 941, 690, kKeypadList, "000000", 0.9};
inline constexpr SearchSpec kSearchCreation{"login: character creation shows", 78, 76, 247, 149, kCreationList,
                                            "000000", 0.9};
inline constexpr SearchSpec kSearchLoginDialog{"login: login dialog", 394, 301, 624, 462, kLoginDialogList,
                                               "000000", 0.9};

// The character selection's enter button or the game's inventory bar.
inline FindResult InGameCheck(const Slot& s) {
  return s.Search(kSearchInGame);
}
inline FindResult BagCheck(const Slot& s) {
  return s.Search(kSearchBag);
}
inline FindResult KeypadCheck(const Slot& s) {
  return s.Search(kSearchKeypad);
}
inline FindResult CreationCheck(const Slot& s) {
  return s.Search(kSearchCreation);
}
inline FindResult LoginDialogCheck(const Slot& s) {
  return s.Search(kSearchLoginDialog);
}

struct FormPlace {
  int x, y;
};
inline constexpr FormPlace kAccountField{861, 278};
inline constexpr FormPlace kPasswordField{882, 304};
inline constexpr FormPlace kLoginButton{772, 375};
inline constexpr FormPlace kLoginDialogButton{514, 399};
inline constexpr FormPlace kCharacterEntry{262, 363};

inline constexpr int kBackspace = 8, kDelete = 46, kEnter = 13;

// An account line "account=password[=…]": the account and the password (empty when it has none).
std::pair<std::string, std::string> SplitAccountLine(const std::string& line);

// 25 Backspace/Delete pairs for the account field; 20 Backspaces for the password field.
void ClearAccountField(const Slot& s);
void ClearPasswordField(const Slot& s);

}  // namespace orvane
