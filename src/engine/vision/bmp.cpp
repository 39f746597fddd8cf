#include "engine/vision/bmp.h"

#include <cstdlib>

namespace orvane::vision {
namespace {

uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t U32(const uint8_t* p) { return U16(p) | U16(p + 2) << 16; }

}  // namespace

std::optional<engine::Image> DecodeBmp(const uint8_t* data, std::size_t size, std::string& reason) {
  auto refuse = [&](std::string why) {
    reason = std::move(why);
    return std::nullopt;
  };
  if (size < 14 + 40) return refuse("too short for a BMP header");
  if (data[0] != 'B' || data[1] != 'M') return refuse("not a BMP file (no 'BM' signature)");
  const uint32_t offset = U32(data + 10);
  const uint32_t header = U32(data + 14);
  if (header == 12) return refuse("OS/2 BMP header is not supported");
  if (header < 40 || header > 124) return refuse("unknown BMP header size " + std::to_string(header));
  if (14 + std::size_t(header) > size) return refuse("truncated BMP header");
  const int64_t width = int32_t(U32(data + 18));
  const int64_t height_field = int32_t(U32(data + 22));
  const uint32_t planes = U16(data + 26);
  const uint32_t bits = U16(data + 28);
  const uint32_t compression = U32(data + 30);
  if (planes != 1) return refuse("planes must be 1, not " + std::to_string(planes));
  if (bits != 24 && bits != 32)
    return refuse(std::to_string(bits) + "-bit pictures are not supported (24 or 32 only)");
  if (compression == 3 && bits == 32) {
    // Bit fields are accepted only when they describe the plain layout.
    std::size_t masks = header >= 52 ? 14 + 40 : 14 + std::size_t(header);
    if (masks + 12 > size) return refuse("truncated colour masks");
    if (U32(data + masks) != 0xFF0000 || U32(data + masks + 4) != 0xFF00 ||
        U32(data + masks + 8) != 0xFF)
      return refuse("colour masks other than 8-8-8 are not supported");
  } else if (compression != 0) {
    return refuse("compressed pictures are not supported (compression " +
                  std::to_string(compression) + ")");
  }
  const bool top_down = height_field < 0;
  const int64_t height = top_down ? -height_field : height_field;
  if (width <= 0 || height <= 0) return refuse("empty or negative width");
  if (width > kMaxBmpSide || height > kMaxBmpSide || width * height > kMaxBmpPixels)
    return refuse("picture too large (" + std::to_string(width) + "x" + std::to_string(height) + ")");
  const std::size_t bytes_per_pixel = bits / 8;
  const std::size_t stride = (std::size_t(width) * bits + 31) / 32 * 4;  // rows padded to 4 bytes
  if (offset < 14 + header || offset > size) return refuse("pixel data offset outside the file");
  const std::size_t needed = stride * std::size_t(height - 1) + std::size_t(width) * bytes_per_pixel;
  if (size - offset < needed) return refuse("truncated pixel data");

  engine::Image image{int(width), int(height)};
  for (int64_t y = 0; y < height; ++y) {
    const int64_t file_row = top_down ? y : height - 1 - y;
    const uint8_t* src = data + offset + std::size_t(file_row) * stride;
    uint32_t* dst = &image.pixels[std::size_t(y) * std::size_t(width)];
    for (int64_t x = 0; x < width; ++x, src += bytes_per_pixel)
      dst[x] = engine::Rgb(src[2], src[1], src[0]);
  }
  return image;
}

std::string EncodeBmp(const engine::ImageView& image) {
  const std::size_t stride = (std::size_t(image.width) * 3 + 3) / 4 * 4;
  const std::size_t data_size = stride * std::size_t(image.height);
  std::string out(54 + data_size, '\0');
  auto put16 = [&](std::size_t at, uint32_t v) {
    out[at] = char(v & 0xFF);
    out[at + 1] = char(v >> 8 & 0xFF);
  };
  auto put32 = [&](std::size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, uint32_t(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(image.width));
  put32(22, uint32_t(image.height));
  put16(26, 1);
  put16(28, 24);
  put32(34, uint32_t(data_size));
  for (int y = 0; y < image.height; ++y) {
    std::size_t row = 54 + std::size_t(image.height - 1 - y) * stride;
    for (int x = 0; x < image.width; ++x) {
      uint32_t p = image.At(x, y);
      out[row + std::size_t(x) * 3] = char(p & 0xFF);
      out[row + std::size_t(x) * 3 + 1] = char(p >> 8 & 0xFF);
      out[row + std::size_t(x) * 3 + 2] = char(p >> 16 & 0xFF);
    }
  }
  return out;
}

}  // namespace orvane::vision
