#include "panel/win32/window_thread.h"

#include <windows.h>

#include <chrono>
#include <cmath>

#include "panel/win32/main_window.h"

namespace orvane {

namespace {

// Handles every message waiting. False once WM_QUIT came (posted again for the loop it is for).
bool HandlePending(const WindowThreadState& state) {
  MSG message;
  while (!state.closing.load() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(int(message.wParam));
      return false;
    }
    if (!MainWindow::TranslateForPanel(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

}  // namespace

EventPump MakeEventPump(std::shared_ptr<WindowThreadState> state) {
  return [state](int64_t ms) {
    using Clock = std::chrono::steady_clock;
    if (state->closing.load()) throw PanelClosing{};
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms > 0 ? ms : 0);
    // Handles what came, then sleeps until the next message or the deadline (the system's timer
    // runs at 1 ms, so the wait ends within a millisecond of its time).
    while (HandlePending(*state) && !state->closing.load() && ms != 0) {
      DWORD wait = INFINITE;
      if (ms > 0) {
        const auto left = std::chrono::duration<double, std::milli>(deadline - Clock::now()).count();
        if (left <= 0) break;
        wait = DWORD(std::ceil(left));
      }
      MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    if (state->closing.load()) throw PanelClosing{};
  };
}

int RunMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!MainWindow::TranslateForPanel(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return int(message.wParam);
}

}  // namespace orvane
