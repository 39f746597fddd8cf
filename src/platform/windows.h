// Window services: the top-level windows with their owners, titles and classes; owners; titles.
//
// On Linux windows are X11 window ids, and the owning thread is reported as the owning process id:
// X knows nothing of threads, and a process's main thread has the process's id. On Windows windows
// are window handles (HWND) and the thread is the window's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::platform {

struct WindowRecord {
  uint64_t window = 0;
  int64_t process_id = 0;  // 0 when no owner could be found
  int64_t thread_id = 0;   // the process id (see above)
  std::string title;       // UTF-8
  std::string class_name;  // at most 49 bytes
};

// Whether an X display can be reached.
bool DisplayAvailable();

// Why no X display can be reached, in a few words that name the variable ("DISPLAY is not set");
// empty when one can. Tries a connection of its own and logs nothing, so it can run before logging
// is set up.
std::string DisplayProblem();

// Every viewable top-level window, topmost first (the order a desktop enumeration gives). Under a
// window manager the client window inside each frame is reported. Empty without a display.
std::vector<WindowRecord> ListTopLevelWindows();

// Whether process `pid` has a viewable top-level window (a record of ListTopLevelWindows with that
// owner). Looks from the top, where a program just started shows its windows, and reads only what
// tells the owner: with 200 clients on the display a whole listing takes 0.1-0.3 s.
bool ProcessHasWindow(int64_t pid);

// The window at the top of `window`'s chain of owners (WM_TRANSIENT_FOR); `window` itself when it has
// none; 0 when it does not exist.
uint64_t RootOwner(uint64_t window);

// Sets the title (WM_NAME and _NET_WM_NAME) from UTF-8 text. False when the window does not exist.
bool SetWindowTitle(uint64_t window, const std::string& title);

// The title as a window manager shows it: _NET_WM_NAME, else WM_NAME; "" when there is none.
std::string WindowTitle(uint64_t window);

// The owning process: _NET_WM_PID, else the X-Resource extension's answer; 0 when unknown.
int64_t WindowProcessId(uint64_t window);

// Brings the window to the top of the others (on Windows also restores it when minimised and makes
// it the foreground window, where the system lets this process do so). False when it does not
// exist or could not be brought forward.
bool ActivateWindow(uint64_t window);

}  // namespace orvane::platform
