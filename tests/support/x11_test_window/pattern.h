// The picture the test window draws: every pixel a known colour, so a capture can be checked whole.
#pragma once

#include <cstdint>

namespace orvane::testing {

inline uint32_t TestPattern(int x, int y, int seed) {
  const uint32_t r = uint32_t(x * 7 + seed * 13) & 0xFF;
  const uint32_t g = uint32_t(y * 5 + seed * 29) & 0xFF;
  const uint32_t b = uint32_t((x ^ y) + seed * 47) & 0xFF;
  return (r << 16) | (g << 8) | b;
}

}  // namespace orvane::testing
