// Where the launcher and the taskbar strip show on the desktop: the same "desktop_places.ini"
// (name=value lines) the one-click login reads, with the same names and defaults, so both agree.
#pragma once

#include <filesystem>
#include <string>

#include "clients/desktop_places.h"

namespace orvane::sim {

using Places = DesktopPlaces;

inline constexpr const char* kPlacesFile = kDesktopPlacesFile;

// The places file a desktop program uses: $ORVANE_DESKTOP_PLACES, else the one beside the program,
// else the one in the current folder (which may not exist).
std::filesystem::path PlacesFile(const std::filesystem::path& program_folder);

// The folder of the running program.
std::filesystem::path ProgramFolder();

}  // namespace orvane::sim
