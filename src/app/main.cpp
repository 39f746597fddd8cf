// The program: start-up over the real component, clock and window.
//
//   orvane [--folder DIR] [--autologin[=SECONDS]] [--screenshot FILE.png]
// DIR holds the template pictures and the dictionary "zk.txt" (default: the program's own folder).
// --autologin presses 一键登录 once the window shows, waits until every row is logged in (at most
// SECONDS, 300 by default), prints each row's status, saves the panel's picture and ends: exit code
// 0 when every row reached "游戏已登录".
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/autologin.h"
#include "app/install.h"
#include "app/logging.h"
#include "app/startup.h"
#include "automation/component_library.h"
#include "clients/one_click_login.h"
#include "clients/processes_windows.h"
#include "frame/clock.h"
#include "frame/runtime.h"
#include "panel/form_model.h"
#ifdef ORVANE_HAVE_QT
#include "panel/qt/panel_app.h"
#endif

extern "C" const unsigned char orvane_carried_component[];
extern "C" const unsigned char orvane_carried_component_end[];

namespace fs = std::filesystem;

namespace {

fs::path ProgramFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path() : self.parent_path();
}

struct Options {
  std::string folder;
  bool autologin = false;
  int64_t autologin_seconds = 300;
  std::string screenshot;
};

// Takes our options out of the arguments; the rest are the window toolkit's.
Options TakeOptions(int& argc, char** argv) {
  Options options;
  int out = 1;
  auto value = [&](int& i, const char* name, std::string& into) {
    const size_t n = std::strlen(name);
    if (std::strcmp(argv[i], name) == 0 && i + 1 < argc) {
      into = argv[++i];
      return true;
    }
    if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') {
      into = argv[i] + n + 1;
      return true;
    }
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    std::string seconds;
    if (value(i, "--folder", options.folder) || value(i, "--screenshot", options.screenshot)) continue;
    if (std::strcmp(argv[i], "--autologin") == 0) {
      options.autologin = true;
    } else if (std::strncmp(argv[i], "--autologin=", 12) == 0) {
      options.autologin = true;
      options.autologin_seconds = std::max(1L, std::strtol(argv[i] + 12, nullptr, 10));
    } else {
      argv[out++] = argv[i];
    }
  }
  argc = out;
  argv[argc] = nullptr;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvane;
  const fs::path log = StartRunLog();
  spdlog::info("Orvane starting, log {}", log.string());

  const fs::path program_folder = ProgramFolder();
  const Options options = TakeOptions(argc, argv);
  std::string template_folder = options.folder;
  if (template_folder.empty()) template_folder = program_folder.string();
  template_folder = fs::absolute(template_folder).string();

  const ComponentRegistry registry(ComponentRegistry::DefaultPath());
  const InstallPlan plan{
      {orvane_carried_component, orvane_carried_component_end},
      DefaultComponentFolder(),
      program_folder / "orvane-regsvr",
  };

  FormModel form;
  RealClock clock;
  Runtime rt(form, clock);
  StartUpPorts ports;
  ports.create_object = [&] { return CreateComponentObject(kComponentProgId, registry); };
  ports.install = [&] { InstallComponent(plan); };

#ifdef ORVANE_HAVE_QT
  PanelApp app(argc, argv);
  const LoginSetup login{template_folder, DesktopPlaces::Load(fs::current_path() / kDesktopPlacesFile)};
  app.hooks.one_click_login = [&login](Runtime& r) { OneClickLogin(r, login); };
  app.hooks.close_games = [](Runtime& r) { CloseCheckedGames(r); };
  app.hooks.number_titles = [](Runtime& r) { NumberGameWindows(r); };
  if (options.autologin) {
    app.autorun = [&](Runtime& r) {
      return AutoLogin(r, login,
                       {options.autologin_seconds * 1000, options.screenshot,
                        [&app](const std::string& path) { return app.SaveWindowShot(path); }});
    };
  }
  ports.run_main_window = [&] { return app.Run(rt, template_folder); };
#else
  ports.run_main_window = [] {
    spdlog::warn("this build has no window; ending");
    return 0;
  };
#endif
  return StartUp(rt, ports);
}
