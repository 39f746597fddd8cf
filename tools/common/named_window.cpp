#include "common/named_window.h"

#include <cstdlib>

#include "platform/windows.h"

namespace orvane::tools {

uint64_t NamedWindow(const std::string& id, const std::string& title, std::string& error) {
  if (!id.empty()) {
    char* end = nullptr;
    const uint64_t window = std::strtoull(id.c_str(), &end, 0);
    if (!end || *end || window == 0) error = "\"" + id + "\" is not a window id";
    return error.empty() ? window : 0;
  }
  for (const auto& w : platform::ListTopLevelWindows()) {
    if (w.title == title) return w.window;
  }
  error = "no window titled \"" + title + "\"";
  return 0;
}

}  // namespace orvane::tools
