#include "clients/one_click_login.h"

#include <spdlog/spdlog.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "automation/instance.h"
#include "automation/primitives.h"
#include "automation/slot.h"
#include "clients/account_login.h"
#include "clients/processes_windows.h"
#include "frame/clock.h"
#include "frame/start_loop.h"
#include "frame/stops.h"
#include "frame/timing.h"
#include "panel/account_file.h"
#include "platform/processes.h"
#include "platform/wine_prefixes.h"

namespace fs = std::filesystem;

namespace orvane {

namespace {

bool RowStopped(Runtime& rt, int row) {
  const std::string status = rt.list().Status(row);
  return status == kStopText || status == kStopLoginText;
}

AutomationRef Screen(Runtime& rt) {
  AutomationRef setup = rt.tables.SetupAutomation.Get();
  return setup ? setup : std::make_shared<AutomationInstance>();
}

// Clock ms as real ms (the clock runs faster under a time scale).
int64_t ScaledMs(Runtime& rt, uint64_t clock_ms) {
  return std::llround(static_cast<double>(clock_ms) * rt.clock.Scale());
}

bool EndsWithExe(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".exe";
}

}  // namespace

void ScreenClick(Runtime& rt, int x, int y) {
  AutomationRef screen = Screen(rt);
  screen->MoveTo(x, y);
  PreciseDelay(rt.clock, 30);
  screen->MoveTo(x, y);
  PreciseDelay(rt.clock, 30);
  screen->MoveTo(x, y);
  PreciseDelay(rt.clock, 200);
  screen->LeftClick();
  PreciseDelay(rt.clock, 70);
}

void RunGameClient(const std::string& path) {
  // The client runs in its own folder: the path up to its last separator.
  const auto cut = path.find_last_of("/\\");
  const std::string folder = cut == std::string::npos ? "" : path.substr(0, cut + 1);
  std::string program = path;
  std::vector<std::string> args, environment;
  if (EndsWithExe(path)) {
    if (std::string wine = platform::FindProgramInPath("wine"); !wine.empty()) {
      program = wine;
      args = {path};
      // A prefix, and so a wineserver, of its own: Wine gives keys only to the window its
      // wineserver has in front, and every client must take keys in the background.
      std::string why;
      if (const auto prefix = platform::ClientWinePrefix(wine, platform::WinePrefixesFolder(), &why)) {
        environment = {"WINEPREFIX=" + prefix->string()};
      } else {
        spdlog::error("game client \"{}\" started in the shared Wine prefix ({}): keys reach only the "
                      "client Wine has in front", path, why);
      }
    }
  }
  std::string error;
  const auto pid = platform::StartProgram(program, args, folder, environment, &error);
  if (!pid) {
    spdlog::error("cannot start the game client \"{}\": {}", path, error);
    return;
  }
  platform::WaitForInputIdle(*pid, 1000);
}

SearchSpec LauncherSearch(const DesktopPlaces& p) {
  return {"launch client: kLauncherTemplate", p.launcher_x1, p.launcher_y1, p.launcher_x2, p.launcher_y2,
          kLauncherTemplate, "050505", 0.9, 0, true};
}

SearchSpec PasswordLauncherSearch(const DesktopPlaces& p) {
  return {"launch client: kPasswordLauncherTemplate", p.password_x1, p.password_y1, p.password_x2,
          p.password_y2, kPasswordLauncherTemplate, "050505", 0.9, 0, true};
}

SearchSpec TaskbarSearch(const DesktopPlaces& p, int left) {
  return {"activate taskbar buttons: kTaskbarTemplate", left, p.taskbar_y1, p.taskbar_right, p.taskbar_y2,
          kTaskbarTemplate, "505050", 0.9, 0, true};
}

void LaunchClient(Runtime& rt, int row, const DesktopPlaces& p) {
  RunGameClient(rt.form.编辑框2.Text());
  AutomationRef screen = Screen(rt);
  for (;;) {
    // "停止打开" from 停止登录 ends the wait like "停止".
    if (rt.tables.SlotStatus.Get(row) == kStopText || rt.list().Status(row) == kStopLoginText) return;
    const FindResult launcher = TrackedSearch(rt, 0, *screen, LauncherSearch(p));
    if (launcher) {
      PreciseDelay(rt.clock, 500);
      screen->MoveTo(p.launcher_click_x, p.launcher_click_y);
      PreciseDelay(rt.clock, 500);
      screen->LeftClick();
    }
    const FindResult password = TrackedSearch(rt, 0, *screen, PasswordLauncherSearch(p));
    PreciseDelay(rt.clock, 500);
    if (!password) continue;
    screen->MoveTo(p.password_click_x, p.password_click_y);
    PreciseDelay(rt.clock, 500);
    screen->LeftClick();
    PreciseDelay(rt.clock, 500);
    if (rt.tables.SlotStatus.Get(row) != kStopText) rt.list().SetStatus(row, "账密界面");
    return;
  }
}

void ActivateTaskbarButtons(Runtime& rt, const DesktopPlaces& p) {
  AutomationRef screen = Screen(rt);
  int left = p.taskbar_left;
  const int rows = rt.list().RowCount();
  for (int i = 0; i < rows; ++i) {
    const FindResult button = TrackedSearch(rt, 0, *screen, TaskbarSearch(p, left));
    if (!button) break;
    ScreenClick(rt, button.x, button.y);
    PreciseDelay(rt.clock, 100);
    left = button.x + 20;
  }
  screen->MoveTo(p.park_x, p.park_y);
}

namespace {

// A client started through its launcher takes a moment to come up after the launcher's last click;
// on a loaded machine (or with a fast time scale) it may not be running yet when the clients are
// listed, and its row would stay unbound. Waits, at most 10 s of real time, until as many game
// clients run as there are rows.
void AwaitStartedClients(Runtime& rt, int rows) {
  const double scale = rt.clock.Scale();
  const uint64_t deadline = rt.clock.TickCount() + uint64_t(std::llround(10'000 / scale));
  std::vector<ProcessId> running;
  while (ListProcessesByName(kGameImageName, running) < rows && rt.clock.TickCount() < deadline) {
    PreciseDelay(rt.clock, std::max<int64_t>(1, std::llround(100 / scale)));
  }
}

// The clients' windows (FindProcessWindows) once every client still running shows one, or after
// 10 s of real time; the window stays responsive meanwhile.
std::vector<WindowHandle> AwaitClientWindows(Runtime& rt, const std::vector<ProcessId>& pids) {
  const double scale = rt.clock.Scale();
  const uint64_t deadline = rt.clock.TickCount() + uint64_t(std::llround(10'000 / scale));
  for (;;) {
    std::vector<WindowHandle> windows = FindProcessWindows(pids);
    bool all = true;
    for (size_t i = 0; i < windows.size() && all; ++i) {
      all = windows[i] != 0 || !platform::ProcessAlive(pids[i]);
    }
    if (all || rt.clock.TickCount() >= deadline) return windows;
    PreciseDelay(rt.clock, std::max<int64_t>(1, std::llround(100 / scale)));
  }
}

void RunLogin(Runtime& rt, const LoginSetup& setup) {
  Tables& t = rt.tables;
  rt.ClearLastStarted();  // the post-login steps are what an unattended run waits for next
  // A stop left behind by an earlier 全部停止 would end this login at once; one pressed while this
  // login runs still ends it.
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    if (t.SlotStatus.Get(slot) == kStopText) t.SlotStatus.Set(slot, "");
  }
  rt.list().DeleteAllRows();
  for (int i = 1; i <= t.SlotWindows.Count(); ++i) t.SlotWindows.Set(i, 0);
  if (rt.list().RowCount() == 0) {
    const AccountLoadResult loaded = LoadAccountFile(rt, AccountLoadBy::Login).result;
    if (loaded == AccountLoadResult::Malformed || loaded == AccountLoadResult::Undecodable) return;
  }
  const int rows = rt.list().RowCount();
  if (rows > 0) MarkSlotStarted(rt, rows);
  t.SlotWindows.Clear();

  ListProcessesByName(kGameImageName, t.SlotProcessIds);
  const int missing = rows - t.SlotProcessIds.Count();
  for (int i = 1; i <= missing; ++i) rt.list().SetStatus(i, "正在打开窗口");
  for (int i = 1; i <= missing; ++i) {
    if (RowStopped(rt, i)) {
      spdlog::info("login stopped at row {}", i);
      return;
    }
    LaunchClient(rt, i, setup.places);
  }
  PreciseDelay(rt.clock, 200);
  if (missing > 0) AwaitStartedClients(rt, rows);
  ActivateTaskbarButtons(rt, setup.places);

  ListProcessesByName(kGameImageName, t.SlotProcessIds);
  std::vector<WindowHandle> windows = FindProcessWindows(t.SlotProcessIds.Snapshot());
  if (missing > 0) {
    // A client under Wine shows its window a second or more after it starts (Wine and its prefix's
    // services start with it): give each up to 10 s to show one and take input.
    if (EndsWithExe(rt.form.编辑框2.Text()) && !platform::FindProgramInPath("wine").empty()) {
      for (ProcessId pid : t.SlotProcessIds.Snapshot()) platform::WaitForInputIdle(pid, 10000);
    }
    // Any client may be late with its window on a loaded machine: so the last started is bound
    // too, the clients get up to 10 s of real time in all to show theirs.
    windows = AwaitClientWindows(rt, t.SlotProcessIds.Snapshot());
  }
  for (WindowHandle window : windows) t.SlotWindows.Append(window);

  for (int j = 1; j <= rows; ++j) {
    AutomationRef dm = t.SlotAutomation.Get(j);
    if (!dm) break;
    dm->SetPath(setup.program_folder);
    dm->SetDict(0, "zk.txt");
    PreciseDelay(rt.clock, 200);
    const WindowHandle window = j <= t.SlotWindows.Count() ? t.SlotWindows.At(j) : 0;
    if (window == 0) break;
    const int bound = dm->BindWindowEx(static_cast<int64_t>(window), "gdi2", kBindMouse, "windows",
                                       "dx.public.active.api", 0);
    rt.list().SetStatus(j, bound == 1 ? "成功" : "失败");
    if (t.SlotStatus.Get(j) == kStopText) {
      spdlog::info("login stopped while binding slot {}", j);
      return;
    }
  }

  t.TaskThreads.Clear();
  for (int j = 1; j <= rows; ++j) {
    const ThreadHandle step = rt.StartThread(
        [&rt](int slot) {
          const uint64_t start = rt.clock.TickCount();
          PostLoginStep(rt, slot);
          spdlog::info("slot {} post-login step: {} ms of waits in {} ms", slot, WaitedMsOnThisThread(),
                       ScaledMs(rt, rt.clock.TickCount() - start));
        },
        j);
    t.TaskThreads.Append(step);
    rt.NoteStarted(step);
    PreciseDelay(rt.clock, 50);
  }
}

}  // namespace

void OneClickLogin(Runtime& rt, const LoginSetup& setup) {
  if (rt.login_running.exchange(true)) {
    spdlog::warn("一键登录 pressed while a login runs: refused");
    return;
  }
  struct Done {
    Runtime& rt;
    ~Done() { rt.login_running.store(false); }
  } done{rt};
  const int64_t waited = WaitedMsOnThisThread();
  const uint64_t start = rt.clock.TickCount();
  RunLogin(rt, setup);
  // What the login's own waits add up to beside the time it took (both real ms), so a run of many
  // clients shows the overhead; the post-login steps log theirs.
  spdlog::info("login: {} rows, window thread {} ms of waits in {} ms", rt.list().RowCount(),
               WaitedMsOnThisThread() - waited, ScaledMs(rt, rt.clock.TickCount() - start));
}

}  // namespace orvane
