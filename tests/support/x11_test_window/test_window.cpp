// A small Xlib program the tests drive: it shows a window painted with TestPattern and writes one line
// per event it receives to stdout, flushed at once:
//   window 0x...            the main window, once it is shown
//   owned 0x...             the owned tool window (--owned)
//   motion X Y STATE
//   press BUTTON X Y STATE  /  release BUTTON X Y STATE
//   keydown KEYSYM STATE    /  keyup KEYSYM STATE      (keysym in hex, after Shift)
//   cwd PATH / arg TEXT / fd N TARGET   (--headless: no window at all, it only reports and waits;
//                           with ORVANE_TEST_REPORT set, into that file rather than stdout)
//
// Options: --title T, --size WxH, --pos X,Y, --seed N, --no-pid (no _NET_WM_PID), --owned,
// --input-only (an extra input-only window, reported as "inputonly 0x..."), --headless.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <limits.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pattern.h"

namespace {

struct Options {
  std::string title = "test window";
  int width = 320, height = 240, x = 0, y = 0, seed = 1;
  bool set_pid = true, owned = false, input_only = false, headless = false;
};

XImage* MakeImage(Display* display, int width, int height, int seed) {
  auto* data = static_cast<uint32_t*>(std::malloc(size_t(width) * height * 4));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) data[size_t(y) * width + x] = orvane::testing::TestPattern(x, y, seed);
  const int screen = DefaultScreen(display);
  return XCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap, 0,
                      reinterpret_cast<char*>(data), width, height, 32, 0);
}

Window Create(Display* display, const Options& o, const std::string& title, int x, int y, int w, int h) {
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                          PointerMotionMask | KeyPressMask | KeyReleaseMask;
  Window window = XCreateWindow(display, RootWindow(display, screen), x, y, w, h, 0, CopyFromParent,
                                InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  XStoreName(display, window, title.c_str());
  XClassHint hint{const_cast<char*>("testwindow"), const_cast<char*>("OrvaneTestWindow")};
  XSetClassHint(display, window, &hint);
  if (o.set_pid) {
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  }
  return window;
}

void Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Line(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const char* next = i + 1 < args.size() ? args[i + 1].c_str() : "";
    if (a == "--title") o.title = next, ++i;
    else if (a == "--size") std::sscanf(next, "%dx%d", &o.width, &o.height), ++i;
    else if (a == "--pos") std::sscanf(next, "%d,%d", &o.x, &o.y), ++i;
    else if (a == "--seed") o.seed = std::atoi(next), ++i;
    else if (a == "--no-pid") o.set_pid = false;
    else if (a == "--owned") o.owned = true;
    else if (a == "--input-only") o.input_only = true;
    else if (a == "--headless") o.headless = true;
  }
  if (o.headless) {
    // The descriptors it was started with, before the report opens one of its own.
    std::vector<std::string> fds;
    if (DIR* dir = opendir("/proc/self/fd")) {
      while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(dir)) continue;
        char target[PATH_MAX] = "";
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0) target[n] = 0;
        fds.push_back(std::string(entry->d_name) + " " + target);
      }
      closedir(dir);
    }
    if (const char* report = std::getenv("ORVANE_TEST_REPORT")) {
      if (!std::freopen(report, "a", stdout)) return 1;
    }
    char cwd[PATH_MAX] = "";
    if (getcwd(cwd, sizeof cwd)) Line("cwd %s", cwd);
    for (const auto& a : args) Line("arg %s", a.c_str());
    for (const auto& fd : fds) Line("fd %s", fd.c_str());
    for (;;) pause();
  }

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "test window: no display\n");
    return 1;
  }
  Window main_window = Create(display, o, o.title, o.x, o.y, o.width, o.height);
  Window owned = None;
  if (o.owned) {
    owned = Create(display, o, o.title + " tool", o.x + 10, o.y + 10, 60, 40);
    XSetTransientForHint(display, owned, main_window);
  }
  if (o.input_only) {
    Window input = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, InputOnly,
                                 CopyFromParent, 0, nullptr);
    XMapWindow(display, input);
    Line("inputonly 0x%lx", input);
  }
  XMapWindow(display, main_window);
  if (owned) XMapRaised(display, owned);
  GC gc = XCreateGC(display, main_window, 0, nullptr);
  int width = o.width, height = o.height;
  XImage* image = MakeImage(display, width, height, o.seed);
  bool announced = false, announced_owned = false;

  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    switch (event.type) {
      case MappingNotify:
        XRefreshKeyboardMapping(&event.xmapping);
        break;
      case ConfigureNotify:
        if (event.xconfigure.window == main_window &&
            (event.xconfigure.width != width || event.xconfigure.height != height)) {
          width = event.xconfigure.width;
          height = event.xconfigure.height;
          XDestroyImage(image);
          image = MakeImage(display, width, height, o.seed);
        }
        break;
      case Expose:
        if (event.xexpose.window == main_window && event.xexpose.count == 0) {
          XPutImage(display, main_window, gc, image, 0, 0, 0, 0, width, height);
          XSync(display, False);
        }
        break;
      case MapNotify:
        // Announced once shown, painted or not: a window mapped under another of the same size gets
        // no exposure until something uncovers it.
        if (event.xmap.window == main_window && !announced) {
          announced = true;
          Line("window 0x%lx", main_window);
        } else if (event.xmap.window == owned && !announced_owned) {
          announced_owned = true;
          Line("owned 0x%lx", owned);
        }
        break;
      case MotionNotify:
        Line("motion %d %d %u", event.xmotion.x, event.xmotion.y, event.xmotion.state);
        break;
      case ButtonPress:
      case ButtonRelease:
        Line("%s %u %d %d %u", event.type == ButtonPress ? "press" : "release", event.xbutton.button,
             event.xbutton.x, event.xbutton.y, event.xbutton.state);
        break;
      case KeyPress:
      case KeyRelease: {
        char text[16];
        KeySym keysym = NoSymbol;
        XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
        Line("%s 0x%lx %u", event.type == KeyPress ? "keydown" : "keyup", keysym, event.xkey.state);
        break;
      }
      default:
        break;
    }
  }
}
