// zhengtu-taskbar: the taskbar strip at the bottom of the screen, with one "工具栏征途.bmp" button per
// running zhengtu.dat that shows a window on this display, left to right in process order from the
// taskbar's left place. A click on a button raises that client's window. Places come from
// desktop_places.ini (see places.h).
//
//   zhengtu-taskbar [--templates FOLDER] [--places FILE]
#include <X11/Xlib.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/processes.h"
#include "platform/windows.h"
#include "simclient/art.h"
#include "simclient/desktop_options.h"
#include "simclient/read_picture.h"
#include "simclient/xwindow.h"

namespace {

using namespace orvane;
using namespace orvane::sim;
namespace fs = std::filesystem;

constexpr int kButtonStep = 70;  // from one button to the next
constexpr int kPollMs = 500;

int Fail(const std::string& line) {
  std::fprintf(stderr, "zhengtu-taskbar: %s\n", line.c_str());
  return 2;
}

// The running clients with a window on this display (another display's never get one here, so
// they are left out before any look-up), by process id (the order they started in).
// Windows are looked up only while the processes change or some have no window yet: with 200
// clients that look-up is the taskbar's whole cost.
class Clients {
 public:
  std::vector<int64_t> Poll() {
    std::set<int64_t> running;
    if (const auto processes = platform::ListProcesses()) {
      for (const auto& p : *processes)
        if (strcasecmp(p.image_name.c_str(), "zhengtu.dat") == 0 && platform::OnOurDesktop(p.pid))
          running.insert(p.pid);
    }
    if (running != running_ || shown_.size() != running.size()) {
      running_ = std::move(running);
      shown_.clear();
      for (const auto& w : platform::ListTopLevelWindows())
        if (running_.count(w.process_id)) shown_.insert(w.process_id);
    }
    return {shown_.begin(), shown_.end()};
  }

 private:
  std::set<int64_t> running_, shown_;
};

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
  const auto button = ReadPicture(templates, "工具栏征途.bmp", error);
  if (!button) return Fail(error);

  Display* display = OpenDisplay(error);
  if (!display) return Fail(error);
  const int width = DisplayWidth(display, DefaultScreen(display));
  const int top = places.taskbar_y1, height = places.taskbar_y2 - places.taskbar_y1 + 1;
  if (height < button->height) return Fail("the taskbar place is lower than its button picture");
  WindowOptions o{0, top, width, height, "征途 任务栏"};
  o.res_name = "zhengtu-taskbar";
  o.res_class = "ZhengTuTaskbar";
  o.override_redirect = true;
  const Window window = CreateWindow(display, o);
  GC gc = XCreateGC(display, window, 0, nullptr);
  XMapRaised(display, window);

  const int button_y = (height - button->height) / 2;
  auto button_x = [&](size_t i) { return places.taskbar_left + 10 + int(i) * kButtonStep; };
  Clients running;
  std::vector<int64_t> clients = running.Poll();
  auto paint = [&] {
    PaintArea(
        display, window, gc, {0, 0, width - 1, height - 1},
        [&](const Rect& strip, uint32_t* out, int stride) {
          for (int y = strip.y1; y <= strip.y2; ++y) {
            for (int x = strip.x1; x <= strip.x2; ++x) {
              uint32_t c = y == 0 ? kPanelEdge : kStripColour;
              for (size_t i = 0; i < clients.size(); ++i) {
                const int bx = button_x(i);
                if (x >= bx && x < bx + button->width && y >= button_y && y < button_y + button->height) {
                  c = button->At(x - bx, y - button_y);
                }
              }
              out[size_t(y - strip.y1) * size_t(stride) + size_t(x - strip.x1)] = c;
            }
          }
        });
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
      if (event.type == Expose && event.xexpose.count == 0) repaint = true;
      if (event.type == ButtonPress && event.xbutton.button == Button1) {
        for (size_t i = 0; i < clients.size(); ++i) {
          const int bx = button_x(i);
          if (event.xbutton.x < bx || event.xbutton.x >= bx + button->width) continue;
          for (const auto& w : platform::ListTopLevelWindows()) {
            if (w.process_id != clients[i]) continue;
            platform::ActivateWindow(w.window);
            std::printf("raised %lld\n", static_cast<long long>(clients[i]));
            std::fflush(stdout);
            break;
          }
        }
      }
    }
    std::vector<int64_t> now = running.Poll();
    if (now != clients) {
      clients = std::move(now);
      repaint = true;
    }
    if (repaint) paint();
  }
}
