// The one X server connection of the process.
//
// Every X request of ours goes through this connection while an XSession holds the process-wide X
// lock: 200 worker threads share it (an X server admits only about 256 clients), and a multi-request
// sequence (an error trap, a capture into the shared memory buffer) is never interleaved with another
// thread's. The connection opens on first use from $DISPLAY. When the server goes away the connection
// is marked lost and the next session opens a new one (its generation() changes).
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <mutex>

namespace orvane::platform::x11 {

class XSession {
 public:
  // Takes the lock, opens the display when needed, and hands pending events to the event handlers.
  XSession();
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // Null when no display can be opened.
  Display* display() const { return display_; }
  explicit operator bool() const { return display_ != nullptr; }
  Window root() const;
  // Changes each time a new connection replaces a lost one.
  uint64_t generation() const;
  // Interns an atom, cached for the connection's lifetime.
  Atom atom(const char* name);

 private:
  std::unique_lock<std::recursive_mutex> lock_;
  Display* display_ = nullptr;
};

// Catches the X errors of requests made while it lives, instead of the default handler ending the
// process. Use it inside an XSession.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Waits until the server has handled every request sent so far; the first error code, 0 for none.
  int Sync();
  // The first error code seen so far, without waiting.
  int error() const;

 private:
  Display* display_;
  ErrorTrap* outer_;
};

// Called, inside the session that reads them, with every event the connection receives. Handlers are
// added once and live for the process.
using EventHandler = std::function<void(Display*, const XEvent&)>;
void AddEventHandler(EventHandler handler);

}  // namespace orvane::platform::x11
