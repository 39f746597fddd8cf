#include "frame/timing.h"

#include <atomic>
#include <limits>
#include <random>
#include <utility>

namespace orvane {

namespace {

constexpr int64_t kDefaultDelay = 18'000'000;

std::mt19937_64& Generator() {
  thread_local std::mt19937_64 generator;
  return generator;
}

std::atomic<uint64_t> g_seed_offset{0};

}  // namespace

int64_t DelayLength(std::optional<int64_t> interval, std::optional<int64_t> unit) {
  int64_t multiplier;
  if (!interval && !unit) {
    interval = kDefaultDelay;
    multiplier = kDefaultDelay;
  } else {
    switch (unit.value_or(0)) {
      case 0: multiplier = 1; break;
      case 1: multiplier = 1'000; break;
      case 2: multiplier = 60'000; break;
      case 3: multiplier = 3'600'000; break;
      default: multiplier = *unit; break;
    }
  }
  const int64_t value = interval.value_or(kDefaultDelay);
  int64_t ms;
  // A due time that lies in the past fires at once; one too large to represent never comes.
  if (__builtin_mul_overflow(value, multiplier, &ms)) return (value < 0) != (multiplier < 0) ? 0 : -1;
  // Past about a year, the wait is endless for every purpose of this program.
  if (ms > int64_t{1} << 40) return -1;
  return ms < 0 ? 0 : ms;
}

int PreciseDelay(Clock& clock) {
  clock.Wait(DelayLength(std::nullopt, std::nullopt), std::nullopt);
  return 1;
}

int PreciseDelay(Clock& clock, int64_t interval) {
  clock.Wait(DelayLength(interval, std::nullopt), std::nullopt);
  return 1;
}

int PreciseDelay(Clock& clock, int64_t interval, int64_t unit) {
  clock.Wait(DelayLength(interval, unit), std::nullopt);
  return 1;
}

int64_t RandomBetween(int64_t lo, int64_t hi) {
  if (lo > hi) std::swap(lo, hi);
  return std::uniform_int_distribution<int64_t>(lo, hi)(Generator());
}

void RandomPause(Clock& clock, int64_t lo, int64_t hi) {
  const int64_t ms = RandomBetween(lo, hi);
  clock.Wait(ms < 0 ? 0 : ms, WaitRange{lo, hi});
}

uint64_t ReseedRandom(Clock& clock) {
  const uint64_t tick = clock.TickCount();
  uint64_t offset = g_seed_offset.load();
  // Grow the offset by ((tick + offset) mod 256) + 100, atomically against other threads.
  while (!g_seed_offset.compare_exchange_weak(offset, offset + ((tick + offset) % 256) + 100)) {
  }
  const uint64_t seed = tick + offset;
  Generator().seed(seed);
  return seed;
}

}  // namespace orvane
