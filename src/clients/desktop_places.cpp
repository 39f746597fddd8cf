#include "clients/desktop_places.h"

#include <fstream>
#include <map>
#include <string>

#include "automation/integer_value.h"

namespace orvane {

DesktopPlaces DesktopPlaces::Load(const std::filesystem::path& file) {
  DesktopPlaces p;
  std::ifstream in(file);
  if (!in) return p;
  const std::map<std::string, int*> fields = {
      {"launcher_x1", &p.launcher_x1},           {"launcher_y1", &p.launcher_y1},
      {"launcher_x2", &p.launcher_x2},           {"launcher_y2", &p.launcher_y2},
      {"launcher_click_x", &p.launcher_click_x}, {"launcher_click_y", &p.launcher_click_y},
      {"password_x1", &p.password_x1},           {"password_y1", &p.password_y1},
      {"password_x2", &p.password_x2},           {"password_y2", &p.password_y2},
      {"password_click_x", &p.password_click_x}, {"password_click_y", &p.password_click_y},
      {"taskbar_left", &p.taskbar_left},         {"taskbar_y1", &p.taskbar_y1},
      {"taskbar_right", &p.taskbar_right},       {"taskbar_y2", &p.taskbar_y2},
      {"park_x", &p.park_x},                     {"park_y", &p.park_y},
  };
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const auto field = fields.find(line.substr(0, eq));
    if (field != fields.end()) *field->second = IntegerValue(line.substr(eq + 1));
  }
  return p;
}

}  // namespace orvane
