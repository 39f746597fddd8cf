// The program: start-up over the real component, clock and window.
//
//   orvane [--folder DIR]
// DIR holds the template pictures and the dictionary "zk.txt" (default: the program's own folder).
#include <spdlog/spdlog.h>

#include <cstring>
#include <filesystem>
#include <string>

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

// Takes "--folder DIR" or "--folder=DIR" out of the arguments.
std::string TakeFolderOption(int& argc, char** argv) {
  std::string folder;
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc) {
      folder = argv[++i];
    } else if (std::strncmp(argv[i], "--folder=", 9) == 0) {
      folder = argv[i] + 9;
    } else {
      argv[out++] = argv[i];
    }
  }
  argc = out;
  argv[argc] = nullptr;
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvane;
  const fs::path log = StartRunLog();
  spdlog::info("Orvane starting, log {}", log.string());

  const fs::path program_folder = ProgramFolder();
  std::string template_folder = TakeFolderOption(argc, argv);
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
  ports.run_main_window = [&] { return app.Run(rt, template_folder); };
#else
  ports.run_main_window = [] {
    spdlog::warn("this build has no window; ending");
    return 0;
  };
#endif
  return StartUp(rt, ports);
}
