// Where the game's launcher and the taskbar show on the desktop, in screen pixels: read by the
// one-click login and by the simulated launcher and taskbar, so both always agree.
#pragma once

#include <filesystem>

namespace orvane {

// A settings file may move them: one "name=value" per line, names as below; missing names keep
// these values, unknown names are skipped.
struct DesktopPlaces {
  int launcher_x1 = 1292, launcher_y1 = 670, launcher_x2 = 1481, launcher_y2 = 757;
  int launcher_click_x = 1482, launcher_click_y = 716;
  int password_x1 = 1126, password_y1 = 432, password_x2 = 1190, password_y2 = 461;
  int password_click_x = 1356, password_click_y = 119;
  int taskbar_left = 30, taskbar_y1 = 1045, taskbar_right = 1669, taskbar_y2 = 1079;
  int park_x = 1643, park_y = 323;

  static DesktopPlaces Load(const std::filesystem::path& file);
};

inline constexpr const char* kDesktopPlacesFile = "desktop_places.ini";

}  // namespace orvane
