// The X11 backends against real windows of the test window program, under an Xvfb of our own.
// gtest first: Xlib defines None, Bool and others as macros.
#include <gtest/gtest.h>

#include "engine/x11/x11_backend.h"

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <sstream>
#include <thread>

#include "pattern.h"
#include "x11_harness.h"

#undef KeyPress  // Xlib's event type; here it would hide Backend::KeyPress

namespace orvane::engine {
namespace {

using orvane::testing::PollUntil;
using orvane::testing::TestPattern;
using orvane::testing::TestProgram;

// Registered while globals are initialised, so the server is up before the first test runs. gtest
// owns the environment and deletes it; the pointer is kept only so that the server can be stopped
// early.
auto* const kXvfb = static_cast<orvane::testing::XvfbEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new orvane::testing::XvfbEnvironment));

constexpr unsigned kShift = ShiftMask, kControl = ControlMask;

// A connection of the test's own, as another client (the operator's desktop) would have.
struct TestDisplay {
  // Null when no server can be reached. The destructor allows for that, but the other methods need
  // an open display.
  Display* display = XOpenDisplay(nullptr);
  ~TestDisplay() {
    if (display) XCloseDisplay(display);
  }
  // Sends the buffered requests and waits until the server has handled them; without it a resize
  // or unmap could still sit in the buffer while the test polls for its effect.
  void Sync() { XSync(display, False); }
  std::pair<int, int> Pointer() {
    Window root, child;
    int x = 0, y = 0, wx, wy;
    unsigned mask;
    // x and y are relative to the root window, which makes them screen coordinates; wx and wy are
    // required by the call but not used.
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
    return {x, y};
  }
  Window Focus() {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
  }
  std::vector<KeySym> KeyboardMap() {
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(display, &min, &max);
    KeySym* syms = XGetKeyboardMapping(display, KeyCode(min), max - min + 1, &per);
    // The table holds `per` keysyms for each keycode from min to max, both included. It is copied
    // so that the memory from Xlib can be freed here.
    std::vector<KeySym> map(syms, syms + size_t(max - min + 1) * per);
    XFree(syms);
    return map;
  }
};

// Where a capture of [x, x+w) x [y, y+h) of a window painted with `seed` first differs; "" when equal.
std::string Mismatch(const Image& image, int x, int y, int w, int h, int seed) {
  if (image.width != w || image.height != h) {
    return "size " + std::to_string(image.width) + "x" + std::to_string(image.height);
  }
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      // The pattern is taken at window coordinates, so a capture that is shifted or read from
      // another window differs even though its size is right.
      if (image.At(i, j) != TestPattern(x + i, y + j, seed)) {
        std::ostringstream out;
        out << "pixel " << i << "," << j << " is " << std::hex << image.At(i, j) << " not "
            << TestPattern(x + i, y + j, seed);
        return out.str();
      }
    }
  }
  return "";
}

// False both for a failed capture and for wrong pixels, so it can be polled until a window has
// been painted.
bool CapturesPattern(Backend& backend, int x, int y, int w, int h, int seed) {
  Image image;
  return backend.Capture(x, y, w, h, image) && Mismatch(image, x, y, w, h, seed).empty();
}

// The event lines of a test window other than its start-up announcements.
std::vector<std::string> Events(const TestProgram& program) {
  std::vector<std::string> events;
  for (const auto& line : program.Lines()) {
    if (line.rfind("window ", 0) != 0 && line.rfind("owned ", 0) != 0) events.push_back(line);
  }
  return events;
}

// Waits until `count` events have arrived or the polling runs out, then returns everything logged
// by then. Callers compare the whole list, so a missing event fails as well as an extra one.
std::vector<std::string> WaitForEvents(const TestProgram& program, size_t count) {
  std::vector<std::string> events;
  PollUntil([&] {
    events = Events(program);
    return events.size() >= count;
  });
  // Anything that comes after the expected events would be a fault too: give it a moment to show.
  PollUntil([] { return false; }, 100);
  return Events(program);
}

// Keeps the order of the presses and leaves out the releases, so a test can compare typed text
// without listing both.
std::vector<std::string> KeyDowns(const std::vector<std::string>& events) {
  std::vector<std::string> downs;
  for (const auto& e : events) {
    if (e.rfind("keydown ", 0) == 0) downs.push_back(e);
  }
  return downs;
}

