// The X11 backends of a component object: one bound window, or the whole screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/backend.h"

namespace orvane::engine {

// Binds to top-level (or any InputOutput) window `window`: captures its client area from the
// server's off-screen copy (right while covered or partly off-screen) and sends input to it through
// the server without moving the pointer or the focus. Null when the window does not exist or cannot
// be captured (an input-only window), or when there is no display.
std::unique_ptr<Backend> BindX11Window(uint64_t window);

// The whole screen in screen pixels: captures the root window and moves and clicks the real pointer
// (XTest), keys go to whichever window has the focus. Null when there is no display.
std::unique_ptr<Backend> X11Screen();

// Types UTF-8 text into `window` (in the background, as a bound window's input). False when the
// window does not exist or there is no display.
bool X11SendString(uint64_t window, const std::string& text);

}  // namespace orvane::engine
