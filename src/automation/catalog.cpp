#include "automation/catalog.h"

#include <set>

#include "automation/game_steps.h"
#include "clients/character_creation.h"
#include "clients/login_checks.h"
#include "clients/one_click_login.h"

namespace orvane {

namespace {

// Every country's list entry, chosen ("蓝") and not ("白"), as the creation screen's country loop
// names them.
const char* CountryEntries() {
  static const std::string list = [] {
    std::string text;
    for (const char* country : {"楚国", "吴国", "魏国", "燕国", "齐国", "宋国", "周国", "唐国", "赵国", "汉国"}) {
      for (const char* shade : {"蓝", "白"}) {
        // As CountryEntry() in clients/character_creation.cpp writes them.
        if (!text.empty()) text += "|";
        text += std::string("新区功能\\\\起号任务\\\\国家\\\\起号") + country + shade + ".bmp";
      }
    }
    return text;
  }();
  return list.c_str();
}

}  // namespace

std::vector<CatalogList> CatalogLists() {
  return {
      {"common", "kConfirmList", kConfirmList, false},
      {"common", "kCloseListWithMap", kCloseListWithMap, false},
      {"common", "kReviveList", kReviveList, false},
      {"common", "kDragonflyItemList", kDragonflyItemList, false},
      {"common", "kDragonflyConfirmList", kDragonflyConfirmList, false},
      {"common", "kDailyIconList", kDailyIconList, false},
      {"common", "kMapIndicator", kMapIndicator, false},
      {"common", "kDragonflyPanel", kDragonflyPanel, false},
      {"common", "kCharacterSelectWord", kCharacterSelectWord, true},
      {"login", "kInGameList", kInGameList, false},
      {"login", "kBagList", kBagList, false},
      {"login", "kKeypadList", kKeypadList, false},
      {"login", "kCreationList", kCreationList, false},
      {"login", "kLoginDialogList", kLoginDialogList, false},
      {"login", "kPortraitList", kPortraitList, false},
      {"login", "kNameLabel", kNameLabel, false},
      {"login", "kCountryFrameList", kCountryFrameList, false},
      {"login", "CountryEntry", CountryEntries(), false},
      {"login", "kFemaleList", kFemaleList, false},
      {"login", "kFinishButton", kFinishButton, false},
      {"login", "kCreationEnterButton", kCreationEnterButton, false},
      {"login", "kLauncherTemplate", kLauncherTemplate, false},
      {"login", "kPasswordLauncherTemplate", kPasswordLauncherTemplate, false},
      {"login", "kTaskbarTemplate", kTaskbarTemplate, false},
  };
}

std::string TemplatePath(const std::string& name) {
  std::string path;
  for (char c : name) {
    const bool separator = c == '\\' || c == '/';
    if (separator && (path.empty() || path.back() == '/')) continue;
    path += separator ? '/' : c;
  }
  return path;
}

std::vector<CatalogName> CatalogNames() {
  std::vector<CatalogName> names;
  std::set<std::pair<bool, std::string>> seen;
  for (const CatalogList& list : CatalogLists()) {
    const std::string text = list.list;
    std::string::size_type start = 0;
    for (;;) {
      const auto bar = text.find('|', start);
      const std::string name = text.substr(start, bar - start);
      if (!name.empty() && seen.insert({list.words, name}).second) {
        names.push_back({list.family, name, list.words ? name : TemplatePath(name), list.words});
      }
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  }
  return names;
}

}  // namespace orvane
