// Pixels as the engine sees them: 32 bits each, 0x00RRGGBB (bytes B, G, R, X in memory, the layout
// of an X11 ZPixmap of depth 24 or 32 on a little-endian machine), rows top to bottom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvane::engine {

struct ImageView {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;  // pixels from one row to the next

  uint32_t At(int x, int y) const { return pixels[y * stride + x]; }
  const uint32_t* Row(int y) const { return pixels + y * stride; }
  bool Empty() const { return width <= 0 || height <= 0; }
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  Image() = default;
  Image(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
  uint32_t& At(int x, int y) { return pixels[std::size_t(y) * width + x]; }
  uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
  ImageView View() const { return {pixels.data(), width, height, width}; }
  // A view of the part [x, x+w) x [y, y+h), which must lie inside.
  ImageView Crop(int x, int y, int w, int h) const {
    return {pixels.data() + std::size_t(y) * width + x, w, h, width};
  }
};

// Copies n pixels of a captured row, their fourth byte cleared. Four at a time where the machine
// has SSE2 (every x86-64): the compiler leaves the plain loop unvectorized at -O2, and a capture
// of the revive region (1040x540) then took longer than the search over it.
inline void CopyCapturedRow(const uint32_t* from, uint32_t* to, int n) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  for (; x + 4 <= n; x += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x),
                     _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)), rgb));
#endif
  for (; x < n; ++x) to[x] = from[x] & 0x00FFFFFF;
}

inline constexpr uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

}  // namespace orvane::engine
