#include "simclient/places.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace orvane::sim {

fs::path PlacesFile(const fs::path& program_folder) {
  if (const char* env = std::getenv("ORVANE_DESKTOP_PLACES"); env && *env) return env;
  std::error_code ec;
  if (fs::exists(program_folder / kPlacesFile, ec)) return program_folder / kPlacesFile;
  return kPlacesFile;
}

fs::path ProgramFolder() {
#ifdef _WIN32
  wchar_t self[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, self, DWORD(std::size(self)));
  if (n > 0 && n < std::size(self)) return fs::path(std::wstring(self, n)).parent_path();
  return fs::current_path();
#else
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
#endif
}

}  // namespace orvane::sim
