/*
 * Checks the BMP reader against files whose bytes are laid out here without calling EncodeBmp, so
 * a mistake in the writer cannot hide one in the reader. Pictures come from fixed seeds, which
 * makes a failure repeatable. They pass through Encode and Decode and must come back pixel for
 * pixel, and EncodeBmp gets a round trip of its own. The refusal test damages a valid file and
 * expects both a failure and a reason.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/vision/bmp.h"

namespace orvane::vision {
namespace {

// The defaults describe an uncompressed 24-bit file stored bottom row first, which is what `{}`
// gives the refusal test.
struct Layout {
  int bits = 24;
  bool top_down = false;
  uint32_t header = 40;
  uint32_t compression = 0;
  uint32_t masks[3] = {0xFF0000, 0xFF00, 0xFF};
  uint32_t gap = 0;  // bytes between the headers and the pixels
};

// Overwrites in place, lowest byte first, and never grows the string, so `at + bytes` must lie
// within it.
void Put(std::string& s, std::size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + std::size_t(i)] = char(v >> (8 * i) & 0xFF);
}

// A BMP file of `img` in the given layout, written the long way round for the reader to check.
std::string Encode(const engine::Image& img, const Layout& l) {
  const std::size_t bpp = std::size_t(l.bits / 8);
  // Rows are rounded up to a multiple of 4 bytes: 5 pixels of 3 bytes make 15, stored as 16.
  const std::size_t stride = (std::size_t(img.width) * bpp + 3) / 4 * 4;
  // A 40-byte header is followed by 12 bytes of masks; the longer headers already hold them at the
  // same offset, 54.
  const bool fields = l.compression == 3 && l.header == 40;
  const std::size_t offset = 14 + l.header + (fields ? 12 : 0) + l.gap;
  std::string s(offset + stride * std::size_t(img.height), '\x5a');  // padding bytes are junk
  s[0] = 'B';
  s[1] = 'M';
  Put(s, 2, uint32_t(s.size()), 4);
  Put(s, 6, 0, 4);
  Put(s, 10, uint32_t(offset), 4);
  // Must come before the header fields are written, or it would wipe them; it also clears the junk
  // from fields left unset.
  std::fill(s.begin() + 14, s.begin() + std::ptrdiff_t(offset), '\0');
  Put(s, 14, l.header, 4);
  Put(s, 18, uint32_t(img.width), 4);
  Put(s, 22, uint32_t(l.top_down ? -img.height : img.height), 4);
  Put(s, 26, 1, 2);
  Put(s, 28, uint32_t(l.bits), 2);
  Put(s, 30, l.compression, 4);
  // Written for every layout, so in a plain file these bytes land on the pixels, and the loop
  // below must run afterwards to replace them. The smallest picture used, 1x3 at 24 bits, has 54 +
  // 12 = 66 bytes, just enough room.
  for (int i = 0; i < 3; ++i) Put(s, 54 + 4 * std::size_t(i), l.masks[i], 4);
  for (int y = 0; y < img.height; ++y) {
    std::size_t row = offset + std::size_t(l.top_down ? y : img.height - 1 - y) * stride;
    for (int x = 0; x < img.width; ++x) {
      uint32_t p = img.At(x, y);
      std::size_t at = row + std::size_t(x) * bpp;
      s[at] = char(p & 0xFF);
      s[at + 1] = char(p >> 8 & 0xFF);
      s[at + 2] = char(p >> 16 & 0xFF);
      if (bpp == 4) s[at + 3] = char(0x80);  // alpha is not part of the colour
    }
  }
  return s;
}

// The top byte stays zero, since the tests compare whole pixel values and the files carry no
// colour there.
engine::Image Random(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  engine::Image img(w, h);
  for (auto& p : img.pixels) p = rng() & 0xFFFFFF;
  return img;
}

std::optional<engine::Image> Decode(const std::string& s, std::string& reason) {
  return DecodeBmp(reinterpret_cast<const uint8_t*>(s.data()), s.size(), reason);
}

TEST(BmpTest, ReadsEveryAcceptedLayoutAndWidth) {
  // Widths 1..5 give every amount of row padding for 24-bit rows.
  const Layout layouts[] = {
      {24, false, 40},  {24, true, 40},  {32, false, 40}, {32, true, 40},
      {24, false, 124}, {32, true, 108}, {32, false, 40, 3}, {32, true, 124, 3},
      {24, false, 40, 0, {0xFF0000, 0xFF00, 0xFF}, 7},
  };
  for (const Layout& l : layouts)
    for (int w = 1; w <= 5; ++w) {
      SCOPED_TRACE(testing::Message() << l.bits << "-bit top_down=" << l.top_down << " header="
                                      << l.header << " compression=" << l.compression << " w=" << w);
      engine::Image img = Random(w, 3, uint32_t(w * 31 + l.bits));
      std::string reason;
      auto got = Decode(Encode(img, l), reason);
      // Stops the test here on failure, because the lines below dereference the result.
      ASSERT_TRUE(got) << reason;
      EXPECT_EQ(got->width, w);
      EXPECT_EQ(got->height, 3);
      EXPECT_EQ(got->pixels, img.pixels);
    }
}

TEST(BmpTest, EncodeBmpRoundTrips) {
  engine::Image img = Random(7, 5, 9);
  std::string file = EncodeBmp(img.View());
  std::string reason;
  auto got = Decode(file, reason);
  ASSERT_TRUE(got) << reason;
  EXPECT_EQ(got->pixels, img.pixels);
}

TEST(BmpTest, RefusesWhatItDoesNotRead) {
  const engine::Image img = Random(6, 4, 1);
  const std::string good = Encode(img, {});
  struct Case {
    const char* what;
    std::string file;
  };
  // Patches a fresh copy, so each case built with it differs from the good file in one field only.
  auto with = [&](std::size_t at, uint32_t v, int bytes) {
    std::string s = good;
    Put(s, at, v, bytes);
    return s;
  };
  // First and third masks swapped compared with the accepted order.
  Layout odd_masks{32, false, 40, 3, {0xFF, 0xFF00, 0xFF0000}};
  // In "absurd area" the height bytes 80 3e 00 00 are 16000; the explicit length 4 keeps the zero
  // bytes, so the file keeps its size. "truncated pixels" loses the last row's 2 padding bytes and
  // one colour byte.
  const Case cases[] = {
      {"empty", ""},
      {"short header", good.substr(0, 30)},
      {"no signature", with(0, 'X', 1)},
      {"8-bit", with(28, 8, 2)},
      {"16-bit", with(28, 16, 2)},
      {"1-bit", with(28, 1, 2)},
      {"run-length compressed", with(30, 1, 4)},
      {"png inside", with(30, 5, 4)},
      {"bit fields on 24-bit", with(30, 3, 4)},
      {"unusual bit fields", Encode(img, odd_masks)},
      {"two planes", with(26, 2, 2)},
      {"OS/2 header", with(14, 12, 4)},
      {"zero width", with(18, 0, 4)},
      {"zero height", with(22, 0, 4)},
      {"negative width", with(18, uint32_t(-6), 4)},
      {"absurd width", with(18, 100000, 4)},
      {"absurd area", with(18, 16000, 4) .replace(22, 4, std::string("\x80\x3e\0\0", 4))},
      {"height INT_MIN", with(22, 0x80000000u, 4)},
      {"truncated pixels", good.substr(0, good.size() - 3)},
      {"pixel offset past the end", with(10, uint32_t(good.size() + 1), 4)},
      {"pixel offset inside the header", with(10, 20, 4)},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so an earlier message cannot satisfy the check.
    std::string reason;
    EXPECT_FALSE(Decode(c.file, reason)) << c.what;
    EXPECT_FALSE(reason.empty()) << c.what;
  }
}

}  // namespace
}  // namespace orvane::vision
