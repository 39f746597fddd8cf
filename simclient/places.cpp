#include "simclient/places.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace orvane::sim {
namespace {

// Read as the one-click login reads them: blanks, an optional sign, digits up to the first other
// character; 0 without digits.
int IntegerValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min(value * 10 + (text[i] - '0'), 0x7fffffffLL);
  return int(negative ? -value : value);
}

}  // namespace

Places Places::Load(const fs::path& file) {
  Places p;
  std::ifstream in(file);
  if (!in) return p;
  const std::map<std::string, int*> fields = {
      {"launcher_x1", &p.launcher_x1},
      {"launcher_y1", &p.launcher_y1},
      {"launcher_x2", &p.launcher_x2},
      {"launcher_y2", &p.launcher_y2},
      {"launcher_click_x", &p.launcher_click_x},
      {"launcher_click_y", &p.launcher_click_y},
      {"password_x1", &p.password_x1},
      {"password_y1", &p.password_y1},
      {"password_x2", &p.password_x2},
      {"password_y2", &p.password_y2},
      {"password_click_x", &p.password_click_x},
      {"password_click_y", &p.password_click_y},
      {"taskbar_left", &p.taskbar_left},
      {"taskbar_y1", &p.taskbar_y1},
      {"taskbar_right", &p.taskbar_right},
      {"taskbar_y2", &p.taskbar_y2},
      {"park_x", &p.park_x},
      {"park_y", &p.park_y},
  };
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const auto field = fields.find(line.substr(0, eq));
    if (field == fields.end()) continue;
    *field->second = IntegerValue(line.substr(eq + 1));
  }
  return p;
}

fs::path PlacesFile(const fs::path& program_folder) {
  if (const char* env = std::getenv("ORVANE_DESKTOP_PLACES"); env && *env) return env;
  std::error_code ec;
  if (fs::exists(program_folder / kPlacesFile, ec)) return program_folder / kPlacesFile;
  return kPlacesFile;
}

fs::path ProgramFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

}  // namespace orvane::sim
