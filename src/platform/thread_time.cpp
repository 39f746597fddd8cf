#include "platform/thread_time.h"

#include <time.h>

namespace orvane::platform {

// POSIX: Linux has it, and so has MinGW-w64's thread library on Windows.
int64_t ThreadCpuMicros() {
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
  return int64_t(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

}  // namespace orvane::platform
