// A component object bound to one X11 window.
//
// Capture reads the window's own off-screen copy, which the Composite extension keeps once the
// window is redirected: right while other windows cover it or it hangs off the screen. That copy is
// named as a pixmap; a resize, unmap or remap gives the window a new one, so we watch the window's
// structure events and take the name again after any of them. Input goes through XSendEvent.

// First, before Xlib defines KeyPress and friends as macros.
#include "engine/x11/x11_backend.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/XTest.h>

#include <spdlog/spdlog.h>

#include <map>
#include <mutex>
#include <set>

#include "engine/x11/capture.h"
#include "engine/x11/input.h"
#include "engine/x11/keys.h"

namespace orvane::engine {
namespace x11 {
namespace {

using platform::x11::ErrorTrap;

// What we know about one bound window; shared by every object bound to it.
struct WatchedWindow {
  Window window = None;
  uint64_t generation = 0;
  Pixmap pixmap = None;
  bool stale = true;  // the pixmap must be named again before the next capture
  bool gone = false;
  bool gone_logged = false;
  bool unviewable_logged = false;
  int width = 0, height = 0, depth = 0;
  Visual* visual = nullptr;
};

struct Registry {
  uint64_t generation = 0;
  bool composite = false;
  std::map<Window, std::weak_ptr<WatchedWindow>> windows;
};

Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

void OnEvent(Display*, const XEvent& event) {
  auto& windows = registry().windows;
  auto it = windows.find(event.xany.window);
  if (it == windows.end()) return;
  std::shared_ptr<WatchedWindow> w = it->second.lock();
  if (!w) return;
  switch (event.type) {
    case ConfigureNotify:
      if (event.xconfigure.width != w->width || event.xconfigure.height != w->height) w->stale = true;
      break;
    case MapNotify:
    case UnmapNotify:
    case ReparentNotify:
      w->stale = true;
      break;
    case DestroyNotify:
      w->gone = true;
      break;
    default:
      break;
  }
}

// Checks the extensions once per connection and redirects every top-level window, so windows that
// appear from now on always have an off-screen copy.
void Prepare(XSession& s) {
  Registry& r = registry();
  static bool handler_added = false;
  if (!handler_added) {
    handler_added = true;
    platform::x11::AddEventHandler(OnEvent);
  }
  if (r.generation == s.generation()) return;
  r.generation = s.generation();
  r.windows.clear();
  int event_base = 0, error_base = 0, major = 0, minor = 4;
  r.composite = XCompositeQueryExtension(s.display(), &event_base, &error_base) &&
                XCompositeQueryVersion(s.display(), &major, &minor) && (major > 0 || minor >= 2);
  if (!r.composite) {
    spdlog::warn("x11: no Composite 0.2 on this display; a covered window captures what covers it");
    return;
  }
  ErrorTrap trap(s.display());
  XCompositeRedirectSubwindows(s.display(), s.root(), CompositeRedirectAutomatic);
  if (trap.Sync() != 0) spdlog::warn("x11: cannot redirect the top-level windows");
}

std::shared_ptr<WatchedWindow> Watch(XSession& s, Window window, const XWindowAttributes& attributes) {
  Registry& r = registry();
  // A watched window that has gone is not reused: the server may hand its id to a new window.
  if (auto existing = r.windows[window].lock(); existing && !existing->gone) return existing;
  auto w = std::shared_ptr<WatchedWindow>(new WatchedWindow, [](WatchedWindow* w) {
    XSession s;
    if (s && s.generation() == w->generation) {
      ErrorTrap trap(s.display());
      if (w->pixmap) XFreePixmap(s.display(), w->pixmap);
      if (!w->gone) {
        XSelectInput(s.display(), w->window, NoEventMask);
        if (registry().composite) XCompositeUnredirectWindow(s.display(), w->window, CompositeRedirectAutomatic);
      }
      trap.Sync();
      auto it = registry().windows.find(w->window);
      if (it != registry().windows.end() && it->second.expired()) registry().windows.erase(it);
    }
    delete w;
  });
  w->window = window;
  w->generation = s.generation();
  w->width = attributes.width;
  w->height = attributes.height;
  ErrorTrap trap(s.display());
  XSelectInput(s.display(), window, StructureNotifyMask);
  if (r.composite) {
    // Top-level windows are redirected already; a client window inside a window manager's frame is
    // not, and its pixmap cannot be named until it is. The server then exposes it, so the client
    // repaints the parts that were covered (they have no content until it does).
    XCompositeRedirectWindow(s.display(), window, CompositeRedirectAutomatic);
  }
  if (trap.Sync() != 0) {
    spdlog::debug("x11: watching window {:#x} raised an error", window);
  }
  r.windows[window] = w;
  return w;
}

class WindowBackend final : public Backend {
 public:
  explicit WindowBackend(std::shared_ptr<WatchedWindow> watched) : w_(std::move(watched)) {}

