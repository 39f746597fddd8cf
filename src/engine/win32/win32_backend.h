// The Win32 backends of a component object: one bound window, or the whole screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/backend.h"

namespace orvane::engine {

// Binds to window `window` (a window handle): captures its client area with PrintWindow (right
// while covered or off-screen; BitBlt from its device context where PrintWindow is refused), and
// posts it mouse and keyboard messages, so neither the operator's pointer nor the focus nor the
// foreground window changes. Null when the window does not exist.
std::unique_ptr<Backend> BindWin32Window(uint64_t window);

// The whole screen in screen pixels of the primary monitor: captures the desktop and moves and
// clicks the real pointer and presses real keys (SendInput).
std::unique_ptr<Backend> Win32Screen();

// Types UTF-8 text into `window` as WM_CHAR messages, one per UTF-16 unit. False when the window
// does not exist.
bool Win32SendString(uint64_t window, const std::string& text);

}  // namespace orvane::engine
