// Unattended login: what the panel does when started with --autologin.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "clients/one_click_login.h"
#include "frame/runtime.h"

namespace orvane {

inline constexpr const char* kLoggedInText = "游戏已登录";

struct AutoLoginOptions {
  int64_t timeout_ms = 300'000;
  std::string screenshot;                                 // PNG of the panel at the end; "" for none
  std::function<bool(const std::string& path)> save_shot;  // the window's picture
};

// Presses 一键登录, waits (keeping the window alive) until every row shows "游戏已登录" or the time is
// up, prints "row N: status" per row, saves the screenshot. 0 when every row is logged in, 1 when
// not, 2 when the account list is empty.
int AutoLogin(Runtime& rt, const LoginSetup& setup, const AutoLoginOptions& options);

}  // namespace orvane
