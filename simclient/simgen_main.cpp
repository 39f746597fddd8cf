// orvane-simgen: writes the simulated client's pictures and dictionary into a folder: a distinct,
// deterministic BMP for every template name the routines use (folders created) and "zk.txt" with
// every dictionary word. The folder then serves as the program folder of the demo and the tests.
//
//   orvane-simgen FOLDER
#include <cstdio>
#include <filesystem>

#include "catalog/catalog.h"
#include "simclient/art.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvane-simgen FOLDER\n");
    return 2;
  }
  std::vector<orvane::sim::ArtName> names;
  for (const orvane::CatalogName& n : orvane::CatalogNames()) names.push_back({n.path, n.word});
  std::error_code ec;
  std::filesystem::create_directories(argv[1], ec);
  const auto problems = orvane::sim::WriteArt(argv[1], names);
  for (const auto& p : problems) std::fprintf(stderr, "orvane-simgen: %s\n", p.c_str());
  if (!problems.empty()) return 1;
  std::printf("%zu names written to %s\n", names.size(), argv[1]);
  return 0;
}
