// Every template list and dictionary word the routines use, enumerable by tools: the template check
// and the simulated client's picture generator read it. Each family exposes its own lists; this is
// the one place that gathers them.
#pragma once

#include <string>
#include <vector>

#include "automation/catalog_list.h"
#include "automation/named_search.h"
#include "clients/desktop_places.h"

namespace orvane {

struct CatalogName {
  std::string family;
  std::string name;  // as written in the list
  std::string path;  // relative file path: folders separated by "/"
  bool word;
};

std::vector<CatalogList> CatalogLists();

// One template search a routine makes, with its family.
struct CatalogSearch {
  std::string family;
  SearchSpec search;
};
// Every search the families name (src/automation/named_search.h), the login's desktop searches
// where `places` put them.
std::vector<CatalogSearch> CatalogSearches(const DesktopPlaces& places = DesktopPlaces());
// The searches whose list holds the template `path` (as CatalogName::path, letter case ignored).
std::vector<CatalogSearch> SearchesUsing(const std::vector<CatalogSearch>& searches, const std::string& path);

// One dictionary-word search a routine makes, with its family.
struct CatalogTextSearch {
  std::string family;
  TextSearchSpec search;
};
std::vector<CatalogTextSearch> CatalogTextSearches();
// The word searches whose list holds `word`.
std::vector<CatalogTextSearch> TextSearchesUsing(const std::vector<CatalogTextSearch>& searches,
                                                 const std::string& word);
// Every distinct non-empty name of every list, first use first.
std::vector<CatalogName> CatalogNames();
// A template name as a relative path: runs of "\" or "/" become one "/".
std::string TemplatePath(const std::string& name);

}  // namespace orvane
