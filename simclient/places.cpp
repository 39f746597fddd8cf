#include "simclient/places.h"

#include <unistd.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace orvane::sim {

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
