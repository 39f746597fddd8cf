// The window a tool is pointed at on its command line, by --id or --title.
#pragma once

#include <cstdint>
#include <string>

namespace orvane::tools {

// `id` (an X window id on Linux, a window handle on Windows; 0x… or decimal) when given, else the
// first top-level window titled `title` (compared whole); 0 with why in `error`.
uint64_t NamedWindow(const std::string& id, const std::string& title, std::string& error);

// How the tools' --help names a window by its id, and what they need to reach it.
#ifdef _WIN32
inline constexpr const char* kWindowIdKind = "window handle";
inline constexpr const char* kWindowCopy = "The window is read as it paints itself (PrintWindow), so it may be covered.";
#else
inline constexpr const char* kWindowIdKind = "X window id";
inline constexpr const char* kWindowCopy =
    "The window is read from the server's off-screen copy, so it may be covered. Needs the X display the window "
    "is on (DISPLAY).";
#endif

}  // namespace orvane::tools
