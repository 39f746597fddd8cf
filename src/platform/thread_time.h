// CPU time of the calling thread.
#pragma once

#include <cstdint>

namespace orvane::platform {

// Microseconds of CPU the calling thread has used so far (user and system); 0 where the system
// cannot tell.
int64_t ThreadCpuMicros();

}  // namespace orvane::platform
