// orvane-templatecheck: lists, for a template folder, every picture the routines use that it lacks
// or cannot be read, grouped by routine family, and every dictionary word "zk.txt" lacks. Run it
// after copying a deployment's pictures. Exit code 0 when nothing is missing, 1 when something is.
//
//   orvane-templatecheck FOLDER
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/command_line.h"
#include "templatecheck/check.h"

int main(int argc, char** argv) {
  std::string folder;
  orvane::CommandLine cli("orvane-templatecheck", "orvane-templatecheck FOLDER",
                          "Lists every picture the routines use that the template folder lacks or cannot "
                          "read, grouped by routine family, and every dictionary word its zk.txt lacks. Run "
                          "it after copying a deployment's pictures. Exit code 0 when nothing is missing, 1 "
                          "when something is, 2 on a bad argument.");
  cli->add_option("FOLDER", folder, "the template folder to check")->required()->check(orvane::PathName);
  if (const auto code = cli.Parse(argc, argv)) return *code;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return cli.Mistake(folder + " is not a folder");
  const auto names = orvane::CatalogNames();
  const auto missing = orvane::tools::CheckTemplateFolder(folder, names);
  std::fputs(orvane::tools::FormatReport(missing, names.size()).c_str(), stdout);
  return missing.empty() ? 0 : 1;
}
