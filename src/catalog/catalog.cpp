#include "catalog/catalog.h"

#include <set>

#include "automation/game_steps.h"
#include "clients/login_lists.h"
#include "tasks/arena/arena.h"
#include "tasks/exchange/exchange.h"
#include "tasks/group/group.h"
#include "tasks/questline/quest_lists.h"
#include "tasks/travel/dragonfly_travel.h"

namespace orvane {

std::vector<CatalogList> CatalogLists() {
  std::vector<CatalogList> lists;
  // One line per family, in the order the panel's subsystems are numbered.
  const std::span<const CatalogList> families[] = {
      CommonLists(),
      LoginLists(),
      TravelLists(),
      GroupLists(),
      QuestlineLists(),
      ArenaLists(),
      ExchangeLists(),
  };
  for (auto family : families) lists.insert(lists.end(), family.begin(), family.end());
  return lists;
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
