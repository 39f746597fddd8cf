// zhengtu.dat: the simulated game client. It plays the screens of a scenario in a 1280x800 window
// and answers clicks, wheel turns, keys and typed text as the scenario says. See docs/simclient.md.
//
//   zhengtu.dat [--scenario FILE] [--templates FOLDER] [--accounts FILE] [--record FILE]
//               [--screen NAME] [--pos X,Y] [--animate MS]
//
// Every option has an environment variable that it overrides: ORVANE_SIM_SCENARIO,
// ORVANE_SIM_TEMPLATES, ORVANE_SIM_ACCOUNTS, ORVANE_SIM_RECORD, ORVANE_SIM_ANIMATE. Everything is read and checked before
// the display is opened: a problem is one line on standard error and exit code 2.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "simclient/places.h"
#include "simclient/render.h"
#include "simclient/session.h"
#include "simclient/client_setup.h"
#include "simclient/xwindow.h"

namespace {

using namespace orvane::sim;
namespace fs = std::filesystem;

constexpr int kWidth = 1280, kHeight = 800;
constexpr const char* kTitle = "征途";

int Fail(const std::string& line) {
  std::fprintf(stderr, "zhengtu.dat: %s\n", line.c_str());
  return 2;
}

// Clients cascade from the top-left corner, so a stack of them stays above the taskbar.
void CascadePlace(Display* display, int& x, int& y) {
  Window root_return, parent, *children = nullptr;
  unsigned count = 0, clients = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      XClassHint hint{};
      if (XGetClassHint(display, children[i], &hint)) {
        if (hint.res_class && std::strcmp(hint.res_class, "ZhengTu") == 0) ++clients;
        XFree(hint.res_name);
        XFree(hint.res_class);
      }
    }
    XFree(children);
  }
  x = y = int(clients % 10) * 24;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder = ProgramFolder();
  ClientOptions o;
  std::string pos;
  orvane::CommandLine cli(
      "zhengtu.dat",
      "zhengtu.dat [--scenario FILE] [--templates FOLDER] [--accounts FILE] [--record FILE] [--screen NAME] "
      "[--pos X,Y] [--animate MS]",
      "The simulated game client: plays the screens of a scenario in a 1280x800 window titled 征途 and "
      "answers clicks, wheel turns, keys and typed text as the scenario says (docs/simclient.md). "
      "Everything is read and checked before the display (DISPLAY) is opened: a problem is one line on "
      "standard error and exit code 2.");
  cli->add_option("--scenario", o.scenario,
                  "the scenario to play (default: $ORVANE_SIM_SCENARIO, else scenarios/login.scn beside the "
                  "client)")
      ->option_text("FILE")
      ->envname("ORVANE_SIM_SCENARIO")
      ->check(orvane::PathName);
  cli->add_option(
         "--templates", o.templates,
         "the pictures the sprites are drawn from (default: $ORVANE_SIM_TEMPLATES, else the client's "
         "folder)")
      ->option_text("FOLDER")
      ->envname("ORVANE_SIM_TEMPLATES")
      ->check(orvane::PathName);
  cli->add_option("--accounts", o.accounts,
                  "account=password lines the client accepts (default: $ORVANE_SIM_ACCOUNTS, else "
                  "sim_accounts.txt in the working folder)")
      ->option_text("FILE")
      ->envname("ORVANE_SIM_ACCOUNTS")
      ->check(orvane::PathName);
  cli->add_option("--record", o.record,
                  "write every event and screen change here; {pid} in the name is the process id (default: "
                  "$ORVANE_SIM_RECORD, else nothing is written)")
      ->option_text("FILE")
      ->envname("ORVANE_SIM_RECORD")
      ->check(orvane::PathName);
  cli->add_option("--screen", o.screen, "start on this screen of the scenario instead of its first")
      ->option_text("NAME");
  cli->add_option("--pos", pos, "the window's place on the screen (default: cascaded from the top left)")
      ->option_text("X,Y");
  int animate_ms = 0;
  cli->add_option("--animate", animate_ms,
                  "every MS milliseconds, move the squares of noise the scenario's \"noise\" lines place, so "
                  "the window changes from one capture to the next (default: $ORVANE_SIM_ANIMATE, else 0: "
                  "still)")
      ->option_text("MS")
      ->envname("ORVANE_SIM_ANIMATE")
      ->check(CLI::Range(0, 60'000));
  if (const auto code = cli.Parse(argc, argv)) return *code;
  if (!pos.empty() && std::sscanf(pos.c_str(), "%d,%d", &o.x, &o.y) != 2)
    return cli.Mistake("--pos takes X,Y");
  std::string error;
  auto play = LoadClientPlay(o, folder, error);
  if (!play) return Fail(error);

  Display* display = OpenDisplay(error);
  if (!display) return Fail(error);

  Recorder recorder = OpenRecorder(o.record, uint64_t(::getpid()));
  Session session(play->scenario, std::move(play->accounts), &recorder);
  if (!o.screen.empty()) session.Goto(o.screen);

  if (o.x < 0 || o.y < 0) CascadePlace(display, o.x, o.y);
  const Window window = CreateWindow(display, {o.x, o.y, kWidth, kHeight, kTitle});
  GC gc = XCreateGC(display, window, 0, nullptr);
  XMapWindow(display, window);

  std::vector<Shown> shown = session.Visible();
  Rect damage;
  auto add_damage = [&](const Rect& r) {
    if (r.x1 > r.x2 || r.y1 > r.y2) return;
    if (damage.x1 > damage.x2) {
      damage = r;
    } else {
      damage = {std::min(damage.x1, r.x1), std::min(damage.y1, r.y1), std::max(damage.x2, r.x2),
                std::max(damage.y2, r.y2)};
    }
  };
  bool announced = false;
  bool mapped = false;
  using Clock = std::chrono::steady_clock;
  Clock::time_point last_press{};
  int last_x = -100, last_y = -100;
  bool last_was_double = false;

  // Keys pressed and not yet released, by keycode, shown on the window as _ORVANE_HELD_KEYS (their
  // names, blank-separated; empty when none), so a run can tell that nothing was left held.
  std::map<unsigned, std::string> held;
  const Atom held_atom = XInternAtom(display, "_ORVANE_HELD_KEYS", False);
  auto show_held = [&] {
    std::string names;
    for (const auto& [code, name] : held) names += (names.empty() ? "" : " ") + name;
    XChangeProperty(display, window, held_atom, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(names.data()), int(names.size()));
  };
  show_held();

  // Handles one event; false when the window is to close.
  auto handle = [&](XEvent& event) {
    switch (event.type) {
      case MapNotify: mapped = true; break;
      case Expose:
        add_damage({event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width - 1,
                    event.xexpose.y + event.xexpose.height - 1});
        break;
      case ButtonPress: {
        const XButtonEvent& b = event.xbutton;
        if (b.x < 0 || b.y < 0 || b.x >= kWidth || b.y >= kHeight) break;
        if (b.button == Button1) {
          // A second press soon after at the same place is a double click.
          const auto now = Clock::now();
          const bool twice = !last_was_double && now - last_press < std::chrono::milliseconds(400) &&
                             std::abs(b.x - last_x) <= 4 && std::abs(b.y - last_y) <= 4;
          last_press = now;
          last_x = b.x;
          last_y = b.y;
          last_was_double = twice;
          if (twice)
            session.DoubleClick(b.x, b.y);
          else
            session.Click(b.x, b.y);
        } else if (b.button == Button3) {
          session.RightClick(b.x, b.y);
        } else if (b.button == Button5) {
          session.WheelDown(b.x, b.y);
        }
        break;
      }
      case KeyPress: {
        char buffer[16];
        KeySym keysym = NoSymbol;
        XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
        const char* keysym_name = XKeysymToString(keysym);
        if (held.emplace(event.xkey.keycode, keysym_name ? keysym_name : "?").second) show_held();
        if (const uint32_t cp = TypedCodePoint(keysym)) {
          session.Type(Utf8(cp));
        } else if (keysym_name) {
          session.Key(keysym_name);
        }
        break;
      }
      case KeyRelease:
        if (held.erase(event.xkey.keycode) > 0) show_held();
        break;
      case MappingNotify: XRefreshKeyboardMapping(&event.xmapping); break;
      case ClientMessage: return !IsCloseRequest(display, event);
      default: break;
    }
    return true;
  };

  // While it animates, the squares of noise move every animate_ms.
  const bool animating = animate_ms > 0 && !play->scenario.noise.empty();
  uint64_t step = 0;
  std::vector<NoiseSquare> noise = animating ? NoiseAt(play->scenario.noise, step) : std::vector<NoiseSquare>{};
  Clock::time_point next_step = Clock::now() + std::chrono::milliseconds(animate_ms);
  for (;;) {
    // Every waiting event first, then one repaint of what changed.
    if (animating) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next_step - Clock::now()).count();
      if (left > 0) WaitForEvents(display, int(left));
      if (Clock::now() >= next_step) {
        next_step += std::chrono::milliseconds(animate_ms);
        if (next_step < Clock::now()) next_step = Clock::now() + std::chrono::milliseconds(animate_ms);
        // Each square where it was and where it goes, each painted alone: far apart, their union
        // would be most of the window.
        std::vector<Rect> repaint;
        for (const NoiseSquare& n : noise) repaint.push_back(n.rect);
        noise = NoiseAt(play->scenario.noise, ++step);
        for (const NoiseSquare& n : noise) repaint.push_back(n.rect);
        if (mapped) {
          for (const Rect& r : repaint)
            PaintArea(display, window, gc, r, [&](const Rect& strip, uint32_t* pixels, int stride) {
              play->art.Paint(shown, strip, pixels, stride, noise);
            });
          XFlush(display);
        }
      }
    }
    while (!animating || XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (!handle(event)) {
        XCloseDisplay(display);
        return 0;
      }
      if (!XPending(display)) break;
    }

    std::vector<Shown> now = session.Visible();
    add_damage(Changed(play->art, shown, now));
    shown = std::move(now);
    if (!mapped || damage.x1 > damage.x2) continue;
    damage = {std::max(damage.x1, 0), std::max(damage.y1, 0), std::min(damage.x2, kWidth - 1),
              std::min(damage.y2, kHeight - 1)};
    PaintArea(display, window, gc, damage, [&](const Rect& strip, uint32_t* pixels, int stride) {
      play->art.Paint(shown, strip, pixels, stride, noise);
    });
    XSync(display, False);
    damage = {};
    if (!announced) {
      announced = true;
      std::printf("window 0x%lx\n", window);
      std::fflush(stdout);
      recorder.Line("window " + std::to_string(window));
    }
  }
}
