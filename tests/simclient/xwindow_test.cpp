// The simulated programs' own Xlib layer, on the display tests' Xvfb. Kept apart from the other
// display tests: Xlib's macros (Status, KeyPress) clash with names they use.
// gtest first: Xlib's macros (None among them) would break it.
#include <gtest/gtest.h>

#include "simclient/xwindow.h"

#include <X11/Xutil.h>

namespace orvane::sim {
namespace {

// A window that closes between being listed and being asked about (a launcher ending just as the
// client it started looks at the other windows to place its own) must not end the program asking:
// Xlib's own handler would end this test binary here.
TEST(SimWindows, AWindowGoneBeforeItIsAskedAboutEndsNothing) {
  std::string error;
  Display* display = OpenDisplay(error);
  ASSERT_NE(display, nullptr) << error;
  const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(display, gone);
  XClassHint hint{};
  EXPECT_EQ(XGetClassHint(display, gone, &hint), 0);
  XSync(display, False);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace orvane::sim
