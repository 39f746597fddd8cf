// The window thread's side of waiting: PreciseDelay on the window thread runs the event loop
// nested, so other handlers (stop, stop login) run while a long one waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "frame/clock.h"
#include "panel/window_form.h"

namespace orvane {

// The event pump for MakeWindowThread: ms > 0 runs a nested loop for ms milliseconds, 0 handles
// what is pending once, a negative ms runs until the application quits.
EventPump MakeEventPump(std::shared_ptr<WindowThreadState> state);

}  // namespace orvane
