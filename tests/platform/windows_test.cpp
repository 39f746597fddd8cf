#include "platform/windows.h"

// gtest first: Xlib defines None, Bool and others as macros.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "platform/processes.h"
#include "x11_harness.h"

namespace orvane::platform {
namespace {

using orvane::testing::PollUntil;
using orvane::testing::TestProgram;

const auto* const kXvfb = ::testing::AddGlobalTestEnvironment(new orvane::testing::XvfbEnvironment);

std::vector<uint64_t> WindowsOf(int64_t pid) {
  std::vector<uint64_t> windows;
  for (const auto& r : ListTopLevelWindows()) {
    if (r.process_id == pid) windows.push_back(r.window);
  }
  return windows;
}

const WindowRecord* Find(const std::vector<WindowRecord>& records, uint64_t window) {
  for (const auto& r : records) {
    if (r.window == window) return &r;
  }
  return nullptr;
}

// A connection of the test's own, to look at and move windows as another client would.
struct TestDisplay {
  Display* display = XOpenDisplay(nullptr);
  ~TestDisplay() {
    if (display) XCloseDisplay(display);
  }
  std::string Property(uint64_t window, const char* name, Atom* type = nullptr) {
    Atom actual = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False,
                       AnyPropertyType, &actual, &format, &items, &after, &data);
    std::string value(reinterpret_cast<char*>(data), data ? items : 0);
    if (data) XFree(data);
    if (type) *type = actual;
    return value;
  }
};

TEST(Windows, RecordCarriesOwnerTitleAndClass) {
  // One window says who owns it (_NET_WM_PID); the other does not, and is matched through the
  // X-Resource extension instead.
  for (const bool set_pid : {true, false}) {
    std::vector<std::string> args = {"--title", "征途 client"};
    if (!set_pid) args.push_back("--no-pid");
    TestProgram program(args);
    const uint64_t window = program.WaitForWindow();
    ASSERT_NE(window, 0u);
    const auto records = ListTopLevelWindows();
    const WindowRecord* record = Find(records, window);
    ASSERT_NE(record, nullptr) << "set_pid " << set_pid;
    EXPECT_EQ(record->process_id, program.pid()) << "set_pid " << set_pid;
    EXPECT_EQ(record->thread_id, program.pid());
    EXPECT_EQ(record->class_name, "OrvaneTestWindow");
    EXPECT_EQ(WindowProcessId(window), program.pid());
  }
}

TEST(Windows, TopmostComesFirst) {
  TestProgram lower({"--title", "lower"});
  const uint64_t lower_window = lower.WaitForWindow();
  TestProgram upper({"--title", "upper"});
  const uint64_t upper_window = upper.WaitForWindow();
  ASSERT_NE(lower_window, 0u);
  ASSERT_NE(upper_window, 0u);

  auto position = [](uint64_t window) {
    const auto records = ListTopLevelWindows();
    return std::find_if(records.begin(), records.end(), [&](auto& r) { return r.window == window; }) -
           records.begin();
  };
  EXPECT_LT(position(upper_window), position(lower_window));

  TestDisplay test;
  XRaiseWindow(test.display, lower_window);
  XSync(test.display, False);
  EXPECT_LT(position(lower_window), position(upper_window));
}

TEST(Windows, HiddenAndInputOnlyWindowsAreNotListed) {
  TestProgram headless({"--headless"});
  TestProgram shown({"--input-only"});
  const uint64_t window = shown.WaitForWindow();
  const uint64_t input_only = shown.WaitForWindow("inputonly");
  ASSERT_NE(input_only, 0u);
  ASSERT_TRUE(PollUntil([&] { return platform::ProcessAlive(headless.pid()); }));
  EXPECT_TRUE(WindowsOf(headless.pid()).empty());
  EXPECT_EQ(WindowsOf(shown.pid()), std::vector<uint64_t>{window});

  TestDisplay test;
  XUnmapWindow(test.display, window);
  XSync(test.display, False);
  EXPECT_TRUE(WindowsOf(shown.pid()).empty());
}

TEST(Windows, RootOwnerFollowsTheOwnerChain) {
  TestProgram program({"--owned"});
  const uint64_t main_window = program.WaitForWindow();
  const uint64_t owned = program.WaitForWindow("owned");
  ASSERT_NE(owned, 0u);
  EXPECT_EQ(RootOwner(owned), main_window);
  EXPECT_EQ(RootOwner(main_window), main_window);
  EXPECT_EQ(RootOwner(0x7fffff0), 0u);

  // An owner cycle (main owned by its own tool window) must end, not hang.
  TestDisplay test;
  XSetTransientForHint(test.display, main_window, owned);
  XSync(test.display, False);
  const uint64_t root = RootOwner(owned);
  EXPECT_TRUE(root == owned || root == main_window);
}

TEST(Windows, SetTitleWritesBothNames) {
  TestProgram program({"--title", "before"});
  const uint64_t window = program.WaitForWindow();
  ASSERT_NE(window, 0u);
  TestDisplay test;
  struct Case {
    std::string title;
    std::string wm_name;  // bytes of WM_NAME
    const char* wm_name_type;
  };
  const std::vector<Case> cases = {
      {"12", "12", "STRING"},
      {"caf\xc3\xa9", "caf\xe9", "STRING"},  // Latin-1 text goes into WM_NAME as Latin-1
      {"征途 3", "征途 3", "UTF8_STRING"},
      {"", "", "STRING"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetWindowTitle(window, c.title)) << c.title;
    Atom type = None;
    EXPECT_EQ(test.Property(window, "_NET_WM_NAME"), c.title);
    EXPECT_EQ(test.Property(window, "WM_NAME", &type), c.wm_name);
    EXPECT_EQ(type, XInternAtom(test.display, c.wm_name_type, False)) << c.title;
    EXPECT_EQ(WindowTitle(window), c.title);
    const auto records = ListTopLevelWindows();
    ASSERT_NE(Find(records, window), nullptr);
    EXPECT_EQ(Find(records, window)->title, c.title);
  }
  EXPECT_FALSE(SetWindowTitle(0x7fffff0, "x"));
}

TEST(Windows, TitleFromWmNameAlone) {
  TestProgram program({"--title", "caf\xc3\xa9"});  // XStoreName writes the bytes as STRING
  const uint64_t window = program.WaitForWindow();
  TestDisplay test;
  XStoreName(test.display, window, "caf\xe9");
  XSync(test.display, False);
  EXPECT_EQ(WindowTitle(window), "caf\xc3\xa9");
}

TEST(Windows, ProcessHasWindowWhenAListedWindowIsItsOwn) {
  TestProgram program({});
  TestProgram without_pid({"--no-pid"});
  TestProgram headless({"--headless"});
  ASSERT_NE(program.WaitForWindow(), 0u);
  ASSERT_NE(without_pid.WaitForWindow(), 0u);
  ASSERT_TRUE(PollUntil([&] { return ProcessAlive(headless.pid()); }));
  for (int64_t pid : std::vector<int64_t>{program.pid(), without_pid.pid(), headless.pid(), 0}) {
    bool listed = false;
    for (const WindowRecord& record : ListTopLevelWindows()) listed = listed || record.process_id == pid;
    EXPECT_EQ(ProcessHasWindow(pid), listed && pid > 0) << pid;
  }
  EXPECT_TRUE(ProcessHasWindow(program.pid()));
  EXPECT_TRUE(ProcessHasWindow(without_pid.pid()));
}

TEST(Windows, WaitForInputIdle) {
  TestProgram program({});
  EXPECT_EQ(WaitForInputIdle(program.pid(), 5000), IdleWait::Idle);
  TestProgram headless({"--headless"});
  EXPECT_EQ(WaitForInputIdle(headless.pid(), 50), IdleWait::TimedOut);
  headless.Kill();
  EXPECT_EQ(WaitForInputIdle(headless.pid(), 5000), IdleWait::Failed);
}

}  // namespace
}  // namespace orvane::platform
