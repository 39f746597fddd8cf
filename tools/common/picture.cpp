#include "common/picture.h"

#include <array>
#include <cctype>

namespace orvane::tools {
namespace {

uint32_t Crc(const std::string& bytes, std::size_t from) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i) c = table[(c ^ uint8_t(bytes[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void Be32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += char((v >> s) & 0xFF);
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  Be32(out, uint32_t(data.size()));
  const std::size_t start = out.size();
  out += type;
  out += data;
  Be32(out, Crc(out, start));
}

// 3x5 glyphs, one row per 3 bits (the high bit is the left pixel).
const uint8_t* Glyph(char c) {
  static const uint8_t digits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7},
                                        {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7},
                                        {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7},
                                        {7, 5, 7, 1, 7}};
  static const uint8_t letters[26][5] = {
      {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6}, {3, 4, 4, 4, 3}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7},
      {7, 4, 6, 4, 4}, {3, 4, 5, 5, 3}, {5, 5, 7, 5, 5}, {7, 2, 2, 2, 7}, {1, 1, 1, 5, 2},
      {5, 5, 6, 5, 5}, {4, 4, 4, 4, 7}, {5, 7, 7, 5, 5}, {6, 5, 5, 5, 5}, {2, 5, 5, 5, 2},
      {6, 5, 6, 4, 4}, {2, 5, 5, 6, 3}, {6, 5, 6, 5, 5}, {3, 4, 2, 1, 6}, {7, 2, 2, 2, 2},
      {5, 5, 5, 5, 7}, {5, 5, 5, 5, 2}, {5, 5, 7, 7, 5}, {5, 5, 2, 5, 5}, {5, 5, 2, 2, 2},
      {7, 1, 2, 4, 7}};
  static const uint8_t dot[5] = {0, 0, 0, 0, 2}, dash[5] = {0, 0, 7, 0, 0}, blank[5] = {};
  if (c >= '0' && c <= '9') return digits[c - '0'];
  if (std::isalpha(static_cast<unsigned char>(c))) return letters[std::tolower(c) - 'a'];
  if (c == '.') return dot;
  if (c == '-') return dash;
  return blank;
}

void Put(engine::Image& image, int x, int y, uint32_t colour) {
  if (x >= 0 && y >= 0 && x < image.width && y < image.height) image.At(x, y) = colour;
}

}  // namespace

std::string EncodePng(const engine::ImageView& image) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  Be32(header, uint32_t(image.width));
  Be32(header, uint32_t(image.height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, no interlace
  Chunk(out, "IHDR", header);

  std::string raw;
  raw.reserve(std::size_t(image.height) * (1 + 3 * std::size_t(image.width)));
  for (int y = 0; y < image.height; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = image.At(x, y);
      raw += char(p >> 16 & 0xFF);
      raw += char(p >> 8 & 0xFF);
      raw += char(p & 0xFF);
    }
  }
  // A zlib stream of stored blocks, at most 65535 bytes each.
  std::string z("\x78\x01", 2);
  std::size_t at = 0;
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    z += char(at + n == raw.size() ? 1 : 0);
    z += char(n & 0xFF);
    z += char(n >> 8);
    z += char(~n & 0xFF);
    z += char((~n >> 8) & 0xFF);
    z.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Be32(z, b << 16 | a);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", "");
  return out;
}

void DrawBox(engine::Image& image, int x, int y, int w, int h, uint32_t colour) {
  for (int t = 0; t < 2; ++t) {
    for (int i = x - t; i < x + w + t; ++i) {
      Put(image, i, y - 1 - t, colour);
      Put(image, i, y + h + t, colour);
    }
    for (int j = y - 1 - t; j <= y + h + t; ++j) {
      Put(image, x - 1 - t, j, colour);
      Put(image, x + w + t, j, colour);
    }
  }
}

void DrawLabel(engine::Image& image, int x, int y, const std::string& text, uint32_t colour) {
  const int width = int(text.size()) * 8 + 2;
  for (int j = 0; j < 14; ++j)
    for (int i = 0; i < width; ++i) Put(image, x + i, y + j, 0x202020);
  for (std::size_t k = 0; k < text.size(); ++k) {
    const uint8_t* g = Glyph(text[k]);
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (g[row] >> (2 - col) & 1)
          for (int d = 0; d < 4; ++d)
            Put(image, x + 2 + int(k) * 8 + col * 2 + d % 2, y + 2 + row * 2 + d / 2, colour);
  }
}

}  // namespace orvane::tools
