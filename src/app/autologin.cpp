#include "app/autologin.h"

#include <spdlog/spdlog.h>

#include <cstdio>

#include "frame/timing.h"

namespace orvane {

namespace {

bool EveryRowLoggedIn(Runtime& rt) {
  const int rows = rt.list().RowCount();
  for (int r = 1; r <= rows; ++r) {
    if (rt.list().Status(r) != kLoggedInText) return false;
  }
  return rows > 0;
}

}  // namespace

int AutoLogin(Runtime& rt, const LoginSetup& setup, const AutoLoginOptions& options) {
  OneClickLogin(rt, setup);
  const uint64_t deadline = rt.clock.TickCount() + static_cast<uint64_t>(options.timeout_ms);
  while (!EveryRowLoggedIn(rt) && rt.clock.TickCount() < deadline) PreciseDelay(rt.clock, 250);

  const int rows = rt.list().RowCount();
  for (int r = 1; r <= rows; ++r) std::printf("row %d: %s\n", r, rt.list().Status(r).c_str());
  std::fflush(stdout);
  if (!options.screenshot.empty() && options.save_shot) {
    if (!options.save_shot(options.screenshot)) {
      spdlog::error("cannot save the panel's picture to {}", options.screenshot);
    }
  }
  if (rows == 0) return 2;
  return EveryRowLoggedIn(rt) ? 0 : 1;
}

}  // namespace orvane
