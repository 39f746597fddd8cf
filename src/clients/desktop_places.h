// Where the game's launcher and the taskbar show on the desktop, in screen pixels: read by the
// one-click login and by the simulated launcher and taskbar, so both always agree.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// A settings file may move them: one "name=value" per line, names as below; missing names keep
// these values. Blank lines and lines starting with "#" or ";" are comments. A line that is not
// name=value, names no place or has a value that is not a whole number changes nothing and is
// reported.
struct DesktopPlaces {
  int launcher_x1 = 1292, launcher_y1 = 670, launcher_x2 = 1481, launcher_y2 = 757;
  int launcher_click_x = 1482, launcher_click_y = 716;
  int password_x1 = 1126, password_y1 = 432, password_x2 = 1190, password_y2 = 461;
  int password_click_x = 1356, password_click_y = 119;
  int taskbar_left = 30, taskbar_y1 = 1045, taskbar_right = 1669, taskbar_y2 = 1079;
  int park_x = 1643, park_y = 323;

  // A place's name in the file and where it goes.
  struct Field {
    const char* name;
    int DesktopPlaces::*value;
  };
  static std::span<const Field> Fields();

  // The places of `text` over the built-in ones; each line that changes nothing for being wrong is
  // described in `problems` as "SOURCE:LINE: what", when given.
  static DesktopPlaces Parse(std::string_view text, const std::string& source,
                             std::vector<std::string>* problems = nullptr);
  // The same from a file; a missing file gives the built-in places.
  static DesktopPlaces Load(const std::filesystem::path& file, std::vector<std::string>* problems = nullptr);

  bool operator==(const DesktopPlaces&) const = default;
};

inline constexpr const char* kDesktopPlacesFile = "desktop_places.ini";

}  // namespace orvane
