// Top-level windows through the process's X connection. There is no window manager under Xvfb, so
// there is no _NET_CLIENT_LIST to read: the root's children are walked instead.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>

#include "platform/linux/x11_connection.h"
#include "platform/windows.h"

namespace orvane::platform {
namespace {

using x11::ErrorTrap;
using x11::XSession;

bool Exists(XSession& s, Window window) {
  if (window == None) return false;
  ErrorTrap trap(s.display());
  XWindowAttributes attributes;
  return XGetWindowAttributes(s.display(), window, &attributes) != 0 && trap.Sync() == 0;
}

// A property's raw bytes (format 8) or items (format 32, as longs); empty when it is not set.
bool ReadProperty(XSession& s, Window window, Atom property, Atom type, int format,
                  std::vector<unsigned char>& out, unsigned long& items) {
  Atom actual_type = None;
  int actual_format = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  items = 0;
  if (XGetWindowProperty(s.display(), window, property, 0, 1 << 20, False, type, &actual_type,
                         &actual_format, &items, &after, &data) != Success) {
    return false;
  }
  const bool ok = data && actual_type == type && actual_format == format;
  if (ok) {
    const size_t unit = format == 8 ? 1 : format == 16 ? sizeof(short) : sizeof(long);
    out.assign(data, data + items * unit);
  }
  if (data) XFree(data);
  return ok;
}

std::string Latin1ToUtf8(const unsigned char* text, size_t size) {
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    const unsigned char c = text[i];
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool ValidUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = text[i];
    const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// Latin-1 bytes of `text`, or false when it has a character beyond Latin-1 (or is not UTF-8).
bool Utf8ToLatin1(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = text[i];
    if (c < 0x80) {
      out += char(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size() && (text[i + 1] & 0xC0) == 0x80) {
      out += char(((c & 0x03) << 6) | (text[i + 1] & 0x3F));
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

std::string Title(XSession& s, Window window) {
  std::vector<unsigned char> bytes;
  unsigned long items = 0;
  if (ReadProperty(s, window, s.atom("_NET_WM_NAME"), s.atom("UTF8_STRING"), 8, bytes, items)) {
    return std::string(bytes.begin(), bytes.end());
  }
  XTextProperty property{};
  if (!XGetWMName(s.display(), window, &property) || !property.value) return "";
  std::string title;
  if (property.encoding == XA_STRING) {
    // Latin-1 by convention, but many programs store UTF-8 there; Latin-1 text is almost never
    // valid UTF-8 as well.
    const std::string raw(reinterpret_cast<char*>(property.value), property.nitems);
    title = ValidUtf8(raw) ? raw : Latin1ToUtf8(property.value, property.nitems);
  } else if (property.encoding == s.atom("UTF8_STRING")) {
    title.assign(reinterpret_cast<char*>(property.value), property.nitems);
  } else {
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(s.display(), &property, &list, &count) >= Success && list) {
      for (int i = 0; i < count; ++i) title += list[i];
      XFreeStringList(list);
    }
  }
  XFree(property.value);
  return title;
}

std::string ClassName(XSession& s, Window window) {
  XClassHint hint{};
  if (!XGetClassHint(s.display(), window, &hint)) return "";
  std::string name = hint.res_class ? hint.res_class : "";
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  // Room for 50 characters with the terminating zero; never cut a UTF-8 sequence.
  if (name.size() > 49) {
    size_t cut = 49;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name;
}

bool HaveXRes(XSession& s) {
  static uint64_t checked_generation = 0;
  static bool have = false;
  if (checked_generation != s.generation()) {
    checked_generation = s.generation();
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    have = XResQueryExtension(s.display(), &event_base, &error_base) &&
           XResQueryVersion(s.display(), &major, &minor) && (major > 1 || (major == 1 && minor >= 2));
    if (!have) spdlog::warn("windows: no X-Resource 1.2; windows without _NET_WM_PID have no owner");
  }
  return have;
}

int64_t ProcessOf(XSession& s, Window window) {
  std::vector<unsigned char> bytes;
  unsigned long items = 0;
  if (ReadProperty(s, window, s.atom("_NET_WM_PID"), XA_CARDINAL, 32, bytes, items) && items > 0) {
    long pid = 0;
    std::copy_n(bytes.data(), sizeof pid, reinterpret_cast<unsigned char*>(&pid));
    if (pid > 0) return pid;
  }
  if (!HaveXRes(s)) return 0;
  XResClientIdSpec query{window, XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue* values = nullptr;
  int64_t pid = 0;
  ErrorTrap trap(s.display());
  if (XResQueryClientIds(s.display(), 1, &query, &count, &values) == Success) {
    for (long i = 0; i < count && pid <= 0; ++i) pid = XResGetClientPid(&values[i]);
    XResClientIdsDestroy(count, values);
  }
  trap.Sync();
  return pid > 0 ? pid : 0;
}

bool HasWmState(XSession& s, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(s.display(), window, s.atom("WM_STATE"), 0, 0, False, AnyPropertyType, &type,
                     &format, &items, &after, &data);
  if (data) XFree(data);
  return type != None;
}

// Under a reparenting window manager a root child is a frame: the client is the descendant that
// carries WM_STATE. Without one, the root child is the client.
Window ClientOf(XSession& s, Window top, int depth = 0) {
  if (HasWmState(s, top)) return top;
  if (depth >= 3) return None;
  Window root_return, parent_return, *children = nullptr;
  unsigned count = 0;
  Window found = None;
  if (XQueryTree(s.display(), top, &root_return, &parent_return, &children, &count)) {
    for (unsigned i = count; i-- > 0 && found == None;) found = ClientOf(s, children[i], depth + 1);
    if (children) XFree(children);
  }
  return depth == 0 && found == None ? top : found;
}

}  // namespace

bool DisplayAvailable() { return bool(XSession()); }

std::string DisplayProblem() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return "DISPLAY is not set";
  XInitThreads();
  Display* display = XOpenDisplay(nullptr);
  if (!display) return "cannot open the display \"" + std::string(name) + "\" that DISPLAY names";
  XCloseDisplay(display);
  return "";
}

std::vector<WindowRecord> ListTopLevelWindows() {
  std::vector<WindowRecord> records;
  XSession s;
  if (!s) return records;
  ErrorTrap trap(s.display());  // any window may vanish while we look at it
  Window root_return, parent_return, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(s.display(), s.root(), &root_return, &parent_return, &children, &count)) return records;
  // XQueryTree lists bottom to top; a desktop enumeration gives the topmost first.
  for (unsigned i = count; i-- > 0;) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(s.display(), children[i], &attributes)) continue;
    if (attributes.c_class != InputOutput || attributes.map_state != IsViewable) continue;
    const Window client = ClientOf(s, children[i]);
    WindowRecord record;
    record.window = client;
    record.process_id = ProcessOf(s, client);
    record.thread_id = record.process_id;
    record.title = Title(s, client);
    record.class_name = ClassName(s, client);
    records.push_back(std::move(record));
  }
  if (children) XFree(children);
  return records;
}

bool ProcessHasWindow(int64_t pid) {
  if (pid <= 0) return false;
  XSession s;
  if (!s) return false;
  ErrorTrap trap(s.display());
  Window root_return, parent_return, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(s.display(), s.root(), &root_return, &parent_return, &children, &count)) return false;
  bool found = false;
  for (unsigned i = count; i-- > 0 && !found;) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(s.display(), children[i], &attributes)) continue;
    if (attributes.c_class != InputOutput || attributes.map_state != IsViewable) continue;
    found = ProcessOf(s, ClientOf(s, children[i])) == pid;
  }
  if (children) XFree(children);
  return found;
}

