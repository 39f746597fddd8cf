// CPU time of the calling thread and of the process.
#pragma once

#include <cstdint>

namespace orvane::platform {

// Microseconds of CPU the calling thread has used so far (user and system); 0 where the system
// cannot tell.
int64_t ThreadCpuMicros();
// Microseconds of CPU all threads of the process have used so far; 0 where the system cannot tell.
int64_t ProcessCpuMicros();

}  // namespace orvane::platform
