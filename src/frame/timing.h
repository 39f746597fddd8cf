// Waits, random pauses and the per-thread random generator.
#pragma once

#include <cstdint>
#include <optional>

#include "frame/clock.h"

namespace orvane {

// The length in milliseconds of PreciseDelay(interval, unit); -1 when it is endless in practice.
// Unit: omitted or 0 = ms, 1 = s, 2 = min, 3 = h, any other value = that many ms per interval unit.
// With neither argument, interval and multiplier are both 18,000,000.
int64_t DelayLength(std::optional<int64_t> interval, std::optional<int64_t> unit);

// Waits, then returns 1. Never spins: a worker blocks until the time is up or its thread is ended,
// the window thread runs its event loop nested meanwhile.
int PreciseDelay(Clock& clock);
int PreciseDelay(Clock& clock, int64_t interval);
int PreciseDelay(Clock& clock, int64_t interval, int64_t unit);

// A whole number from lo to hi, both included, from the calling thread's generator.
int64_t RandomBetween(int64_t lo, int64_t hi);
// PreciseDelay of a random number of milliseconds from lo to hi.
void RandomPause(Clock& clock, int64_t lo, int64_t hi);
// Seeds the calling thread's generator from the tick count plus a process-wide offset, which grows
// on every call so two reseeds within one millisecond still differ. Returns the seed.
uint64_t ReseedRandom(Clock& clock);

}  // namespace orvane
