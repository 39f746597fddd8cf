// One-click login: start the missing game clients, click through their launchers and taskbar
// buttons, bind one instance per window, and start one post-login thread per row.
#pragma once

#include <filesystem>
#include <string>

#include "frame/runtime.h"

namespace orvane {

// Where the launcher and the taskbar show on the desktop, in screen pixels. A settings file may
// move them (one "name=value" per line, names as below); missing names keep these values.
struct DesktopPlaces {
  int launcher_x1 = 1292, launcher_y1 = 670, launcher_x2 = 1481, launcher_y2 = 757;
  int launcher_click_x = 1482, launcher_click_y = 716;
  int password_x1 = 1126, password_y1 = 432, password_x2 = 1190, password_y2 = 461;
  int password_click_x = 1356, password_click_y = 119;
  int taskbar_left = 30, taskbar_y1 = 1045, taskbar_right = 1669, taskbar_y2 = 1079;
  int park_x = 1643, park_y = 323;

  static DesktopPlaces Load(const std::filesystem::path& file);
};

inline constexpr const char* kDesktopPlacesFile = "desktop_places.ini";
inline constexpr const char* kLauncherTemplate = "陆.bmp";
inline constexpr const char* kPasswordLauncherTemplate = "密码陆.bmp";
inline constexpr const char* kTaskbarTemplate = "工具栏征途.bmp";
inline constexpr const char* kBindMouse =
    "dx.mouse.position.lock.api|dx.mouse.clip.lock.api|dx.mouse.input.lock.api|"
    "dx.mouse.state.api|dx.mouse.api|dx.mouse.cursor";

struct LoginSetup {
  std::string program_folder;  // templates and the dictionary
  DesktopPlaces places;
};

// Handler of 一键登录, on the window thread. A press while a login runs is refused (logged).
void OneClickLogin(Runtime& rt, const LoginSetup& setup);
void LaunchClient(Runtime& rt, int row, const DesktopPlaces& places);
// Starts the client in its own folder (through Wine for a ".exe" when Wine is there) and waits
// until it is idle for input, at most a second. A failed start is logged only.
void RunGameClient(const std::string& path);
void ActivateTaskbarButtons(Runtime& rt, const DesktopPlaces& places);
void ScreenClick(Runtime& rt, int x, int y);

}  // namespace orvane
