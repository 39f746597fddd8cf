// The little Xlib the simulated client, its launcher and its taskbar share.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <string>

#include "simclient/scenario.h"

namespace orvane::sim {

// The display named by $DISPLAY; null with "cannot open display …" in `error`. An X error about a
// window that no longer exists does not end the program (see xwindow.cpp).
Display* OpenDisplay(std::string& error);

struct WindowOptions {
  int x = 0, y = 0, width = 0, height = 0;
  std::string title;  // UTF-8
  const char* res_name = "zhengtu";
  const char* res_class = "ZhengTu";
  bool override_redirect = false;  // desktop furniture: placed exactly, no frame
  bool fixed_size = true;
};

// A top-level window with _NET_WM_PID, WM_CLASS, the title and WM_DELETE_WINDOW; not yet mapped.
Window CreateWindow(Display* display, const WindowOptions& options);

// Paints the inclusive `area` of `window` through `paint(strip, pixels, stride)`, a strip of rows at
// a time, so no whole-window buffer is kept.
using Painter = std::function<void(const Rect& strip, uint32_t* pixels, int stride)>;
void PaintArea(Display* display, Window window, GC gc, const Rect& area, const Painter& paint);

// The character a keysym types (Latin-1 and Unicode keysyms); 0 for keys that type none.
uint32_t TypedCodePoint(unsigned long keysym);

// Whether `event` is the window manager asking `window` to close.
bool IsCloseRequest(Display* display, const XEvent& event);

// Waits at most `timeout_ms` for an event on the display connection.
void WaitForEvents(Display* display, int timeout_ms);

}  // namespace orvane::sim
