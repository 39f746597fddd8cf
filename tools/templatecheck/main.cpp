// orvane-templatecheck: lists, for a template folder, every picture the routines use that it lacks
// or cannot be read, grouped by routine family, and every dictionary word "zk.txt" lacks. Run it
// after copying a deployment's pictures. With --sheet it also writes one self-contained HTML page:
// every picture with its thumbnail when the folder has it, and every search that uses it (region,
// delta, similarity, routine step). Exit code 0 when nothing is missing, 1 when something is.
//
//   orvane-templatecheck FOLDER [--sheet FILE.html]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "templatecheck/check.h"
#include "templatecheck/sheet.h"

int main(int argc, char** argv) {
  std::string folder, sheet;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--sheet" && i + 1 < argc) {
      sheet = argv[++i];
    } else if (folder.empty() && !a.empty() && a[0] != '-') {
      folder = a;
    } else {
      folder.clear();
      break;
    }
  }
  if (folder.empty()) {
    std::fprintf(stderr, "usage: orvane-templatecheck FOLDER [--sheet FILE.html]\n");
    return 2;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    std::fprintf(stderr, "orvane-templatecheck: %s is not a folder\n", folder.c_str());
    return 2;
  }
  const auto names = orvane::CatalogNames();
  const auto missing = orvane::tools::CheckTemplateFolder(folder, names);
  std::fputs(orvane::tools::FormatReport(missing, names.size()).c_str(), stdout);
  if (!sheet.empty()) {
    std::ofstream out(sheet, std::ios::binary | std::ios::trunc);
    out << orvane::tools::TemplateSheet(folder, names, orvane::CatalogSearches());
    if (!out) {
      std::fprintf(stderr, "orvane-templatecheck: cannot write %s\n", sheet.c_str());
      return 2;
    }
    std::printf("sheet written to %s\n", sheet.c_str());
  }
  return missing.empty() ? 0 : 1;
}
