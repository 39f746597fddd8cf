// The command-line options the simulated launcher and taskbar share: their picture folder and their
// desktop places file.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "simclient/places.h"

namespace orvane::sim {

class DesktopOptions {
 public:
  // Adds --templates and --places to `cli`; read them after it has parsed.
  explicit DesktopOptions(CommandLine& cli) : program_(cli->get_name()) {
    cli->add_option("--templates", templates_,
                    "the pictures it shows (default: $ORVANE_SIM_TEMPLATES, else its own folder)")
        ->option_text("FOLDER")
        ->envname("ORVANE_SIM_TEMPLATES")
        ->check(PathName);
    cli->add_option("--places", places_,
                    "the desktop places (default: $ORVANE_DESKTOP_PLACES, else desktop_places.ini beside it, "
                    "else in the working folder)")
        ->option_text("FILE")
        ->envname("ORVANE_DESKTOP_PLACES")
        ->check(PathName);
  }
  DesktopOptions(const DesktopOptions&) = delete;  // the command line writes into this one

  std::string Templates(const std::filesystem::path& program_folder) const {
    return templates_.empty() ? program_folder.string() : templates_;
  }
  // A line of the file that is wrong is skipped with a warning on standard error.
  Places LoadPlaces(const std::filesystem::path& program_folder) const {
    std::vector<std::string> problems;
    const Places places =
        Places::Load(places_.empty() ? PlacesFile(program_folder) : std::filesystem::path(places_), &problems);
    for (const std::string& problem : problems)
      std::fprintf(stderr, "%s: %s; the line is skipped\n", program_.c_str(), problem.c_str());
    return places;
  }

 private:
  std::string program_, templates_, places_;
};

}  // namespace orvane::sim
