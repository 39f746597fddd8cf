// The program's start-up: the slot tables, 202 version-checked automation instances, the main
// window, and the release of everything at exit.
#pragma once

#include <functional>
#include <memory>

#include "automation/component_object.h"
#include "automation/instance.h"
#include "frame/runtime.h"

namespace orvane {

struct StartUpPorts {
  // Creates one component object; null when it cannot.
  std::function<std::unique_ptr<ComponentObject>()> create_object;
  // Installs the carried component and ends the program (throws ProgramExit).
  std::function<void()> install;
  // Shows the main window (its creation handler runs then) and runs its loop until it is closed.
  std::function<int()> run_main_window;
};

// Runs the start-up sequence and returns the program's exit code: 0 after the main window closed,
// or the installation's code when the component had to be installed (no window shown then).
int StartUp(Runtime& rt, const StartUpPorts& ports);

// Creates the instance's object and checks its version byte for byte; installs (and never returns)
// when it differs, an object that could not be created counting as a version of "".
void ConstructAutomation(AutomationInstance& instance, const StartUpPorts& ports);
void VersionProbe(Runtime& rt, const StartUpPorts& ports);
// Ends every worker and companion thread (each releasing the keys it held), then releases the tables.
void CleanUpAtExit(Runtime& rt);

}  // namespace orvane