TEST(X11Bind, RefusesWhatCannotBeCaptured) {
  TestProgram program({"--input-only"});
  ASSERT_NE(program.WaitForWindow(), 0u);
  const uint64_t input_only = program.WaitForWindow("inputonly");
  TestDisplay test;
  struct Case {
    uint64_t window;
    const char* what;
  };
  // The last id has its low 32 bits all zero, so cutting it down to the size of an X window id
  // would change its meaning. It has to be refused as it stands.
  const std::vector<Case> cases = {
      {0, "no window"},
      {0x7fffff0, "a window that does not exist"},
      {DefaultRootWindow(test.display), "the root window"},
      {input_only, "an input-only window"},
      {uint64_t(1) << 40, "an id beyond 32 bits"},
  };
  for (const auto& c : cases) EXPECT_EQ(BindX11Window(c.window), nullptr) << c.what;
  // The same program's ordinary window can be bound, so the refusals above are due to the windows
  // and not to the connection.
  EXPECT_NE(BindX11Window(program.WaitForWindow()), nullptr);
}

TEST(X11Capture, CoveredWindowIsCapturedWhole) {
  // The seeds differ, so a pixel of the covering window would show up as a mismatch. The cover
  // hides everything from (50, 50) of this window to its lower right corner.
  TestProgram covered({"--pos", "100,100", "--size", "400x300", "--seed", "3"});
  const uint64_t window = covered.WaitForWindow();
  TestProgram cover({"--pos", "150,150", "--size", "400x300", "--seed", "9"});
  ASSERT_NE(cover.WaitForWindow(), 0u);
  ASSERT_NE(window, 0u);

  // Bound only after it was covered: the covered part is right once the window has repainted.
  auto backend = BindX11Window(window);
  ASSERT_NE(backend, nullptr);
  int width = 0, height = 0;
  ASSERT_TRUE(backend->Size(width, height));
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 300);
  EXPECT_TRUE(PollUntil([&] { return CapturesPattern(*backend, 0, 0, 400, 300, 3); }));

  struct Region {
    int x, y, w, h;
  };
  // A single pixel in the first and in the last corner, a region that is wholly covered, and one
  // that reaches the right and bottom edges.
  for (const Region r : std::vector<Region>{{0, 0, 1, 1}, {50, 60, 100, 80}, {399, 299, 1, 1}, {120, 0, 280, 300}}) {
    Image image;
    ASSERT_TRUE(backend->Capture(r.x, r.y, r.w, r.h, image));
    EXPECT_EQ(Mismatch(image, r.x, r.y, r.w, r.h, 3), "") << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
  Image image;
  // A region that leaves the window by even one pixel is refused, not clipped: 390 + 11 = 401 is
  // more than 400. An empty region is refused too.
  for (const Region r : std::vector<Region>{{-1, 0, 10, 10}, {0, 0, 401, 10}, {390, 290, 11, 10}, {0, 0, 0, 5}}) {
    EXPECT_FALSE(backend->Capture(r.x, r.y, r.w, r.h, image)) << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
}

TEST(X11Capture, WindowsPartlyOffTheScreen) {
  struct Case {
    const char* pos;
  };
  // On the 1600x1200 screen the first window shows only its upper left 200x100 pixels; the second
  // lacks its left 150 columns and top 100 rows. The capture must still hold all of the 400x300
  // window.
  for (const char* pos : {"1400,1100", "-150,-100"}) {
    TestProgram program({"--pos", pos, "--size", "400x300", "--seed", "5"});
    const uint64_t window = program.WaitForWindow();
    ASSERT_NE(window, 0u);
    auto backend = BindX11Window(window);
    ASSERT_NE(backend, nullptr);
    EXPECT_TRUE(PollUntil([&] { return CapturesPattern(*backend, 0, 0, 400, 300, 5); })) << pos;
  }
}

TEST(X11Capture, FollowsResizeAndRemap) {
  TestProgram program({"--size", "300x200", "--seed", "7"});
  const uint64_t window = program.WaitForWindow();
  auto backend = BindX11Window(window);
  ASSERT_NE(backend, nullptr);
  // One good capture before the resize makes sure that the backend has already worked at the old
  // size, so the next check shows that it adapts.
  ASSERT_TRUE(PollUntil([&] { return CapturesPattern(*backend, 0, 0, 300, 200, 7); }));

  TestDisplay test;
  XResizeWindow(test.display, window, 500, 350);
  test.Sync();
  // The resize and the repaint happen in other processes, so size and pixels are polled until both
  // are right.
  EXPECT_TRUE(PollUntil([&] {
    int w = 0, h = 0;
    return backend->Size(w, h) && w == 500 && h == 350 && CapturesPattern(*backend, 0, 0, 500, 350, 7);
  }));

  XUnmapWindow(test.display, window);
  test.Sync();
  Image image;
  // An unmapped window has no contents to read, so the capture must fail rather than go on
  // returning the last picture.
  EXPECT_TRUE(PollUntil([&] { return !backend->Capture(0, 0, 10, 10, image); }));
  XMapWindow(test.display, window);
  test.Sync();
  // The same backend must work again after the window is mapped, without being bound a second
  // time.
  EXPECT_TRUE(PollUntil([&] { return CapturesPattern(*backend, 0, 0, 500, 350, 7); }));
}

TEST(X11Input, MouseReachesTheCoveredWindowAtClientCoordinates) {
  TestDisplay test;
  // Parks the real pointer at (1500, 1100), outside both windows, so that no genuine motion event
  // gets into their logs.
  XWarpPointer(test.display, None, DefaultRootWindow(test.display), 0, 0, 0, 0, 1500, 1100);
  test.Sync();
  TestProgram target({"--pos", "200,200", "--size", "300x200"});
  const uint64_t window = target.WaitForWindow();
  TestProgram cover({"--pos", "100,100", "--size", "600x500"});
  ASSERT_NE(cover.WaitForWindow(), 0u);
  // Taken after both windows have appeared, so a later difference can only come from the input
  // sent through the backend.
  const auto pointer = test.Pointer();
  const Window focus = test.Focus();

  auto backend = BindX11Window(window);
  ASSERT_NE(backend, nullptr);
  backend->MoveTo(10, 20);
  backend->LeftClick();
  backend->RightClick();
  backend->LeftDoubleClick();
  backend->WheelDown();
  backend->MoveTo(-5, 5000);  // outside the client area: passed on as it is
  backend->LeftClick();

  // The last number is the state before the event, as X reports it. A press therefore shows 0,
  // while its release includes the button itself: 256 for button 1, 1024 for button 3, 4096 for
  // button 5.
  const std::vector<std::string> expected = {
      "motion 10 20 0",
      "press 1 10 20 0", "release 1 10 20 256",
      "press 3 10 20 0", "release 3 10 20 1024",
      "press 1 10 20 0", "release 1 10 20 256", "press 1 10 20 0", "release 1 10 20 256",
      "press 5 10 20 0", "release 5 10 20 4096",
      "motion -5 5000 0",
      "press 1 -5 5000 0", "release 1 -5 5000 256",
  };
  EXPECT_EQ(WaitForEvents(target, expected.size()), expected);
  // The covering window must see nothing, and the pointer and focus must stay put: the input goes
  // to the bound window alone.
  EXPECT_TRUE(Events(cover).empty());
  EXPECT_EQ(test.Pointer(), pointer);
  EXPECT_EQ(test.Focus(), focus);
}

TEST(X11Input, KeysByVirtualKeyCode) {
  TestProgram target({});
  auto backend = BindX11Window(target.WaitForWindow());
  ASSERT_NE(backend, nullptr);
  // Letter codes name keys, not characters, so without Shift this gives the small letter, keysym
  // 0x61.
  backend->KeyPress('A');
  backend->KeyPress(13);    // Return
  backend->KeyPress(0x70);  // F1
  backend->KeyDown(0x10);   // Shift held: the letter comes out capital
  backend->KeyPress('A');
  backend->KeyUp(0x10);
  // Control changes the state but not the keysym, which stays 0x61, whereas Shift above turns it
  // into 0x41.
  backend->KeyDown(17);     // Control held
  backend->KeyPress('A');
  backend->KeyUp(17);
  backend->KeyPress(0xFF);  // no such key: nothing is sent
  // Follows the unknown key on purpose: if that one had sent something, it would appear in the log
  // before this press.
  backend->KeyPress('1');

  const auto s = [](unsigned state) { return std::to_string(state); };
  // A modifier's own press carries the state from before it, 0, and its release still includes it.
  // The keys in between carry the modifier.
  const std::vector<std::string> expected = {
      "keydown 0x61 0", "keyup 0x61 0",
      "keydown 0xff0d 0", "keyup 0xff0d 0",
      "keydown 0xffbe 0", "keyup 0xffbe 0",
      "keydown 0xffe1 0", "keydown 0x41 " + s(kShift), "keyup 0x41 " + s(kShift), "keyup 0xffe1 " + s(kShift),
      "keydown 0xffe3 0", "keydown 0x61 " + s(kControl), "keyup 0x61 " + s(kControl),
      "keyup 0xffe3 " + s(kControl),
      "keydown 0x31 0", "keyup 0x31 0",
  };
  EXPECT_EQ(WaitForEvents(target, expected.size()), expected);
}

TEST(X11Input, SendStringTypesText) {
  TestProgram target({});
  const uint64_t window = target.WaitForWindow();
  TestDisplay test;
  // Read before anything is typed, as the reference for the check at the end.
  const auto keyboard = test.KeyboardMap();

  // Capitals come with Shift as keys of their own; characters on no key (征途) borrow a spare key.
  struct Case {
    std::string text;
    std::vector<std::string> keydowns;
  };
  // Characters without a classic keysym use 0x1000000 plus their code point: 征 is U+5F81, so
  // 0x1005f81. Shift is pressed only for the character that needs it, so the 1 after B has state
  // 0. CR LF gives a single Return, and the control character 0x01 is left out without making the
  // call fail.
  const std::vector<Case> cases = {
      {"aB1", {"keydown 0x61 0", "keydown 0xffe1 0", "keydown 0x42 1", "keydown 0x31 0"}},
      {"征途 !", {"keydown 0x1005f81 0", "keydown 0x1009014 0", "keydown 0x20 0", "keydown 0xffe1 0",
                  "keydown 0x21 1"}},
      {"a\r\nb\tc\x01", {"keydown 0x61 0", "keydown 0xff0d 0", "keydown 0x62 0", "keydown 0xff09 0",
                         "keydown 0x63 0"}},
      {"", {}},
  };
  auto backend = BindX11Window(window);
  ASSERT_NE(backend, nullptr);
  size_t seen = 0;
  for (const auto& c : cases) {
    // Both ways of sending, through a bound backend and by window id alone, must type the same
    // keys.
    for (bool through_binding : {true, false}) {
      const bool sent = through_binding ? backend->SendString(window, c.text) : X11SendString(window, c.text);
      EXPECT_TRUE(sent) << c.text;
      std::vector<std::string> downs;
      PollUntil([&] {
        downs = KeyDowns(Events(target));
        return downs.size() >= seen + c.keydowns.size();
      });
      // The log keeps growing over all the cases, so only the part after `seen` belongs to this
      // text. The minimum keeps the iterator within the list if fewer events have arrived than
      // before.
      EXPECT_EQ(std::vector<std::string>(downs.begin() + long(std::min(seen, downs.size())), downs.end()),
                c.keydowns)
          << c.text;
      seen = downs.size();
    }
  }
  // Characters on no key borrow keycodes that no key sends; the keyboard's own keys stay as they were.
  const auto after = test.KeyboardMap();
  ASSERT_EQ(after.size(), keyboard.size());
  for (size_t i = 0; i < keyboard.size(); ++i) {
    // Entries that were empty may have changed, since spare keycodes are borrowed; an entry that
    // had a keysym must still have it.
    if (keyboard[i] != NoSymbol) EXPECT_EQ(after[i], keyboard[i]) << "keysym entry " << i;
  }
  EXPECT_FALSE(X11SendString(0x7fffff0, "x"));
}

TEST(X11Bind, WindowThatGoesAwayMissesQuietly) {
  auto program = std::make_unique<TestProgram>(std::vector<std::string>{});
  const uint64_t window = program->WaitForWindow();
  auto backend = BindX11Window(window);
  ASSERT_NE(backend, nullptr);
  // Makes sure that the binding worked before the window goes away, so the failures below have
  // only one cause.
  ASSERT_TRUE(PollUntil([&] { return CapturesPattern(*backend, 0, 0, 320, 240, 1); }));
  program.reset();  // killed: its window is destroyed with its connection

  Image image;
  // The server notices the end of the program a little later, so the first failing capture is
  // waited for. From then on Size must fail at once.
  EXPECT_TRUE(PollUntil([&] { return !backend->Capture(0, 0, 10, 10, image); }));
  int w = 0, h = 0;
  EXPECT_FALSE(backend->Size(w, h));
  // Input calls have no result to check; the point is that they return and that repeated use of a
  // dead window does no harm to the process.
  for (int i = 0; i < 3; ++i) {
    backend->MoveTo(1, 1);
    backend->LeftClick();
    backend->KeyPress('A');
    EXPECT_FALSE(backend->SendString(window, "x"));
  }
}

// Clients of the X server that belong to our process.
int OurConnections(Display* display) {
  // Client 0 stands for all clients of the server; the mask asks for their process ids only.
  XResClientIdSpec query{0, XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue* values = nullptr;
  int ours = 0;
  if (XResQueryClientIds(display, 1, &query, &count, &values) == Success) {
    // The comparison counts as 1 or 0, so the sum is the number of connections with our process
    // id.
    for (long i = 0; i < count; ++i) ours += XResGetClientPid(&values[i]) == getpid();
    XResClientIdsDestroy(count, values);
  }
  return ours;
}

TEST(X11Bind, TwoHundredWorkersShareOneConnection) {
  constexpr int kWindows = 4, kWorkers = 200;
  std::vector<std::unique_ptr<TestProgram>> programs;
  std::vector<uint64_t> windows;
  for (int i = 0; i < kWindows; ++i) {
    programs.push_back(std::make_unique<TestProgram>(std::vector<std::string>{
        "--pos", std::to_string(50 * i) + ",0", "--size", "300x200", "--seed", std::to_string(10 + i)}));
  }
  for (auto& p : programs) windows.push_back(p->WaitForWindow());
  std::vector<std::unique_ptr<Backend>> backends;
  // Worker i gets window i % 4, so fifty backends share each window.
  for (int i = 0; i < kWorkers; ++i) backends.push_back(BindX11Window(windows[i % kWindows]));
  for (auto& b : backends) ASSERT_NE(b, nullptr);
  for (int i = 0; i < kWindows; ++i) {
    // The first four backends cover the four windows, so waiting for them means that all windows
    // are painted before the threads start.
    ASSERT_TRUE(PollUntil([&] { return CapturesPattern(*backends[i], 0, 0, 300, 200, 10 + i); }));
  }

  std::atomic<int> wrong{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < kWorkers; ++i) {
    workers.emplace_back([&, i] {
      for (int round = 0; round < 10; ++round) {
        // Spreads the regions over the window while keeping them inside it: x is at most 249 and y
        // at most 149, so a 50x50 region ends within 300x200.
        const int x = (i * 7 + round * 13) % 250, y = (i * 3 + round * 11) % 150;
        // Seeds 10 to 13 tell the windows apart, so an answer delivered to the wrong worker would
        // be counted here.
        if (!CapturesPattern(*backends[i], x, y, 50, 50, 10 + i % kWindows)) ++wrong;
        backends[i]->MoveTo(x, y);
      }
    });
  }
  for (auto& t : workers) t.join();
  EXPECT_EQ(wrong.load(), 0);

  TestDisplay test;
  // Two hundred backends must not open connections of their own, since an X server accepts only a
  // limited number of clients.
  EXPECT_EQ(OurConnections(test.display), 2) << "the shared connection and the test's own";
  // 200 / 4 * 10 = 500: fifty workers move the pointer ten times each in the first window.
  const size_t motions = kWorkers / kWindows * 10;
  EXPECT_TRUE(PollUntil([&] { return Events(*programs[0]).size() >= motions; }));
}

TEST(X11Screen, CapturesTheScreenAndDrivesTheRealPointer) {
  TestProgram program({"--pos", "300,200", "--size", "200x150", "--seed", "4"});
  const uint64_t window = program.WaitForWindow();
  ASSERT_NE(window, 0u);
  auto screen = X11Screen();
  ASSERT_NE(screen, nullptr);
  int width = 0, height = 0;
  ASSERT_TRUE(screen->Size(width, height));
  EXPECT_EQ(width, 1600);
  EXPECT_EQ(height, 1200);

  Image image;
  EXPECT_TRUE(PollUntil([&] {
    // The window starts at (300, 200), so screen position (310, 220) is its pixel (10, 20).
    return screen->Capture(310, 220, 50, 40, image) && Mismatch(image, 10, 20, 50, 40, 4).empty();
  }));
  // 1590 + 20 = 1610 goes beyond the width of 1600; the screen refuses such a region just as a
  // window does.
  EXPECT_FALSE(screen->Capture(1590, 0, 20, 10, image));

  TestDisplay test;
  screen->MoveTo(305, 207);
  // Read at once through another connection, so the server must have handled the move by the time
  // MoveTo returns.
  EXPECT_EQ(test.Pointer(), std::make_pair(305, 207));
  screen->LeftClick();
  // Inside the window at (300, 200) the position (305, 207) is (5, 7). Unlike a bound window, the
  // screen backend does move the real pointer.
  const std::vector<std::string> expected = {"motion 5 7 0", "press 1 5 7 0", "release 1 5 7 256"};
  EXPECT_EQ(WaitForEvents(program, expected.size()), expected);
}

// Ends a death test's child with `body`'s result once the programs it started (destroyed with the
// body) and its own server are gone: _exit skips the environment's tear-down.
[[noreturn]] void ExitWith(const std::function<int()>& body) {
  const int code = body();
  kXvfb->StopServer();
  _exit(code);
}

TEST(X11CaptureDeathTest, RightWithoutSharedMemory) {
  // A display without MIT-SHM (a remote one) is read with plain GetImage of the window's copy.
  // Run in a process of its own, whose server has no MIT-SHM.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Must be set before the death test starts: the threadsafe style runs the program anew, and the
  // child takes over this environment when it brings up its own server.
  setenv("ORVANE_TEST_XVFB_OPTIONS", "-extension MIT-SHM", 1);
  // The exit code tells which step failed: 2 for the covering window, 3 for binding, 4 for wrong
  // pixels, and 0 when both the whole window and a region inside it are right.
  EXPECT_EXIT(ExitWith([] {
                TestProgram covered({"--pos", "100,100", "--size", "400x300", "--seed", "6"});
                const uint64_t window = covered.WaitForWindow();
                TestProgram cover({"--pos", "150,150"});
                if (!cover.WaitForWindow()) return 2;
                auto backend = BindX11Window(window);
                if (!backend) return 3;
                const bool whole = PollUntil([&] { return CapturesPattern(*backend, 0, 0, 400, 300, 6); });
                const bool part = CapturesPattern(*backend, 30, 40, 100, 50, 6);
                return whole && part ? 0 : 4;
              }),
              ::testing::ExitedWithCode(0), "");
  // Removed again so that servers started later, such as the one in the next death test, have
  // MIT-SHM.
  unsetenv("ORVANE_TEST_XVFB_OPTIONS");
}

TEST(X11ConnectionDeathTest, LosingTheServerIsNotFatal) {
  // Xlib ends the process on a broken connection unless told otherwise. Run apart, in a process of
  // its own with a server of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExitWith([] {
                TestProgram program({});
                auto backend = BindX11Window(program.WaitForWindow());
                // A correct capture first proves that the connection was in use before it is cut.
                if (!backend || !PollUntil([&] { return CapturesPattern(*backend, 0, 0, 320, 240, 1); })) {
                  return 2;
                }
                // Stops the server while the backend is still alive. ExitWith stops it once more
                // afterwards, so StopServer must accept a second call.
                kXvfb->StopServer();
                Image image;
                // The capture has to report the failure by returning false, and the input calls
                // after it have to return. If Xlib ended the process instead, the exit code would
                // not be 0.
                if (backend->Capture(0, 0, 10, 10, image)) return 3;
                backend->MoveTo(1, 1);
                backend->LeftClick();
                backend->KeyPress('A');
                if (X11Screen() != nullptr) return 4;  // no server to connect to again
                return 0;
              }),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvane::engine
