#include "simclient/xwindow.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace orvane::sim {

namespace {

XErrorHandler xlib_default_handler = nullptr;

// Another program's window may close between being listed and being asked about: a launcher ends
// just as the client it started looks at the other windows to place its own. Xlib's own handler
// would end this program for that; such an error is ignored. Any other still ends it as before.
int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return xlib_default_handler ? xlib_default_handler(display, error) : 0;
}

}  // namespace

Display* OpenDisplay(std::string& error) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    const char* name = std::getenv("DISPLAY");
    error = std::string("cannot open display \"") + (name ? name : "") + "\"";
    return nullptr;
  }
  if (const XErrorHandler previous = XSetErrorHandler(OnXError); previous != OnXError) {
    xlib_default_handler = previous;
  }
  return display;
}

Window CreateWindow(Display* display, const WindowOptions& o) {
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.override_redirect = o.override_redirect;
  attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                          PointerMotionMask | KeyPressMask | KeyReleaseMask;
  const Window window = XCreateWindow(display, RootWindow(display, screen), o.x, o.y, unsigned(o.width),
                                      unsigned(o.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                      CWBackPixel | CWEventMask | CWOverrideRedirect, &attributes);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(o.title.data()), int(o.title.size()));
  XChangeProperty(display, window, XA_WM_NAME, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(o.title.data()), int(o.title.size()));
  XClassHint hint{const_cast<char*>(o.res_name), const_cast<char*>(o.res_class)};
  XSetClassHint(display, window, &hint);
  const long pid = getpid();
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  Atom close = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &close, 1);
  if (o.fixed_size) {
    XSizeHints* size = XAllocSizeHints();
    size->flags = PMinSize | PMaxSize | PPosition;
    size->min_width = size->max_width = o.width;
    size->min_height = size->max_height = o.height;
    size->x = o.x;
    size->y = o.y;
    XSetWMNormalHints(display, window, size);
    XFree(size);
  }
  return window;
}

void PaintArea(Display* display, Window window, GC gc, const Rect& area, const Painter& paint) {
  if (area.x1 > area.x2 || area.y1 > area.y2) return;
  constexpr int kStripRows = 32;
  const int width = area.x2 - area.x1 + 1;
  std::vector<uint32_t> pixels(size_t(width) * kStripRows);
  const int screen = DefaultScreen(display);
  XImage* image =
      XCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)), ZPixmap,
                   0, reinterpret_cast<char*>(pixels.data()), unsigned(width), kStripRows, 32, 0);
  for (int y = area.y1; y <= area.y2; y += kStripRows) {
    const int rows = std::min(kStripRows, area.y2 - y + 1);
    paint({area.x1, y, area.x2, y + rows - 1}, pixels.data(), width);
    XPutImage(display, window, gc, image, 0, 0, area.x1, y, unsigned(width), unsigned(rows));
  }
  image->data = nullptr;  // ours, not Xlib's
  XDestroyImage(image);
}

uint32_t TypedCodePoint(unsigned long keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) return uint32_t(keysym);
  if ((keysym & 0xff000000) == 0x01000000) return uint32_t(keysym & 0x00ffffff);
  return 0;
}


bool IsCloseRequest(Display* display, const XEvent& event) {
  return event.type == ClientMessage &&
         Atom(event.xclient.data.l[0]) == XInternAtom(display, "WM_DELETE_WINDOW", False);
}

void WaitForEvents(Display* display, int timeout_ms) {
  if (XPending(display)) return;
  pollfd fd{ConnectionNumber(display), POLLIN, 0};
  poll(&fd, 1, timeout_ms);
}

}  // namespace orvane::sim
