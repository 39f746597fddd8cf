// The template lists the login, the launcher clicks and the character creation search with.
#pragma once

#include <span>
#include <vector>

#include "automation/catalog_list.h"
#include "automation/named_search.h"

namespace orvane {

std::span<const CatalogList> LoginLists();
// The login's and the character creation's named searches, for the catalog.
std::span<const SearchSpec> LoginSearches();
struct DesktopPlaces;
// The login's searches on the desktop, where `places` put them (the taskbar's from its left end).
std::vector<SearchSpec> LoginDesktopSearches(const DesktopPlaces& places);

}  // namespace orvane
