#include <gtest/gtest.h>

#include <thread>

#include "frame/clock.h"
#include "frame/stop.h"
#include "frame/timing.h"
#include "support/virtual_clock.h"

namespace orvane {
namespace {

TEST(DelayLength, FollowsEveryUnitRule) {
  struct Case {
    std::optional<int64_t> interval, unit;
    int64_t ms;
  } cases[] = {
      {5, std::nullopt, 5},      {5, 0, 5},         {5, 1, 5'000},   {5, 2, 300'000},
      {5, 3, 18'000'000},        {5, 7, 35},        {0, std::nullopt, 0},
      {-20, std::nullopt, 0},    // a due time in the past fires at once
      {std::nullopt, std::nullopt, -1},  // 18,000,000 x 18,000,000 ms: endless
      {INT64_MAX, 3, -1},        // too large to represent: never comes
      {1'000'000, 3, -1},        // over a hundred years
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DelayLength(c.interval, c.unit), c.ms)
        << "interval " << c.interval.value_or(-999) << " unit " << c.unit.value_or(-999);
  }
}

TEST(PreciseDelay, ZeroOnTheWindowThreadPumpsEventsOnceAndReturnsOne) {
  RealClock clock;
  std::vector<int64_t> pumped;
  int result = 0;
  std::thread window([&] {
    MakeWindowThread([&](int64_t ms) { pumped.push_back(ms); });
    result = PreciseDelay(clock, 0);
  });
  window.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(pumped, std::vector<int64_t>{0});
}

TEST(RealClock, ATimeScaleShortensEveryFiniteWaitAndKeepsZeroAndEndless) {
  RealClock clock(0.1);
  std::vector<int64_t> pumped;
  std::thread window([&] {
    MakeWindowThread([&](int64_t ms) { pumped.push_back(ms); });
    PreciseDelay(clock, 2000);
    PreciseDelay(clock, 3);  // never shortened to nothing
    PreciseDelay(clock, 0);
    PreciseDelay(clock);
  });
  window.join();
  EXPECT_EQ(pumped, (std::vector<int64_t>{200, 1, 0, -1}));
  EXPECT_EQ(clock.Scale(), 0.1);
  for (double bad : {0.0, -1.0, 1.5}) EXPECT_FALSE(RealClock::ValidScale(bad)) << bad;
  EXPECT_EQ(RealClock(2.0).Scale(), 1.0);
}

TEST(PreciseDelay, WindowThreadHandsTheWholeWaitToTheEventLoop) {
  RealClock clock;
  std::vector<int64_t> pumped;
  std::thread window([&] {
    MakeWindowThread([&](int64_t ms) { pumped.push_back(ms); });
    PreciseDelay(clock, 2, 1);
    PreciseDelay(clock);
  });
  window.join();
  EXPECT_EQ(pumped, (std::vector<int64_t>{2'000, -1}));
}

TEST(RandomPause, DrawsWithinBothEndsAndRecordsItsRange) {
  testing::VirtualClock clock;
  ReseedRandom(clock);
  bool saw_lo = false, saw_hi = false;
  for (int i = 0; i < 400; ++i) RandomPause(clock, 100, 103);
  for (const auto& wait : clock.Waits()) {
    ASSERT_TRUE(wait.range.has_value());
    EXPECT_EQ(wait.range->lo, 100);
    EXPECT_EQ(wait.range->hi, 103);
    EXPECT_GE(wait.ms, 100);
    EXPECT_LE(wait.ms, 103);
    saw_lo |= wait.ms == 100;
    saw_hi |= wait.ms == 103;
  }
  EXPECT_TRUE(saw_lo && saw_hi);
}

TEST(ReseedRandom, ReseedsWithinOneMillisecondStillDiffer) {
  testing::VirtualClock clock;  // time stands still between the calls
  const uint64_t first = ReseedRandom(clock);
  const int64_t a = RandomBetween(0, 1'000'000'000);
  const uint64_t second = ReseedRandom(clock);
  const int64_t b = RandomBetween(0, 1'000'000'000);
  EXPECT_NE(first, second);
  EXPECT_NE(a, b);
}

TEST(ReseedRandom, TwoThreadsReseededAtOneMomentDrawDifferentPauses) {
  testing::VirtualClock clock;
  std::vector<int64_t> draws[2];
  std::thread threads[2];
  for (int t = 0; t < 2; ++t) {
    threads[t] = std::thread([&, t] {
      ReseedRandom(clock);
      for (int i = 0; i < 8; ++i) draws[t].push_back(RandomBetween(100, 300));
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_NE(draws[0], draws[1]);
}

}  // namespace
}  // namespace orvane
