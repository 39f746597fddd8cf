// The window thread's side of waiting: PreciseDelay on the window thread runs the event loop
// nested, so other handlers (stop, stop login) run while a long one waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "frame/clock.h"

namespace orvane {

// Thrown out of a wait on the window thread once the window is closing, so a handler still
// running (a login, a start loop) unwinds instead of waiting on a loop that has ended. Caught by
// the handler wrappers of the main window.
struct PanelClosing {};

struct WindowThreadState {
  std::atomic<int> handler_depth{0};  // handlers of the window on the stack
  std::atomic<bool> closing{false};
};

// The event pump for MakeWindowThread: ms > 0 runs a nested loop for ms milliseconds, 0 handles
// what is pending once, a negative ms runs until the application quits.
EventPump MakeEventPump(std::shared_ptr<WindowThreadState> state);

}  // namespace orvane
