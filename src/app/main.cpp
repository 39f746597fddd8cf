// The program: start-up over the real component, clock and window.
//
//   orvane [--folder DIR] [--run PLAN | --autologin[=SECONDS] [--screenshot FILE.png]]
//          [--time-scale F]
// DIR holds the template pictures and the dictionary "zk.txt" (default: the program's own folder).
// --run plays a plan of operator actions once the window shows and ends with its result
// (docs/plans.md). --autologin is the plan "login SECONDS" (300 by default), "rows" and, with
// --screenshot, "screenshot FILE". --time-scale runs every wait F times as long (0 < F <= 1; tests
// and demos only).
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "app/plan.h"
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
  std::string run;
  std::string time_scale;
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
    if (value(i, "--folder", options.folder) || value(i, "--screenshot", options.screenshot) ||
        value(i, "--run", options.run) || value(i, "--time-scale", options.time_scale)) {
      continue;
    }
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
  double time_scale = 1.0;
  if (!options.time_scale.empty()) {
    char* end = nullptr;
    time_scale = std::strtod(options.time_scale.c_str(), &end);
    if (*end != '\0' || !RealClock::ValidScale(time_scale)) {
      std::fprintf(stderr, "orvane: --time-scale takes a number more than 0 and at most 1, not \"%s\"\n",
                   options.time_scale.c_str());
      return 2;
    }
  }
  spdlog::info("time scale {}", time_scale);
  std::optional<std::vector<PlanStep>> plan;
  if (!options.run.empty() || options.autologin) {
    std::string text = AutoLoginPlan(options.autologin_seconds, options.screenshot), error;
    std::string source = "--autologin";
    if (!options.run.empty()) {
      std::ifstream in(options.run, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "orvane: cannot read the plan %s\n", options.run.c_str());
        return 2;
      }
      std::ostringstream bytes;
      bytes << in.rdbuf();
      text = bytes.str();
      source = options.run;
    }
    plan = ParsePlan(text, source, error);
    if (!plan) {
      std::fprintf(stderr, "orvane: %s\n", error.c_str());
      return 2;
    }
  }
  std::string template_folder = options.folder;
  if (template_folder.empty()) template_folder = program_folder.string();
  template_folder = fs::absolute(template_folder).string();

  const ComponentRegistry registry(ComponentRegistry::DefaultPath());
  const InstallPlan install_plan{
      {orvane_carried_component, orvane_carried_component_end},
      DefaultComponentFolder(),
      program_folder / "orvane-regsvr",
  };

  FormModel form;
  RealClock clock(time_scale);
  Runtime rt(form, clock);
  // Misses in a row before a search is reported stuck in the run log (0: never).
  if (const char* misses = std::getenv("ORVANE_STUCK_SEARCH_MISSES"); misses && *misses) {
    rt.stuck_search_misses = std::max(0, std::atoi(misses));
  }
  spdlog::info("a search is reported stuck after {} misses in a row", rt.stuck_search_misses);
  StartUpPorts ports;
  ports.create_object = [&] { return CreateComponentObject(kComponentProgId, registry); };
  ports.install = [&] { InstallComponent(install_plan); };

#ifdef ORVANE_HAVE_QT
  PanelApp app(argc, argv);
  const LoginSetup login{template_folder, DesktopPlaces::Load(fs::current_path() / kDesktopPlacesFile)};
  app.hooks.one_click_login = [&login](Runtime& r) { OneClickLogin(r, login); };
  app.hooks.close_games = [](Runtime& r) { CloseCheckedGames(r); };
  app.hooks.number_titles = [](Runtime& r) { NumberGameWindows(r); };
  if (plan) {
    app.autorun = [&](Runtime& r) {
      const PlanPanel panel{[&app](const std::string& name) { return app.PressButton(name); },
                            [&app](const std::string& path) { return app.SaveWindowShot(path); }};
      return RunPlan(r, *plan, panel, std::cout);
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
