#include "app/startup.h"

#include <spdlog/spdlog.h>

#include "app/install.h"

namespace orvane {

void ConstructAutomation(AutomationInstance& instance, const StartUpPorts& ports) {
  instance.Reset(ports.create_object());
  const std::string version = instance.Ver();
  if (version == kComponentVersion) return;
  spdlog::error("component version \"{}\" is not {}: installing the carried copy", version,
                kComponentVersion);
  ports.install();
  throw ProgramExit{0};  // an install port that returned still ends the program
}

void VersionProbe(Runtime& rt, const StartUpPorts& ports) {
  AutomationRef probe = rt.tables.ProbeAutomation.Get();
  if (probe && probe->Ver() == kComponentVersion) return;
  if (!probe) {
    probe = std::make_shared<AutomationInstance>();
    rt.tables.ProbeAutomation.Set(probe);
  }
  ConstructAutomation(*probe, ports);
}

void CleanUpAtExit(Runtime& rt) {
  // Workers end first, while their instances are still in the tables: a key a routine held down
  // when the window closed is let go in the game as its thread ends.
  rt.EndAllThreadsOrExit();
  rt.tables.Release();
}

int StartUp(Runtime& rt, const StartUpPorts& ports) {
  try {
    Tables& t = rt.tables;
    t.AuxThreads.Clear();
    t.SlotWindows.Clear();
    t.SlotStatus.Fill({});
    for (int slot = 1; slot <= kSlotCount; ++slot) {
      auto instance = std::make_shared<AutomationInstance>();
      ConstructAutomation(*instance, ports);
      // Only the login's screen instance may act on the desktop; a slot acts on its window.
      instance->RequireBinding("slot " + std::to_string(slot));
      t.SlotAutomation.Set(slot, instance);
    }
    t.TaskThreads.Clear();
    t.SlotProcessIds.Clear();
    t.AccountLines.Clear();
    for (auto* single : {&t.SetupAutomation, &t.ProbeAutomation}) {
      auto instance = std::make_shared<AutomationInstance>();
      ConstructAutomation(*instance, ports);
      single->Set(instance);
    }
    VersionProbe(rt, ports);
    const int code = ports.run_main_window ? ports.run_main_window() : 0;
    CleanUpAtExit(rt);
    return code;
  } catch (const ProgramExit& exit) {
    spdlog::info("program ends with code {}", exit.code);
    return exit.code;
  }
}

}  // namespace orvane
