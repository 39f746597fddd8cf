// The window a tool is pointed at on its command line, by --id or --title.
#pragma once

#include <cstdint>
#include <string>

namespace orvane::tools {

// `id` (an X window id, 0x… or decimal) when given, else the first top-level window titled `title`
// (compared whole); 0 with why in `error`.
uint64_t NamedWindow(const std::string& id, const std::string& title, std::string& error);

}  // namespace orvane::tools
