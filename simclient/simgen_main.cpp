// orvane-simgen: writes the simulated client's pictures and dictionary into a folder: a distinct,
// deterministic BMP for every template name the routines use (folders created) and "zk.txt" with
// every dictionary word. The folder then serves as the program folder of the demo and the tests.
//
//   orvane-simgen FOLDER
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/command_line.h"
#include "catalog/catalog.h"
#include "platform/utf8_path.h"
#include "simclient/art.h"

int main(int argc, char** argv) {
  std::string folder;
  orvane::CommandLine cli("orvane-simgen", "orvane-simgen FOLDER",
                          "Writes the simulated client's pictures and dictionary into FOLDER: a distinct, "
                          "deterministic BMP for every template name the routines use (folders created) "
                          "and zk.txt with every dictionary word. The folder then serves as the program "
                          "folder of the demo and the tests.");
  cli->add_option("FOLDER", folder, "where to write (created when missing)")
      ->required()
      ->check(orvane::PathName);
  if (const auto code = cli.Parse(argc, argv)) return *code;
  std::vector<orvane::sim::ArtName> names;
  for (const orvane::CatalogName& n : orvane::CatalogNames()) names.push_back({n.path, n.word});
  const std::filesystem::path root = orvane::platform::Utf8Path(folder);
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  const auto problems = orvane::sim::WriteArt(root, names);
  for (const auto& p : problems) std::fprintf(stderr, "orvane-simgen: %s\n", p.c_str());
  if (!problems.empty()) return 1;
  std::printf("%zu names written to %s\n", names.size(), folder.c_str());
  return 0;
}
