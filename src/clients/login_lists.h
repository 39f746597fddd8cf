// The template lists the login, the launcher clicks and the character creation search with.
#pragma once

#include <span>

#include "automation/catalog_list.h"

namespace orvane {

std::span<const CatalogList> LoginLists();

}  // namespace orvane
