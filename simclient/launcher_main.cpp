// zhengtu-launcher: the launcher the one-click login clicks through. It shows its first window with
// "陆.bmp" in the launcher place and a start button at the launcher click point; a click there brings
// the account window with "密码陆.bmp" in the password place and a button at the password click
// point; a click on that starts zhengtu.dat from the launcher's own folder, in that folder, and the
// launcher ends. Places come from desktop_places.ini (see places.h).
//
//   zhengtu-launcher [--templates FOLDER] [--places FILE]
//
// The template folder defaults to $ORVANE_SIM_TEMPLATES, else the launcher's folder; it is passed
// on to the client.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/command_line.h"
#include "platform/processes.h"
#include "simclient/art.h"
#include "simclient/launcher_page.h"
#include "simclient/desktop_options.h"
#include "simclient/xwindow.h"

namespace {

using namespace orvane;
using namespace orvane::sim;
namespace fs = std::filesystem;

int Fail(const std::string& line) {
  std::fprintf(stderr, "zhengtu-launcher: %s\n", line.c_str());
  return 2;
}


}  // namespace

int main(int argc, char** argv) {
  const fs::path folder = ProgramFolder();
  orvane::CommandLine cli(
      "zhengtu-launcher", "zhengtu-launcher [--templates FOLDER] [--places FILE]",
      "The simulated launcher the one-click login clicks through: its start window, then its "
      "account window; after the two clicks it starts zhengtu.dat from its own folder, in "
      "that folder, passes the template folder on, and ends. Needs a display (DISPLAY).");
  const DesktopOptions options(cli);
  if (const auto code = cli.Parse(argc, argv)) return *code;
  const std::string templates = options.Templates(folder);
  const Places places = options.LoadPlaces(folder);

  std::string error;
  const auto first_picture = ReadPicture(templates, "陆.bmp", error);
  if (!first_picture) return Fail(error);
  const auto second_picture = ReadPicture(templates, "密码陆.bmp", error);
  if (!second_picture) return Fail(error);
  const fs::path client = folder / "zhengtu.dat";
  if (access(client.c_str(), X_OK) != 0) return Fail(client.string() + " is not there to start");

  Display* display = OpenDisplay(error);
  if (!display) return Fail(error);

  const Page pages[2] = {
      Page::Make({places.launcher_x1, places.launcher_y1, places.launcher_x2, places.launcher_y2},
                 places.launcher_click_x, places.launcher_click_y, *first_picture),
      Page::Make({places.password_x1, places.password_y1, places.password_x2, places.password_y2},
                 places.password_click_x, places.password_click_y, *second_picture),
  };
  Window windows[2];
  for (int i = 0; i < 2; ++i) {
    const Rect& r = pages[i].screen;
    WindowOptions o{r.x1, r.y1, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1, i == 0 ? "征途 启动" : "征途 账号"};
    o.res_name = "zhengtu-launcher";
    o.res_class = "ZhengTuLauncher";
    o.override_redirect = true;
    windows[i] = CreateWindow(display, o);
  }
  GC gc = XCreateGC(display, windows[0], 0, nullptr);
  int page = 0;
  XMapRaised(display, windows[0]);

  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    const int index = event.xany.window == windows[1] ? 1 : 0;
    const Page& p = pages[index];
    if (event.type == Expose && event.xexpose.count == 0) {
      PaintArea(display, event.xany.window, gc, {0, 0, p.screen.x2 - p.screen.x1, p.screen.y2 - p.screen.y1},
                [&](const Rect& strip, uint32_t* out, int stride) { p.Paint(strip, out, stride); });
      XFlush(display);
      std::printf("page %d 0x%lx\n", index + 1, event.xany.window);
      std::fflush(stdout);
    } else if (event.type == ButtonPress && event.xbutton.button == Button1 && index == page &&
               p.button.Contains(event.xbutton.x + p.screen.x1, event.xbutton.y + p.screen.y1)) {
      if (page == 0) {
        page = 1;
        XUnmapWindow(display, windows[0]);
        XMapRaised(display, windows[1]);
        continue;
      }
      std::string why;
      const auto pid =
          platform::StartProgram(client.string(), {"--templates", templates}, folder.string(), &why);
      if (!pid) return Fail("cannot start " + client.string() + ": " + why);
      std::printf("started %lld\n", static_cast<long long>(*pid));
      std::fflush(stdout);
      XCloseDisplay(display);
      return 0;
    }
  }
}
