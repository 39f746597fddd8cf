// The template sheet: one self-contained HTML page that shows, per family and picture, whether a
// template folder has it (with a thumbnail), and every search that uses it: its region drawn on a
// 1280x800 frame, its delta, similarity and direction, and the routine step that makes it.
#pragma once

#include <string>
#include <vector>

#include "catalog/catalog.h"

namespace orvane::tools {

std::string TemplateSheet(const std::string& folder, const std::vector<CatalogName>& names,
                          const std::vector<CatalogSearch>& searches);

}  // namespace orvane::tools
