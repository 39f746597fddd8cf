// The template lists the login, the launcher clicks and the character creation search with.
#pragma once

#include <span>

#include "automation/catalog_list.h"
#include "automation/named_search.h"

namespace orvane {

std::span<const CatalogList> LoginLists();
// The login's and the character creation's named searches, for the catalog.
std::span<const SearchSpec> LoginSearches();

}  // namespace orvane
