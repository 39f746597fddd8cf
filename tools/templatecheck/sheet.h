// The template sheet: one self-contained HTML page that shows, per family and picture, whether a
// template folder has it (with a thumbnail), and every search that uses it: its region drawn on a
// 1280x800 frame (a desktop search's on the screen), its delta, similarity and direction, and the
// routine step that makes it; then every dictionary word, whether "zk.txt" can show it, and every
// search for it with its region, colours and similarity.
#pragma once

#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "templatecheck/check.h"

namespace orvane::tools {

struct SheetInput {
  std::string folder;
  std::vector<CatalogName> names;
  std::vector<CatalogSearch> searches;
  std::vector<CatalogTextSearch> text_searches;
  std::vector<MissingName> missing;  // the folder's check: which words "zk.txt" cannot show
  std::string places;                // where the desktop searches' regions come from
};

std::string TemplateSheet(const SheetInput& input);

}  // namespace orvane::tools
