#include "clients/desktop_places.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>

namespace orvane {

namespace {

using P = DesktopPlaces;
constexpr P::Field kFields[] = {
    {"launcher_x1", &P::launcher_x1},           {"launcher_y1", &P::launcher_y1},
    {"launcher_x2", &P::launcher_x2},           {"launcher_y2", &P::launcher_y2},
    {"launcher_click_x", &P::launcher_click_x}, {"launcher_click_y", &P::launcher_click_y},
    {"password_x1", &P::password_x1},           {"password_y1", &P::password_y1},
    {"password_x2", &P::password_x2},           {"password_y2", &P::password_y2},
    {"password_click_x", &P::password_click_x}, {"password_click_y", &P::password_click_y},
    {"taskbar_left", &P::taskbar_left},         {"taskbar_y1", &P::taskbar_y1},
    {"taskbar_right", &P::taskbar_right},       {"taskbar_y2", &P::taskbar_y2},
    {"park_x", &P::park_x},                     {"park_y", &P::park_y},
};

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole number with an optional sign, nothing else; a place outside int's range is no place.
std::optional<int> WholeNumber(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::span<const DesktopPlaces::Field> DesktopPlaces::Fields() { return kFields; }

DesktopPlaces DesktopPlaces::Parse(std::string_view text, const std::string& source,
                                   std::vector<std::string>* problems) {
  DesktopPlaces places;
  auto report = [&](int line, const std::string& what) {
    if (problems) problems->push_back(source + ":" + std::to_string(line) + ": " + what);
  };
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int number = 0;
  while (!text.empty()) {
    ++number;
    const size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = Trimmed(line);
    if (line.empty() || line.starts_with('#') || line.starts_with(';')) continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      report(number, "not name=value");
      continue;
    }
    const std::string_view name = Trimmed(line.substr(0, eq)), value = Trimmed(line.substr(eq + 1));
    const Field* field = nullptr;
    for (const Field& f : kFields)
      if (name == f.name) field = &f;
    if (!field) {
      report(number, "\"" + std::string(name) + "\" is not the name of a place");
      continue;
    }
    const std::optional<int> number_value = WholeNumber(value);
    if (!number_value) {
      report(number, std::string(name) + ": \"" + std::string(value) + "\" is not a whole number");
      continue;
    }
    places.*field->value = *number_value;
  }
  return places;
}

DesktopPlaces DesktopPlaces::Load(const std::filesystem::path& file, std::vector<std::string>* problems) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), file.string(), problems);
}

}  // namespace orvane
