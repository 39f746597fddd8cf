// The window thread's side of waiting in the Win32 window: PreciseDelay on the window thread runs
// a message loop nested, so other handlers (stop, stop login) and the refresh timer run while a
// long one waits.
#pragma once

#include <cstdint>
#include <memory>

#include "frame/clock.h"
#include "panel/window_form.h"

namespace orvane {

// The event pump for MakeWindowThread: ms > 0 handles messages for ms milliseconds, 0 handles what
// is pending once, a negative ms handles them until the program's loop is asked to end (WM_QUIT,
// which is left for that loop). Once the window is closing, the wait unwinds (PanelClosing).
EventPump MakeEventPump(std::shared_ptr<WindowThreadState> state);

// The program's message loop for its main window: until WM_QUIT; returns its exit code.
int RunMessageLoop();

}  // namespace orvane
