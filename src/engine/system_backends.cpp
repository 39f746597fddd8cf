// Which backends this build has: X11 on Linux with a display, Win32 on Windows, none otherwise.
#include "engine/backend.h"

#if defined(_WIN32)
#include "engine/win32/win32_backend.h"
#elif defined(ORVANE_HAVE_X11)
#include "engine/x11/x11_backend.h"
#endif

namespace orvane::engine {

std::unique_ptr<Backend> BindWindowBackend(uint64_t window) {
#if defined(_WIN32)
  return BindWin32Window(window);
#elif defined(ORVANE_HAVE_X11)
  return BindX11Window(window);
#else
  (void)window;
  return nullptr;
#endif
}

std::unique_ptr<Backend> ScreenBackend() {
#if defined(_WIN32)
  return Win32Screen();
#elif defined(ORVANE_HAVE_X11)
  return X11Screen();
#else
  return nullptr;
#endif
}

}  // namespace orvane::engine
