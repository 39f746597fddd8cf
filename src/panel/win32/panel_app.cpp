// The control panel's window on Windows (panel_app.h): Win32 common controls, message boxes, the
// window thread's nested message loop.
#include "panel/panel_app.h"

#include <windows.h>

#include <spdlog/spdlog.h>

#include "frame/ui_hooks.h"
#include "panel/run_log.h"
#include "panel/win32/main_window.h"
#include "panel/win32/message_box.h"
#include "panel/win32/window_thread.h"

namespace orvane {

struct PanelApp::Impl {
  std::shared_ptr<WindowThreadState> state = std::make_shared<WindowThreadState>();
  MainWindow* window = nullptr;  // the main window while it shows
};

PanelApp::PanelApp(int&, char**) : impl_(std::make_unique<Impl>()) {
  SetMessageBoxHook(ShowWin32MessageBox);
  MakeWindowThread(MakeEventPump(impl_->state));
}

PanelApp::~PanelApp() {
  SetMessageBoxHook({});
  MakeWindowThread({});
}

int PanelApp::Run(Runtime& rt, const std::string& program_folder) {
  StatusLog status_log(rt.form);
  int code = 0;
  {
    MainWindow window(rt, program_folder, hooks, impl_->state);
    if (!window.alive()) return 1;
    window.on_destroyed = [] { PostQuitMessage(0); };
    impl_->window = &window;
    window.Show();
    int autorun_code = 1;
    if (autorun) {
      // Played as a handler of the window once it shows: a close meanwhile unwinds it.
      window.Post([&] {
        if (!window.actions().Run("plan", [&] { autorun_code = autorun(rt); })) {
          spdlog::error("the window was closed before the plan ended");
        }
        window.Destroy();
      });
    }
    code = RunMessageLoop();
    if (autorun) code = autorun_code;
    impl_->window = nullptr;
    // Closed while a handler ran: the handler has unwound, the window goes now. The loop has ended
    // already: no quit is posted that would close the next message box at once.
    window.on_destroyed = nullptr;
    window.Destroy();
    spdlog::info("main window closed");
  }
  // Waits after the window has gone (shutdown) are plain waits again.
  impl_->state->closing.store(false);
  return code;
}

bool PanelApp::PressButton(const std::string& name) {
  return impl_->window != nullptr && impl_->window->PressButton(name);
}

bool PanelApp::PlaceOf(const std::string& name, int item, ControlPlace& place) {
  if (impl_->window == nullptr) return false;
  const std::optional<ControlPlace> found = impl_->window->PlaceOf(name, item);
  if (found) place = *found;
  return found.has_value();
}

bool PanelApp::SaveWindowShot(const std::string& path) {
  return impl_->window != nullptr && impl_->window->SaveShot(path);
}

}  // namespace orvane
