// zhengtu-taskbar: the taskbar strip at the bottom of the screen, with one "工具栏征途.bmp" button per
// running zhengtu.dat that shows a window on this display, left to right in process order from the
// taskbar's left place. A click on a button raises that client's window. Places come from
// desktop_places.ini (see places.h).
//
//   zhengtu-taskbar [--templates FOLDER] [--places FILE]
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "simclient/desktop_options.h"
#include "simclient/read_picture.h"
#include "simclient/taskbar_strip.h"
#include "simclient/xwindow.h"

namespace {

using namespace orvane;
using namespace orvane::sim;
namespace fs = std::filesystem;

// Clients start and end without sending this window an event, so the wait is bounded to let the
// loop poll for them.
constexpr int kPollMs = 500;

// The message goes to stderr, leaving stdout to the "buttons" and "raised" lines; main returns the
// 2 as its exit status.
int Fail(const std::string& line) {
  std::fprintf(stderr, "zhengtu-taskbar: %s\n", line.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder = ProgramFolder();
  orvane::CommandLine cli(
      "zhengtu-taskbar", "zhengtu-taskbar [--templates FOLDER] [--places FILE]",
      "The simulated taskbar strip at the bottom of the screen: one 工具栏征途.bmp button per "
      "running zhengtu.dat that shows a window on this display, left to right in process "
      "order; a click raises that client's window. Needs a display (DISPLAY).");
  const DesktopOptions options(cli);
  if (const auto code = cli.Parse(argc, argv)) return *code;
  const std::string templates = options.Templates(folder);
  const Places places = options.LoadPlaces(folder);

  std::string error;
  // The strip keeps a pointer to this picture, so it has to live as long as `bar` does.
  const auto button = ReadPicture(templates, "工具栏征途.bmp", error);
  if (!button) return Fail(error);

  Display* display = OpenDisplay(error);
  if (!display) return Fail(error);
  const TaskbarStrip bar = TaskbarStrip::Make(DisplayWidth(display, DefaultScreen(display)), places, *button);
  // A strip from y 770 to 799 is 30 high; a picture 34 high would give ButtonY -2 and lose rows at
  // both edges.
  if (!bar.Fits()) return Fail("the taskbar place is lower than its button picture");
  WindowOptions o{0, bar.top, bar.width, bar.height, "征途 任务栏"};
  o.res_name = "zhengtu-taskbar";
  o.res_class = "ZhengTuTaskbar";
  // The window manager neither moves nor decorates such a window, so it stays exactly at the
  // taskbar's place.
  o.override_redirect = true;
  const Window window = CreateWindow(display, o);
  GC gc = XCreateGC(display, window, 0, nullptr);
  XMapRaised(display, window);

  TaskbarClients running;
  std::vector<int64_t> clients = running.Poll();
  // Captures by reference, so `clients` must be updated before the call. The area's corners are
  // inclusive, hence the -1.
  auto paint = [&] {
    PaintArea(display, window, gc, {0, 0, bar.width - 1, bar.height - 1},
              [&](const Rect& strip, uint32_t* out, int stride) { bar.Paint(clients.size(), strip, out, stride); });
    XFlush(display);
    std::printf("buttons %zu\n", clients.size());
    std::fflush(stdout);
  };

  for (;;) {
    WaitForEvents(display, kPollMs);
    bool repaint = false;
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      // Count 0 marks the last of a run of Expose events; one full repaint then covers them all.
      if (event.type == Expose && event.xexpose.count == 0) repaint = true;
      if (event.type == ButtonPress && event.xbutton.button == Button1) {
        // Only the column counts. With left 100, buttons start at 110 and 180, so x 185 gives
        // index 1 if two clients run. `clients` is still the list last painted, because polling
        // waits until the queue is empty.
        const int i = bar.ButtonAt(event.xbutton.x, clients.size());
        if (i >= 0 && RaiseClient(clients[size_t(i)])) {
          std::printf("raised %lld\n", static_cast<long long>(clients[size_t(i)]));
          std::fflush(stdout);
        }
      }
    }
    std::vector<int64_t> now = running.Poll();
    // Compares process ids, not counts: one client replaced by another also repaints.
    if (now != clients) {
      clients = std::move(now);
      repaint = true;
    }
    if (repaint) paint();
  }
}
