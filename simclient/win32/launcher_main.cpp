// zhengtu-launcher.exe: the launcher the one-click login clicks through, as a Win32 program for
// running under Wine. The same windows in the same places as the X11 build (see docs/simclient.md):
// "陆.bmp" in the launcher place with a start button at the launcher click point, then "密码陆.bmp"
// in the password place with a button at the password click point; a click on that starts
// zhengtu.dat from the launcher's own folder, in that folder, and the launcher ends.
//
//   zhengtu-launcher.exe [--templates FOLDER] [--places FILE]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/vision/bmp.h"
#include "engine/vision/names.h"
#include "simclient/art.h"
#include "simclient/launcher_page.h"
#include "simclient/places.h"
#include "simclient/win32/window.h"

namespace {

using namespace orvane;
using namespace orvane::sim;
using namespace orvane::sim::win32;
namespace fs = std::filesystem;

int Fail(const std::string& line) { return win32::Fail("zhengtu-launcher", line); }


struct Launcher {
  Page pages[2];
  HWND windows[2] = {};
  int page = 0;
  fs::path client, folder;
  std::string templates;
  int exit_code = 0;
};
Launcher launcher;

// Starts the client from the launcher's folder, in that folder, with the template folder passed on.
bool StartClient(std::string& why) {
  std::wstring command = L"\"" + launcher.client.wstring() + L"\" --templates \"" + Wide(launcher.templates) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(launcher.client.wstring().c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      launcher.folder.wstring().c_str(), &startup, &process)) {
    why = "error " + std::to_string(GetLastError());
    return false;
  }
  std::printf("started %lu\n", process.dwProcessId);
  std::fflush(stdout);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  const int index = window == launcher.windows[1] ? 1 : 0;
  const Page& p = launcher.pages[index];
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      PaintArea(dc, {0, 0, p.screen.x2 - p.screen.x1, p.screen.y2 - p.screen.y1},
                [&](const Rect& strip, uint32_t* out, int stride) { p.Paint(strip, out, stride); });
      EndPaint(window, &ps);
      std::printf("page %d 0x%lx\n", index + 1, DisplayWindowId(window));
      std::fflush(stdout);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: {
      const int x = short(LOWORD(l)) + p.screen.x1, y = short(HIWORD(l)) + p.screen.y1;
      if (index != launcher.page || !p.button.Contains(x, y)) return 0;
      if (launcher.page == 0) {
        launcher.page = 1;
        ShowWindow(launcher.windows[0], SW_HIDE);
        ShowWindow(launcher.windows[1], SW_SHOW);
        return 0;
      }
      std::string why;
      if (!StartClient(why)) launcher.exit_code = Fail("cannot start " + launcher.client.string() + ": " + why);
      PostQuitMessage(0);
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(window, message, w, l);
}

}  // namespace

int main() {
  launcher.folder = ProgramFolder();
  DesktopArguments desktop;
  std::string error;
  if (!ReadDesktopArguments(launcher.folder, desktop, error)) return Fail(error);
  launcher.templates = desktop.templates;
  const Places places = Places::Load(desktop.places_file);

  const auto first_picture = ReadPicture(launcher.templates, "陆.bmp", error);
  if (!first_picture) return Fail(error);
  const auto second_picture = ReadPicture(launcher.templates, "密码陆.bmp", error);
  if (!second_picture) return Fail(error);
  launcher.client = launcher.folder / "zhengtu.dat";
  if (GetFileAttributesW(launcher.client.wstring().c_str()) == INVALID_FILE_ATTRIBUTES)
    return Fail(launcher.client.string() + " is not there to start");

  launcher.pages[0] = Page::Make({places.launcher_x1, places.launcher_y1, places.launcher_x2, places.launcher_y2},
                                 places.launcher_click_x, places.launcher_click_y, *first_picture);
  launcher.pages[1] = Page::Make({places.password_x1, places.password_y1, places.password_x2, places.password_y2},
                                 places.password_click_x, places.password_click_y, *second_picture);

  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = Procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  window_class.lpszClassName = L"ZhengTuLauncher";
  if (!RegisterClassW(&window_class)) return Fail("cannot register the window class");
  for (int i = 0; i < 2; ++i) {
    const Rect& r = launcher.pages[i].screen;
    // Desktop furniture: a plain popup placed exactly, as the X11 build's override-redirect windows.
    launcher.windows[i] = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"ZhengTuLauncher",
                                          i == 0 ? L"征途 启动" : L"征途 账号", WS_POPUP, r.x1, r.y1,
                                          r.x2 - r.x1 + 1, r.y2 - r.y1 + 1, nullptr, nullptr, instance, nullptr);
    if (!launcher.windows[i]) return Fail("cannot create the window");
  }
  ShowWindow(launcher.windows[0], SW_SHOW);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return launcher.exit_code;
}