  bool Size(int& width, int& height) override {
    XSession s;
    if (!Refresh(s)) return false;
    width = w_->width;
    height = w_->height;
    return true;
  }

  bool Capture(int x, int y, int w, int h, Image& out) override {
    XSession s;
    if (!Refresh(s)) return false;
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > w_->width || y + h > w_->height) return false;
    const Drawable source = w_->pixmap ? w_->pixmap : w_->window;
    if (ReadDrawable(s, source, w_->visual, w_->depth, x, y, w, h, out)) return true;
    if (!StillThere(s)) return false;
    w_->stale = true;  // resized under us: name the pixmap again next time
    return false;
  }

  void MoveTo(int x, int y) override {
    XSession s;  // also keeps the position and modifiers consistent between threads
    x_ = x;
    y_ = y;
    int rx, ry;
    if (!Locate(s, rx, ry)) return;
    SendMotion(s, w_->window, x_, y_, rx, ry, mods_);
    XFlush(s.display());
  }
  void LeftClick() override { Click(Button1, Button1Mask, 1); }
  void RightClick() override { Click(Button3, Button3Mask, 1); }
  void LeftDoubleClick() override { Click(Button1, Button1Mask, 2); }
  void WheelDown() override { Click(Button5, Button5Mask, 1); }

  void KeyDown(int vk) override { Key(vk, true); }
  void KeyUp(int vk) override { Key(vk, false); }

  bool SendString(uint64_t window, const std::string& text) override {
    if (window == w_->window) {
      XSession s;
      if (!Alive(s)) return false;
      if (TypeText(s, w_->window, text, x_, y_, mods_)) return true;
      StillThere(s);
      return false;
    }
    return X11SendString(window, text);
  }

 private:
  // The window may still be used on this connection.
  bool Alive(XSession& s) {
    if (!s || s.generation() != w_->generation) {
      LogGone("the X connection was lost");
      return false;
    }
    if (w_->gone) {
      LogGone("it has gone");
      return false;
    }
    return true;
  }

  void LogGone(const char* why) {
    if (w_->gone_logged) return;
    w_->gone_logged = true;
    spdlog::warn("x11: bound window {:#x} cannot be used, {}: searches miss and input is dropped",
                 w_->window, why);
  }

  // After a failed request: false (and gone) when the window no longer exists.
  bool StillThere(XSession& s) {
    ErrorTrap trap(s.display());
    XWindowAttributes attributes;
    if (XGetWindowAttributes(s.display(), w_->window, &attributes) && trap.Sync() == 0) return true;
    w_->gone = true;
    LogGone("it has gone");
    return false;
  }

  // Makes sure the pixmap names the window's current copy.
  bool Refresh(XSession& s) {
    if (!Alive(s)) return false;
    if (!w_->stale) return true;
    ErrorTrap trap(s.display());
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(s.display(), w_->window, &attributes) || trap.Sync() != 0) {
      w_->gone = true;
      LogGone("it has gone");
      return false;
    }
    w_->width = attributes.width;
    w_->height = attributes.height;
    w_->depth = attributes.depth;
    w_->visual = attributes.visual;
    if (attributes.map_state != IsViewable) {
      if (!w_->unviewable_logged) {
        w_->unviewable_logged = true;
        spdlog::warn("x11: bound window {:#x} is not shown; captures fail until it is", w_->window);
      }
      return false;
    }
    w_->unviewable_logged = false;
    if (w_->pixmap) {
      XFreePixmap(s.display(), w_->pixmap);
      w_->pixmap = None;
    }
    if (registry().composite) {
      const Pixmap pixmap = XCompositeNameWindowPixmap(s.display(), w_->window);
      if (trap.Sync() != 0) {
        spdlog::debug("x11: cannot name the pixmap of window {:#x}", w_->window);
        return false;
      }
      w_->pixmap = pixmap;
    }
    w_->stale = false;
    return true;
  }

  bool Locate(XSession& s, int& root_x, int& root_y) {
    if (!Alive(s)) return false;
    if (ToRoot(s, w_->window, x_, y_, root_x, root_y)) return true;
    StillThere(s);
    return false;
  }

  void Click(unsigned button, unsigned mask, int times) {
    XSession s;
    int rx, ry;
    if (!Locate(s, rx, ry)) return;
    for (int i = 0; i < times; ++i) {
      SendButton(s, w_->window, button, true, x_, y_, rx, ry, mods_);
      SendButton(s, w_->window, button, false, x_, y_, rx, ry, mods_ | mask);
    }
    XFlush(s.display());
  }

  void Key(int vk, bool press) {
    const KeySym keysym = KeysymForVirtualKey(vk);
    if (!keysym) {
      spdlog::warn("x11: virtual key {:#x} has no X key; ignored", vk);
      return;
    }
    XSession s;
    int rx, ry;
    if (!Locate(s, rx, ry)) return;
    const KeyPlace place = PlaceKeysym(s, keysym);
    if (!place.code) return;
    SendKey(s, w_->window, place.code, press, x_, y_, rx, ry, mods_);
    const unsigned modifier = ModifierMask(s, place.code);
    mods_ = press ? (mods_ | modifier) : (mods_ & ~modifier);
    XFlush(s.display());
  }

