/*
 * Gathers the template lists, word lists and named searches of the routine families into flat
 * vectors and answers which searches use a given template or word. The gathering functions build a
 * new vector on each call and keep no state. Template names are compared and made distinct by the
 * path TemplatePath gives them, while dictionary words are compared exactly as written. Lists are
 * split at "|" here, entry by entry.
 */
#include "catalog/catalog.h"

#include <set>
#include <span>
#include <utility>

#include "automation/game_steps.h"
#include "clients/login_lists.h"
#include "tasks/arena/arena.h"
#include "tasks/exchange/exchange.h"
#include "tasks/family/family.h"
#include "tasks/group/group.h"
#include "tasks/territory/territory.h"
#include "tasks/questline/quest_searches.h"
#include "tasks/travel/dragonfly_travel.h"

namespace orvane {

std::vector<CatalogList> CatalogLists() {
  std::vector<CatalogList> lists;
  // One line per family, in the order the panel's subsystems are numbered.
  const std::span<const CatalogList> families[] = {
      CommonLists(),
      LoginLists(),
      TerritoryLists(),
      TravelLists(),
      GroupLists(),
      QuestlineLists(),
      ArenaLists(),
      ExchangeLists(),
      FamilyLists(),
  };
  for (auto family : families) lists.insert(lists.end(), family.begin(), family.end());
  return lists;
}

std::vector<CatalogSearch> CatalogSearches(const DesktopPlaces& places) {
  std::vector<CatalogSearch> searches;
  const std::pair<const char*, std::span<const SearchSpec>> families[] = {
      {"common", CommonSearches()},     {"login", LoginSearches()},     {"territory", TerritorySearches()}, {"travel", TravelSearches()},
      {"group", GroupSearches()},       {"questline", QuestlineSearches()},
      {"arena", ArenaSearches()},       {"exchange", ExchangeSearches()},
      {"family", FamilySearches()},
  };
  // Copying a SearchSpec copies its pointers and not the text behind them, so the strings a family
  // names must outlive the returned vector.
  for (const auto& [family, list] : families)
    for (const SearchSpec& search : list) searches.push_back({family, search});
  // These depend on places, so they are fetched apart from the table above and land at the very
  // end, separate from the other "login" entries.
  for (const SearchSpec& search : LoginDesktopSearches(places)) searches.push_back({"login", search});
  return searches;
}

std::vector<CatalogTextSearch> CatalogTextSearches() {
  std::vector<CatalogTextSearch> searches;
  const std::pair<const char*, std::span<const TextSearchSpec>> families[] = {
      {"common", CommonTextSearches()},
      {"group", GroupTextSearches()},
      {"exchange", ExchangeTextSearches()},
      {"family", FamilyTextSearches()},
  };
  for (const auto& [family, list] : families)
    for (const TextSearchSpec& search : list) searches.push_back({family, search});
  return searches;
}

namespace {

// Folds only the ASCII letters A to Z and leaves other bytes as they are, whatever the locale.
std::string Folded(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// Whether one entry of the "|"-separated `list`, as `key` makes it, is `wanted`.
template <class Key>
bool ListHolds(const std::string& list, const std::string& wanted, Key key) {
  // Compares whole entries, so "a.bmp" is not found in "ba.bmp|c.bmp". Empty entries are compared
  // too: an empty wanted text matches "x||y".
  std::string::size_type start = 0;
  for (;;) {
    const auto bar = list.find('|', start);
    if (key(list.substr(start, bar - start)) == wanted) return true;
    if (bar == std::string::npos) return false;
    start = bar + 1;
  }
}

}  // namespace

std::vector<CatalogSearch> SearchesUsing(const std::vector<CatalogSearch>& searches, const std::string& path) {
  std::vector<CatalogSearch> uses;
  // The path is folded but not normalised, so it must already have the form TemplatePath returns;
  // one written with backslashes matches nothing. The entry "Pic\A.bmp" becomes "Pic/A.bmp" and
  // then "pic/a.bmp" before the comparison. A search is returned once even if several of its
  // entries match.
  const std::string wanted = Folded(path);
  for (const CatalogSearch& s : searches)
    if (ListHolds(s.search.list, wanted, [](const std::string& name) { return Folded(TemplatePath(name)); }))
      uses.push_back(s);
  return uses;
}

std::vector<CatalogTextSearch> TextSearchesUsing(const std::vector<CatalogTextSearch>& searches,
                                                 const std::string& word) {
  // An empty word returns no searches; without the test below it would match each list that has an
  // empty entry. Letter case counts here, unlike for templates.
  std::vector<CatalogTextSearch> uses;
  for (const CatalogTextSearch& s : searches)
    if (!word.empty() && ListHolds(s.search.words, word, [](const std::string& entry) { return entry; }))
      uses.push_back(s);
  return uses;
}

std::string TemplatePath(const std::string& name) {
  std::string path;
  // Trailing dots and blanks of each part are dropped, as the component resolves names.
  auto end_part = [&path] {
    while (!path.empty() && (path.back() == '.' || path.back() == ' ')) path.pop_back();
  };
  for (char c : name) {
    const bool separator = c == '\\' || c == '/';
    if (separator) end_part();
    // Drops a separator at the start or after another one. Because end_part runs first, a part
    // made only of dots vanishes with its separator: "a/./b" is cut back to "a/" at the second
    // slash, which is then skipped, giving "a/b".
    if (separator && (path.empty() || path.back() == '/')) continue;
    path += separator ? '/' : c;
  }
  end_part();
  return path;
}

std::vector<CatalogName> CatalogNames() {
  std::vector<CatalogName> names;
  // The flag is part of the key, so a word and a template with the same text are both kept.
  // Templates are told apart by path: "pic\a.bmp" and "pic//a.bmp" give one entry under the first
  // spelling, but "A.bmp" and "a.bmp" give two, as case is not folded.
  std::set<std::pair<bool, std::string>> seen;
  for (const CatalogList& list : CatalogLists()) {
    const std::string text = list.list;
    std::string::size_type start = 0;
    for (;;) {
      const auto bar = text.find('|', start);
      const std::string name = text.substr(start, bar - start);
      const std::string path = list.words ? name : TemplatePath(name);
      // The empty test comes first so that an empty entry is never put into seen.
      if (!name.empty() && seen.insert({list.words, path}).second) {
        names.push_back({list.family, name, path, list.words});
      }
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  }
  return names;
}

}  // namespace orvane
