// Where the launcher and the taskbar strip show on the desktop: the same "desktop_places.ini"
// (name=value lines) the one-click login reads, with the same names and defaults, so both agree.
#pragma once

#include <filesystem>
#include <string>

namespace orvane::sim {

struct Places {
  int launcher_x1 = 1292, launcher_y1 = 670, launcher_x2 = 1481, launcher_y2 = 757;
  int launcher_click_x = 1482, launcher_click_y = 716;
  int password_x1 = 1126, password_y1 = 432, password_x2 = 1190, password_y2 = 461;
  int password_click_x = 1356, password_click_y = 119;
  int taskbar_left = 30, taskbar_y1 = 1045, taskbar_right = 1669, taskbar_y2 = 1079;
  int park_x = 1643, park_y = 323;

  // Missing file or names keep the defaults; unknown names and bad numbers are skipped.
  static Places Load(const std::filesystem::path& file);
};

inline constexpr const char* kPlacesFile = "desktop_places.ini";

// The places file a desktop program uses: $ORVANE_DESKTOP_PLACES, else the one beside the program,
// else the one in the current folder (which may not exist).
std::filesystem::path PlacesFile(const std::filesystem::path& program_folder);

// The folder of the running program.
std::filesystem::path ProgramFolder();

}  // namespace orvane::sim
