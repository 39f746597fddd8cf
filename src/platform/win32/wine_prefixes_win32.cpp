// On Windows the game's clients run as they are: there are no Wine prefixes to give them.
#include "platform/wine_prefixes.h"

namespace orvane::platform {

std::filesystem::path WinePrefixesFolder() { return {}; }

std::optional<std::filesystem::path> ClientWinePrefix(const std::string&, const std::filesystem::path&,
                                                      std::string* error) {
  if (error) *error = "there is no Wine on Windows";
  return std::nullopt;
}

bool WinePrefixInUse(const std::filesystem::path&) { return false; }

}  // namespace orvane::platform
