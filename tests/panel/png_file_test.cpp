#include "panel/png_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace orvane {
namespace {

uint32_t Be32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
         uint8_t(s[at + 3]);
}

// The pixels of an 8-bit RGB PNG, read the long way (zlib's inflate, every filter of the format),
// with each chunk's CRC checked; empty when anything is wrong.
std::vector<uint32_t> Decode(const std::string& png, int& width, int& height) {
  if (png.compare(0, 8, std::string("\x89PNG\r\n\x1A\n", 8)) != 0) return {};
  std::string idat;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = Be32(png, at);
    const std::string type = png.substr(at + 4, 4);
    const std::string data = png.substr(at + 8, length);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), uInt(length + 4));
    if (crc != Be32(png, at + 8 + length)) return {};
    if (type == "IHDR") {
      width = int(Be32(data, 0));
      height = int(Be32(data, 4));
      if (data.substr(8, 5) != std::string("\x08\x02\x00\x00\x00", 5)) return {};
    } else if (type == "IDAT") {
      idat += data;
    }
    at += 12 + length;
  }
  const size_t stride = size_t(width) * 3;
  std::vector<uint8_t> raw((stride + 1) * size_t(height));
  uLongf size = uLongf(raw.size());
  if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), uLong(idat.size())) != Z_OK ||
      size != raw.size())
    return {};
  std::vector<uint8_t> previous(stride, 0), row(stride);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = &raw[size_t(y) * (stride + 1)];
    for (size_t k = 0; k < stride; ++k) {
      const int a = k >= 3 ? row[k - 3] : 0, b = previous[k], c = k >= 3 ? previous[k - 3] : 0;
      int predicted = 0;
      switch (line[0]) {
        case 0: break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: {
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: return {};
      }
      row[k] = uint8_t(line[1 + k] + predicted);
    }
    for (int x = 0; x < width; ++x)
      pixels.push_back(uint32_t(row[size_t(x) * 3]) << 16 | uint32_t(row[size_t(x) * 3 + 1]) << 8 |
                       row[size_t(x) * 3 + 2]);
    previous = row;
  }
  return pixels;
}

TEST(PngFile, EveryPictureReadsBackPixelForPixel) {
  std::mt19937 random(7);
  const struct {
    const char* what;
    int width, height;
    std::function<uint32_t(int x, int y)> pixel;
  } cases[] = {
      {"one pixel", 1, 1, [](int, int) { return 0x123456u; }},
      {"a flat window with its top byte set", 319, 641, [](int, int) { return 0xFFF0F0F0u; }},
      {"bands, matches up to the longest", 700, 40, [](int x, int y) { return uint32_t((x / 97 + y) % 3) * 0x404040u; }},
      {"noise, no matches to be had", 64, 64, [&](int, int) { return uint32_t(random()) & 0xFFFFFF; }},
      // A row longer than deflate's 32 KB window: matches a row back lie out of reach.
      {"rows beyond the window", 12000, 3, [](int x, int y) { return uint32_t(x % 251) * 0x010101u + uint32_t(y); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) pixels.push_back(c.pixel(x, y));
    const std::string png = EncodePng(c.width, c.height, pixels.data());
    int width = 0, height = 0;
    const std::vector<uint32_t> read = Decode(png, width, height);
    ASSERT_EQ(width, c.width);
    ASSERT_EQ(height, c.height);
    ASSERT_EQ(read.size(), pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(read[i], pixels[i] & 0xFFFFFF) << "pixel " << i;
  }
}

TEST(PngFile, AFlatWindowComesOutSmallAndNoPictureGivesNothing) {
  std::vector<uint32_t> flat(size_t(319) * 641, 0xF0F0F0);
  EXPECT_LT(EncodePng(319, 641, flat.data()).size(), 10'000u);
  EXPECT_EQ(EncodePng(0, 10, flat.data()), "");
}

}  // namespace
}  // namespace orvane
