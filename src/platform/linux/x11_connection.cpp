#include "platform/linux/x11_connection.h"

#include <spdlog/spdlog.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// Last: it defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace orvane::platform::x11 {
namespace {

struct State {
  std::recursive_mutex mutex;
  Display* display = nullptr;
  uint64_t generation = 0;
  bool open_failure_logged = false;
  std::map<std::string, Atom> atoms;
  std::vector<EventHandler> handlers;
  bool dispatching = false;
};

State& state() {
  static State* s = new State;  // never destroyed: worker threads may still use it at exit
  return *s;
}

// Set by the I/O error exit handler, which Xlib calls with our lock held.
std::atomic<bool> g_lost{false};

// The innermost active trap (our lock is held while one lives).
ErrorTrap* g_trap = nullptr;
Display* g_trap_display = nullptr;
int g_trap_error = 0;

// Errors of our connection stop here, before Xlib's process-wide handler (which other libraries of
// the process own, and whose default ends the process): a trap records them, others are logged.
Bool OnWireError(Display* display, XErrorEvent* event, xError*) {
  if (g_trap && display == g_trap_display) {
    if (g_trap_error == 0) g_trap_error = event->error_code;
  } else {
    // An error nobody waited for (a request on a window that has just gone): not worth dying for.
    spdlog::debug("x11: unexpected error {} (request {}, resource {:#x})", int(event->error_code),
                  int(event->request_code), event->resourceid);
  }
  return False;
}

void OnIoErrorExit(Display*, void*) {
  // Returning leaves the connection failing every call instead of ending the process.
  g_lost.store(true);
}

// Xlib's process-wide I/O error handler prints and ends the process before it asks the display's
// own exit handler. Ours lets our connection go quietly and passes any other display on to the
// handler that was there before (another library's, or Xlib's own).
XIOErrorHandler g_previous_io_handler = nullptr;
int OnIoError(Display* display) {
  if (display == state().display) {
    g_lost.store(true);
    return 0;
  }
  return g_previous_io_handler ? g_previous_io_handler(display) : 0;
}

void Open(State& s) {
  if (s.display && !g_lost.load()) return;
  if (s.display) {
    // The old Display stays allocated: closing a lost connection is not safe in every Xlib.
    spdlog::error("x11: lost the connection to the X server; reconnecting");
    s.display = nullptr;
    s.atoms.clear();
  }
  XInitThreads();
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    if (!s.open_failure_logged) {
      const char* name = std::getenv("DISPLAY");
      spdlog::error("x11: cannot open display '{}'", name ? name : "");
      s.open_failure_logged = true;
    }
    return;
  }
  g_lost.store(false);
  static const bool io_handler_installed = [] {
    g_previous_io_handler = XSetIOErrorHandler(OnIoError);
    return true;
  }();
  (void)io_handler_installed;
  XSetIOErrorExitHandler(display, OnIoErrorExit, nullptr);
  for (int code = 1; code < 256; ++code) XESetWireToError(display, code, OnWireError);
  s.display = display;
  ++s.generation;
  s.open_failure_logged = false;
  spdlog::info("x11: connected to display '{}'", DisplayString(display));
}

}  // namespace

XSession::XSession() : lock_(state().mutex) {
  State& s = state();
  Open(s);
  display_ = s.display;
  if (!display_ || g_lost.load()) {
    display_ = nullptr;
    return;
  }
  if (s.dispatching) return;  // a handler opened a session of its own
  s.dispatching = true;
  while (XEventsQueued(display_, QueuedAfterReading) > 0 && !g_lost.load()) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
    for (auto& handler : s.handlers) handler(display_, event);
  }
  s.dispatching = false;
  if (g_lost.load()) display_ = nullptr;
}

XSession::~XSession() = default;

Window XSession::root() const { return display_ ? DefaultRootWindow(display_) : None; }

uint64_t XSession::generation() const { return state().generation; }

Atom XSession::atom(const char* name) {
  if (!display_) return None;
  auto& atoms = state().atoms;
  auto it = atoms.find(name);
  if (it != atoms.end()) return it->second;
  const Atom atom = XInternAtom(display_, name, False);
  atoms.emplace(name, atom);
  return atom;
}

ErrorTrap::ErrorTrap(Display* display) : display_(display), outer_(g_trap) {
  if (!outer_) g_trap_error = 0;
  g_trap = this;
  g_trap_display = display;
}

ErrorTrap::~ErrorTrap() {
  if (display_ && !g_lost.load()) XSync(display_, False);
  g_trap = outer_;
  if (!outer_) g_trap_display = nullptr;
}

int ErrorTrap::Sync() {
  if (!display_ || g_lost.load()) return BadImplementation;
  XSync(display_, False);
  return g_lost.load() ? BadImplementation : g_trap_error;
}

int ErrorTrap::error() const { return g_trap_error; }

void AddEventHandler(EventHandler handler) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.handlers.push_back(std::move(handler));
}

}  // namespace orvane::platform::x11
