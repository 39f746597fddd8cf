#include "platform/thread_time.h"

#include <time.h>

namespace orvane::platform {

// POSIX: Linux has it, and so has MinGW-w64's thread library on Windows.
namespace {
int64_t CpuMicros(clockid_t id) {
  timespec t{};
  if (clock_gettime(id, &t) != 0) return 0;
  return int64_t(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}
}  // namespace

int64_t ThreadCpuMicros() { return CpuMicros(CLOCK_THREAD_CPUTIME_ID); }
int64_t ProcessCpuMicros() { return CpuMicros(CLOCK_PROCESS_CPUTIME_ID); }

}  // namespace orvane::platform
