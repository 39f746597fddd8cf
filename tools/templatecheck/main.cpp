// orvane-templatecheck: lists, for a template folder, every picture the routines use that it lacks
// or cannot be read, grouped by routine family, and every dictionary word "zk.txt" lacks. Run it
// after copying a deployment's pictures. Exit code 0 when nothing is missing, 1 when something is.
//
//   orvane-templatecheck FOLDER
#include <cstdio>
#include <filesystem>

#include "templatecheck/check.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvane-templatecheck FOLDER\n");
    return 2;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(argv[1], ec)) {
    std::fprintf(stderr, "orvane-templatecheck: %s is not a folder\n", argv[1]);
    return 2;
  }
  const auto names = orvane::CatalogNames();
  const auto missing = orvane::tools::CheckTemplateFolder(argv[1], names);
  std::fputs(orvane::tools::FormatReport(missing, names.size()).c_str(), stdout);
  return missing.empty() ? 0 : 1;
}
