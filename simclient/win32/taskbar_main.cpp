// zhengtu-taskbar.exe: the simulated taskbar strip as a Win32 program, for a desktop of Windows
// clients (under Wine: the Windows panel's screen clicks reach Windows windows only). The same
// strip as the X11 build (see docs/simclient.md): one "工具栏征途.bmp" button per running
// zhengtu.dat that shows a window on this desktop, left to right in process order from the
// taskbar's left place; a click on a button raises that client's window. It prints "buttons N"
// whenever the buttons change and "raised PID" for a click.
//
//   zhengtu-taskbar.exe [--templates FOLDER] [--places FILE]
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "simclient/read_picture.h"
#include "simclient/taskbar_strip.h"
#include "simclient/win32/window.h"

namespace {

using namespace orvane;
using namespace orvane::sim;
using namespace orvane::sim::win32;

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMs = 500;

struct Taskbar {
  TaskbarStrip bar;
  TaskbarClients running;
  std::vector<int64_t> clients;
};
Taskbar taskbar;

void Announce() {
  std::printf("buttons %zu\n", taskbar.clients.size());
  std::fflush(stdout);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      PaintArea(dc, {0, 0, taskbar.bar.width - 1, taskbar.bar.height - 1},
                [](const Rect& strip, uint32_t* out, int stride) {
                  taskbar.bar.Paint(taskbar.clients.size(), strip, out, stride);
                });
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    // A click takes no focus from the client it raises.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_LBUTTONDOWN: {
      const int i = taskbar.bar.ButtonAt(short(LOWORD(l)), taskbar.clients.size());
      if (i >= 0 && RaiseClient(taskbar.clients[size_t(i)])) {
        std::printf("raised %lld\n", static_cast<long long>(taskbar.clients[size_t(i)]));
        std::fflush(stdout);
      }
      return 0;
    }
    case WM_TIMER: {
      std::vector<int64_t> now = taskbar.running.Poll();
      if (now != taskbar.clients) {
        taskbar.clients = std::move(now);
        InvalidateRect(window, nullptr, FALSE);
        Announce();
      }
      return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcW(window, message, w, l);
}

}  // namespace

int main() {
  DesktopArguments desktop;
  std::string error;
  if (!ReadDesktopArguments(ProgramFolder(), desktop, error)) return Fail("zhengtu-taskbar", error);
  const Places places = Places::Load(desktop.places_file);
  const auto button = ReadPicture(desktop.templates, "工具栏征途.bmp", error);
  if (!button) return Fail("zhengtu-taskbar", error);
  taskbar.bar = TaskbarStrip::Make(GetSystemMetrics(SM_CXSCREEN), places, *button);
  if (!taskbar.bar.Fits()) return Fail("zhengtu-taskbar", "the taskbar place is lower than its button picture");

  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = Procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  window_class.lpszClassName = L"ZhengTuTaskbar";
  if (!RegisterClassW(&window_class)) return Fail("zhengtu-taskbar", "cannot register the window class");
  // Desktop furniture, as the launcher's windows: a plain popup placed exactly, above the others.
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"ZhengTuTaskbar",
                                L"征途 任务栏", WS_POPUP, 0, taskbar.bar.top, taskbar.bar.width,
                                taskbar.bar.height, nullptr, nullptr, instance, nullptr);
  if (!window) return Fail("zhengtu-taskbar", "cannot create the window");
  taskbar.clients = taskbar.running.Poll();
  ShowWindow(window, SW_SHOWNOACTIVATE);
  UpdateWindow(window);
  Announce();
  SetTimer(window, kPollTimer, kPollMs, nullptr);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
