/*
 * Asks Windows once per process for a 1 ms timer period; a refusal is logged and not tried again.
 */
#include "platform/precise_timers.h"

#include <windows.h>
#include <timeapi.h>

#include <mutex>

#include <spdlog/spdlog.h>

namespace orvane::platform {

void UsePreciseTimers() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (timeBeginPeriod(1) != TIMERR_NOERROR) spdlog::warn("timers: 1 ms resolution refused; waits may run 15 ms long");
  });
}

}  // namespace orvane::platform
