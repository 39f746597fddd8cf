#include "clients/login_lists.h"

#include <iterator>
#include <string>
#include <vector>

#include "clients/character_creation.h"
#include "clients/login_checks.h"
#include "clients/one_click_login.h"
#include "form/form_model.h"

namespace orvane {

namespace {

// Every country's list entry, chosen ("蓝") and not ("白"), as the creation screen's country loop
// names them.
const char* CountryEntries() {
  static const std::string list = [] {
    FormModel form;
    std::string text;
    for (const std::string& country : form.组合框6.Items()) {
      for (const char* shade : {"蓝", "白"}) {
        if (!text.empty()) text += "|";
        text += CountryEntry(country, shade);
      }
    }
    return text;
  }();
  return list.c_str();
}

}  // namespace

std::span<const CatalogList> LoginLists() {
  static const std::vector<CatalogList> lists = {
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
  return lists;
}

std::span<const SearchSpec> LoginSearches() {
  static constexpr SearchSpec named[] = {
      kSearchInGame,   kSearchBag,      kSearchKeypad,        kSearchCreation,     kSearchLoginDialog,
      kSearchPortrait, kSearchCreationNameLabel, kSearchFemale, kSearchFinishButton, kSearchCreationEnter,
  };
  static const std::vector<SearchSpec> searches = [] {
    std::vector<SearchSpec> all(std::begin(named), std::end(named));
    all.push_back(CountryListSearch(kCountryFrameList));
    all.push_back(CountryListSearch(CountryEntries()));  // each entry is searched alone
    return all;
  }();
  return searches;
}

std::vector<SearchSpec> LoginDesktopSearches(const DesktopPlaces& places) {
  return {LauncherSearch(places), PasswordLauncherSearch(places), TaskbarSearch(places, places.taskbar_left)};
}

}  // namespace orvane
