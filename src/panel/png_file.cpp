#include "panel/png_file.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "platform/files.h"

namespace orvane {

namespace {

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t Adler32(const std::vector<uint8_t>& data) {
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// Bits as deflate packs them: the first bit in the lowest place of each byte.
class BitWriter {
 public:
  explicit BitWriter(std::string& out) : out_(out) {}
  void Bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
  }
  // A Huffman code goes out from its highest bit.
  void Code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  void Flush() {
    if (used_ > 0) out_ += char(byte_);
    byte_ = 0;
    used_ = 0;
  }

 private:
  void Bit(uint32_t bit) {
    byte_ |= uint8_t(bit << used_);
    if (++used_ == 8) Flush();
  }
  std::string& out_;
  uint8_t byte_ = 0;
  int used_ = 0;
};

// The fixed literal/length code of deflate (RFC 1951, 3.2.6).
void Literal(BitWriter& bits, int symbol) {
  if (symbol < 144) {
    bits.Code(0x30 + symbol, 8);
  } else if (symbol < 256) {
    bits.Code(0x190 + symbol - 144, 9);
  } else if (symbol < 280) {
    bits.Code(symbol - 256, 7);
  } else {
    bits.Code(0xC0 + symbol - 280, 8);
  }
}

constexpr int kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceBase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void Match(BitWriter& bits, int length, int distance) {
  int l = 28;
  while (kLengthBase[l] > length) --l;
  Literal(bits, 257 + l);
  bits.Bits(uint32_t(length - kLengthBase[l]), kLengthExtra[l]);
  int d = 29;
  while (kDistanceBase[d] > distance) --d;
  bits.Code(uint32_t(d), 5);
  bits.Bits(uint32_t(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

// One fixed-code block with matches found through a hash of the next three bytes (one candidate
// each): plain, and a window picture of flat colours shrinks well enough.
std::string Deflate(const std::vector<uint8_t>& data) {
  constexpr int kWindow = 32768, kMaxLength = 258, kHashBits = 15;
  std::string out;
  BitWriter bits(out);
  bits.Bits(1, 1);  // the last block
  bits.Bits(1, 2);  // fixed codes
  std::vector<int> head(size_t(1) << kHashBits, -1);
  const int n = int(data.size());
  auto hash = [&](int i) {
    return ((uint32_t(data[size_t(i)]) << 10) ^ (uint32_t(data[size_t(i) + 1]) << 5) ^ data[size_t(i) + 2]) &
           ((1u << kHashBits) - 1);
  };
  int i = 0;
  while (i < n) {
    int length = 0, distance = 0;
    if (i + 3 <= n) {
      const uint32_t h = hash(i);
      const int candidate = head[h];
      head[h] = i;
      if (candidate >= 0 && i - candidate <= kWindow) {
        const int limit = std::min(kMaxLength, n - i);
        while (length < limit && data[size_t(candidate + length)] == data[size_t(i + length)]) ++length;
        distance = i - candidate;
      }
    }
    if (length >= 3) {
      Match(bits, length, distance);
      for (int k = 1; k < length && i + k + 3 <= n; ++k) head[hash(i + k)] = i + k;
      i += length;
    } else {
      Literal(bits, data[size_t(i)]);
      ++i;
    }
  }
  Literal(bits, 256);
  bits.Flush();
  return out;
}

void Put32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xFF);
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, uint32_t(data.size()));
  const size_t start = out.size();
  out.append(type, 4);
  out += data;
  Put32(out, Crc32(reinterpret_cast<const uint8_t*>(out.data() + start), out.size() - start));
}

}  // namespace

std::string EncodePng(int width, int height, const uint32_t* pixels) {
  if (width <= 0 || height <= 0 || pixels == nullptr) return {};
  // Each row behind the filter that leaves the smallest bytes (None, Sub or Up), as encoders
  // commonly pick them.
  const size_t stride = size_t(width) * 3;
  std::vector<uint8_t> raw(stride), previous(stride, 0), filtered;
  filtered.reserve((stride + 1) * size_t(height));
  std::vector<uint8_t> candidates[3];
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
      raw[size_t(x) * 3] = uint8_t(p >> 16);
      raw[size_t(x) * 3 + 1] = uint8_t(p >> 8);
      raw[size_t(x) * 3 + 2] = uint8_t(p);
    }
    int best = 0;
    long best_cost = -1;
    for (int f = 0; f < 3; ++f) {
      std::vector<uint8_t>& c = candidates[f];
      c.assign(stride, 0);
      long cost = 0;
      for (size_t k = 0; k < stride; ++k) {
        const uint8_t left = k >= 3 ? raw[k - 3] : 0;
        c[k] = f == 0 ? raw[k] : f == 1 ? uint8_t(raw[k] - left) : uint8_t(raw[k] - previous[k]);
        cost += std::abs(int(int8_t(c[k])));
      }
      if (best_cost < 0 || cost < best_cost) {
        best = f;
        best_cost = cost;
      }
    }
    filtered.push_back(uint8_t(best));
    filtered.insert(filtered.end(), candidates[best].begin(), candidates[best].end());
    previous.swap(raw);
    raw.assign(stride, 0);
  }

  std::string png("\x89PNG\r\n\x1A\n", 8);
  std::string header;
  Put32(header, uint32_t(width));
  Put32(header, uint32_t(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, filtered, no interlace
  Chunk(png, "IHDR", header);
  std::string zlib("\x78\x01", 2);
  zlib += Deflate(filtered);
  Put32(zlib, Adler32(filtered));
  Chunk(png, "IDAT", zlib);
  Chunk(png, "IEND", "");
  return png;
}

bool WritePng(const std::filesystem::path& file, int width, int height, const uint32_t* pixels, std::string* error) {
  const std::string png = EncodePng(width, height, pixels);
  if (png.empty()) {
    if (error) *error = "the picture has no pixels";
    return false;
  }
  return platform::ReplaceFileAtomically(file, png, error);
}

}  // namespace orvane
