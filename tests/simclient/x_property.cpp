#include "x_property.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace orvane::testing {

std::optional<std::string> StringProperty(uint64_t window, const std::string& name) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, Window(window), XInternAtom(display, name.c_str(), False), 0, 1 << 16, False,
                     XA_STRING, &type, &format, &items, &after, &data);
  std::optional<std::string> text;
  if (type == XA_STRING && format == 8) text = std::string(reinterpret_cast<char*>(data), items);
  if (data) XFree(data);
  XCloseDisplay(display);
  return text;
}

}  // namespace orvane::testing