  std::shared_ptr<WatchedWindow> w_;
  int x_ = 0, y_ = 0;   // where the mouse is, in client pixels
  unsigned mods_ = 0;   // modifiers held down by KeyDown
};

class ScreenBackend final : public Backend {
 public:
  bool Size(int& width, int& height) override {
    XSession s;
    if (!s) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(s.display(), s.root(), &attributes)) return false;
    width = attributes.width;
    height = attributes.height;
    return true;
  }

  bool Capture(int x, int y, int w, int h, Image& out) override {
    XSession s;
    int width = 0, height = 0;
    if (!s || !Size(width, height)) return false;
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width || y + h > height) return false;
    const int screen = DefaultScreen(s.display());
    return ReadDrawable(s, s.root(), DefaultVisual(s.display(), screen), DefaultDepth(s.display(), screen),
                        x, y, w, h, out);
  }

  void MoveTo(int x, int y) override {
    XSession s;
    if (!HaveXTest(s)) return;
    XTestFakeMotionEvent(s.display(), DefaultScreen(s.display()), x, y, CurrentTime);
    XSync(s.display(), False);
  }
  void LeftClick() override { Click(Button1, 1); }
  void RightClick() override { Click(Button3, 1); }
  void LeftDoubleClick() override { Click(Button1, 2); }
  void WheelDown() override { Click(Button5, 1); }
  void KeyDown(int vk) override { Key(vk, true); }
  void KeyUp(int vk) override { Key(vk, false); }
  bool SendString(uint64_t window, const std::string& text) override { return X11SendString(window, text); }

 private:
  static bool HaveXTest(XSession& s) {
    static uint64_t checked = 0;
    static bool have = false;
    if (!s) return false;
    if (checked != s.generation()) {
      checked = s.generation();
      int event_base, error_base, major, minor;
      have = XTestQueryExtension(s.display(), &event_base, &error_base, &major, &minor);
      if (!have) spdlog::warn("x11: no XTEST on this display; screen input is dropped");
    }
    return have;
  }

  void Click(unsigned button, int times) {
    XSession s;
    if (!HaveXTest(s)) return;
    for (int i = 0; i < times; ++i) {
      XTestFakeButtonEvent(s.display(), button, True, CurrentTime);
      XTestFakeButtonEvent(s.display(), button, False, CurrentTime);
    }
    XSync(s.display(), False);
  }

  void Key(int vk, bool press) {
    const KeySym keysym = KeysymForVirtualKey(vk);
    if (!keysym) {
      spdlog::warn("x11: virtual key {:#x} has no X key; ignored", vk);
      return;
    }
    XSession s;
    if (!HaveXTest(s)) return;
    const KeyPlace place = PlaceKeysym(s, keysym);
    if (!place.code) return;
    XTestFakeKeyEvent(s.display(), place.code, press, CurrentTime);
    XSync(s.display(), False);
  }
};

}  // namespace
}  // namespace x11

std::unique_ptr<Backend> BindX11Window(uint64_t window) {
  using namespace x11;
  XSession s;
  if (!s) return nullptr;
  Prepare(s);
  if (window == 0 || window == s.root() || window > 0xFFFFFFFFu) {
    spdlog::warn("x11: cannot bind window {:#x}", window);
    return nullptr;
  }
  XWindowAttributes attributes;
  {
    ErrorTrap trap(s.display());
    if (!XGetWindowAttributes(s.display(), Window(window), &attributes) || trap.Sync() != 0) {
      spdlog::warn("x11: cannot bind window {:#x}: no such window", window);
      return nullptr;
    }
  }
  if (attributes.c_class == InputOnly) {
    spdlog::warn("x11: cannot bind window {:#x}: it is input-only and has no pixels", window);
    return nullptr;
  }
  auto watched = Watch(s, Window(window), attributes);
  spdlog::info("x11: bound window {:#x} ({}x{})", window, attributes.width, attributes.height);
  return std::make_unique<WindowBackend>(std::move(watched));
}

std::unique_ptr<Backend> X11Screen() {
  x11::XSession s;
  if (!s) return nullptr;
  x11::Prepare(s);
  return std::make_unique<x11::ScreenBackend>();
}

bool X11SendString(uint64_t window, const std::string& text) {
  x11::XSession s;
  if (!s || window == 0 || window > 0xFFFFFFFFu) return false;
  if (x11::TypeText(s, Window(window), text, 0, 0, 0)) return true;
  // Once per window: a routine may keep typing into a client that has closed.
  static std::set<uint64_t>* logged = new std::set<uint64_t>;
  if (logged->size() < 4096 && logged->insert(window).second) {
    spdlog::warn("x11: cannot type into window {:#x}: no such window", window);
  }
  return false;
}

}  // namespace orvane::engine
