// The program: start-up over the real component, clock and window.
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <filesystem>

#include "app/install.h"
#include "app/logging.h"
#include "app/startup.h"
#include "automation/component_library.h"
#include "frame/clock.h"
#include "frame/runtime.h"
#include "panel/form_model.h"

extern "C" const unsigned char orvane_carried_component[];
extern "C" const unsigned char orvane_carried_component_end[];

namespace fs = std::filesystem;

namespace {

fs::path ProgramFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path() : self.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvane;
  const fs::path log = StartRunLog();
  spdlog::info("Orvane starting, log {}", log.string());

  const fs::path program_folder = ProgramFolder();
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
  ports.run_main_window = [] {
    spdlog::warn("this build has no window; ending");
    return 0;
  };
  (void)argc, (void)argv;
  return StartUp(rt, ports);
}
