// Window services of a build without X11: there are no windows to see.
#include <cstdlib>

#include "platform/windows.h"

namespace orvane::platform {

bool DisplayAvailable() { return false; }
std::string DisplayProblem() {
  const char* name = std::getenv("DISPLAY");
  return name && *name ? "" : "DISPLAY is not set";
}
std::vector<WindowRecord> ListTopLevelWindows() { return {}; }
bool ProcessHasWindow(int64_t) { return false; }
uint64_t RootOwner(uint64_t) { return 0; }
bool SetWindowTitle(uint64_t, const std::string&) { return false; }
std::string WindowTitle(uint64_t) { return ""; }
int64_t WindowProcessId(uint64_t) { return 0; }
bool ActivateWindow(uint64_t) { return false; }

}  // namespace orvane::platform