uint64_t RootOwner(uint64_t window) {
  XSession s;
  if (!s || !Exists(s, window)) return 0;
  ErrorTrap trap(s.display());
  Window current = window;
  for (int step = 0; step < 32; ++step) {  // a cycle of owners must not hang us
    Window owner = None;
    if (!XGetTransientForHint(s.display(), current, &owner) || owner == None || owner == current ||
        owner == s.root() || !Exists(s, owner)) {
      break;
    }
    current = owner;
  }
  return current;
}

bool SetWindowTitle(uint64_t window, const std::string& title) {
  XSession s;
  if (!s || !Exists(s, window)) {
    spdlog::warn("windows: cannot set the title of {:#x}: no such window", window);
    return false;
  }
  ErrorTrap trap(s.display());
  const Atom utf8 = s.atom("UTF8_STRING");
  const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
  XChangeProperty(s.display(), window, s.atom("_NET_WM_NAME"), utf8, 8, PropModeReplace, bytes,
                  int(title.size()));
  // WM_NAME is Latin-1 text by convention; a title beyond Latin-1 goes there as UTF-8.
  std::string latin1;
  if (Utf8ToLatin1(title, latin1)) {
    XChangeProperty(s.display(), window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), int(latin1.size()));
  } else {
    XChangeProperty(s.display(), window, XA_WM_NAME, utf8, 8, PropModeReplace, bytes, int(title.size()));
  }
  const bool ok = trap.Sync() == 0;
  if (!ok) spdlog::warn("windows: setting the title of {:#x} failed", window);
  return ok;
}

std::string WindowTitle(uint64_t window) {
  XSession s;
  if (!s || !Exists(s, window)) return "";
  ErrorTrap trap(s.display());
  return Title(s, window);
}

int64_t WindowProcessId(uint64_t window) {
  XSession s;
  if (!s || !Exists(s, window)) return 0;
  ErrorTrap trap(s.display());
  return ProcessOf(s, window);
}

bool ActivateWindow(uint64_t window) {
  XSession s;
  if (!s || !Exists(s, window)) return false;
  ErrorTrap trap(s.display());
  XRaiseWindow(s.display(), Window(window));
  return trap.Sync() == 0;
}

}  // namespace orvane::platform
