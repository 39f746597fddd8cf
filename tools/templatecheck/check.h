// The template check: which names of the catalog a template folder cannot serve.
#pragma once

#include <string>
#include <vector>

#include "catalog/catalog.h"

namespace orvane::tools {

struct MissingName {
  std::string family;
  std::string name;    // template path, or the word
  std::string reason;  // "missing", or why the picture was refused
  bool word = false;
};

// Every template name of `names` without a readable picture under `folder` (names resolved as the
// engine resolves them), then every word that "zk.txt" there cannot show (no entry for the word and
// not every one of its characters). A missing or unreadable dictionary makes every word missing.
std::vector<MissingName> CheckTemplateFolder(const std::string& folder,
                                             const std::vector<CatalogName>& names);

// The report: missing names grouped by family, words last, and a closing count.
std::string FormatReport(const std::vector<MissingName>& missing, size_t checked);

}  // namespace orvane::tools
