// One-click login: start the missing game clients, click through their launchers and taskbar
// buttons, bind one instance per window, and start one post-login thread per row.
#pragma once

#include <filesystem>
#include <string>

#include "automation/named_search.h"
#include "clients/desktop_places.h"
#include "frame/runtime.h"

namespace orvane {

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

// The searches the login makes on the desktop, in the regions the places give: the launcher's
// start button, its password page, and the game's taskbar buttons right of `left`.
SearchSpec LauncherSearch(const DesktopPlaces& places);
SearchSpec PasswordLauncherSearch(const DesktopPlaces& places);
SearchSpec TaskbarSearch(const DesktopPlaces& places, int left);
void ScreenClick(Runtime& rt, int x, int y);

}  // namespace orvane
