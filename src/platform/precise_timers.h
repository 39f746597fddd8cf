// The system timer's resolution for the frame's waits: Windows ticks every 15.6 ms unless a
// process asks for 1 ms, so a 30 ms pause could last 45. Linux waits to the millisecond anyway.
#pragma once

namespace orvane::platform {

#ifdef _WIN32
// Asks for 1 ms timer resolution for the rest of the process (once; later calls do nothing).
void UsePreciseTimers();
#else
inline void UsePreciseTimers() {}
#endif

}  // namespace orvane::platform
