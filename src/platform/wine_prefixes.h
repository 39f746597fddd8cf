// Wine prefixes for Windows game clients. Wine delivers keys only to the window its wineserver
// thinks is in front, so clients that share a prefix (and so a wineserver) take keys only one at a
// time. Each client therefore gets a prefix, and a wineserver, of its own: made from one prepared
// prefix with hard links (only the files Wine rewrites in place are copied), so a new one costs
// about 2 MB of disk and a fraction of a second, and reused once no wineserver serves it any more.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvane::platform {

// Where the prefixes live: $ORVANE_WINE_PREFIXES, else $XDG_DATA_HOME/orvane/wine, else
// ~/.local/share/orvane/wine.
std::filesystem::path WinePrefixesFolder();

// A prefix no running wineserver serves, for one more client started with `wine` (the path of the
// wine program): "client-N" under `folder`, made from "prepared" there. The prepared prefix is made
// first when it is missing or was made by another build of Wine (`wineboot`, about 15 s, once).
// Several panels may ask at once (a lock file orders them). Nothing, with the reason in `error`,
// when no prefix can be made.
std::optional<std::filesystem::path> ClientWinePrefix(const std::string& wine, const std::filesystem::path& folder,
                                                      std::string* error = nullptr);

// Whether a running wineserver serves `prefix`.
bool WinePrefixInUse(const std::filesystem::path& prefix);

}  // namespace orvane::platform
