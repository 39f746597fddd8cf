// orvane-templatecheck: lists, for a template folder, every picture the routines use that it lacks
// or cannot be read, grouped by routine family, and every dictionary word "zk.txt" lacks. Run it
// after copying a deployment's pictures. With --sheet it also writes one self-contained HTML page:
// every picture with its thumbnail when the folder has it, and every search that uses it (region,
// delta, similarity, routine step), and every dictionary word with the searches for it. Exit code
// 0 when nothing is missing, 1 when something is.
//
//   orvane-templatecheck FOLDER [--sheet FILE.html] [--places FILE]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/utf8_path.h"
#include "templatecheck/check.h"
#include "templatecheck/sheet.h"

int main(int argc, char** argv) {
  std::string folder, sheet, places = orvane::kDesktopPlacesFile;
  orvane::CommandLine cli("orvane-templatecheck", "orvane-templatecheck FOLDER [--sheet FILE.html] [--places FILE]",
                          "Lists every picture the routines use that the template folder lacks or cannot "
                          "read, grouped by routine family, and every dictionary word its zk.txt lacks. Run "
                          "it after copying a deployment's pictures. With --sheet it also writes one "
                          "self-contained HTML page: every picture, its thumbnail when the folder has it, and "
                          "every search that uses it, and every dictionary word with the searches for it. Exit "
                          "code 0 when nothing is missing, 1 when something is, 2 on a bad argument.");
  cli->add_option("FOLDER", folder, "the template folder to check")->required()->check(orvane::PathName);
  cli->add_option("--sheet", sheet, "also write the template sheet to this HTML file")
      ->option_text("FILE.html")
      ->check(orvane::PathName);
  cli->add_option("--places", places,
                  "the desktop places file whose regions the sheet draws for the login's desktop searches "
                  "(default: the panel's, desktop_places.ini in the current folder; the built-in places "
                  "when it is missing)")
      ->option_text("FILE")
      ->check(orvane::PathName);
  if (const auto code = cli.Parse(argc, argv)) return *code;
  std::error_code ec;
  if (!std::filesystem::is_directory(orvane::platform::Utf8Path(folder), ec)) return cli.Mistake(folder + " is not a folder");
  const auto names = orvane::CatalogNames();
  const auto missing = orvane::tools::CheckTemplateFolder(folder, names);
  std::fputs(orvane::tools::FormatReport(missing, names.size()).c_str(), stdout);
  if (!sheet.empty()) {
    std::ofstream out(sheet, std::ios::binary | std::ios::trunc);
    const bool have_places = std::filesystem::is_regular_file(orvane::platform::Utf8Path(places), ec);
    std::vector<std::string> place_problems;
    const orvane::DesktopPlaces desktop = orvane::DesktopPlaces::Load(places, &place_problems);
    for (const std::string& problem : place_problems)
      std::fprintf(stderr, "orvane-templatecheck: %s; the line is skipped\n", problem.c_str());
    const orvane::tools::SheetInput input{folder,
                                          names,
                                          orvane::CatalogSearches(desktop),
                                          orvane::CatalogTextSearches(),
                                          missing,
                                          have_places ? places : "the built-in desktop places"};
    out << orvane::tools::TemplateSheet(input);
    if (!out) {
      std::fprintf(stderr, "orvane-templatecheck: cannot write %s\n", sheet.c_str());
      return 2;
    }
    std::printf("sheet written to %s\n", sheet.c_str());
  }
  return missing.empty() ? 0 : 1;
}
