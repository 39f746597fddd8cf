/*
 * Draws pictures, glyphs and noise from names, seeds and coordinates alone, so equal input gives
 * equal pixels and no state outlives a call. Pictures, words and typed characters take their bits
 * in sequence from a seeded Random; background and noise pixels hash their coordinates with Mix,
 * so they can be computed in any order. WriteArt saves the pictures and glyphs to disk, and
 * calling TemplatePicture or WordGlyph again with the same name reproduces them.
 */
#include "simclient/art.h"

#include <fstream>
#include <system_error>

#include "engine/vision/bmp.h"

namespace fs = std::filesystem;

namespace orvane::sim {
namespace {

struct Random {
  uint64_t state;
  uint64_t Next() {
    // splitmix64: good spread from consecutive seeds
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
};

// Each step is reversible (xor-shifts and odd multipliers), so different inputs never collide; 0
// stays 0.
uint32_t Mix(uint32_t a) {
  a ^= a >> 16;
  a *= 0x7feb352du;
  a ^= a >> 15;
  a *= 0x846ca68bu;
  a ^= a >> 16;
  return a;
}

// Wraps instead of clamping: 100 % 81 is 19, giving 0x6b. The unsigned conversion keeps a negative
// v in range too.
uint8_t Plain(int v) { return uint8_t(kPlainLow + (unsigned(v) % unsigned(kPlainHigh - kPlainLow + 1))); }

}  // namespace

uint64_t NameHash(const std::string& text) {
  uint64_t h = 0xcbf29ce484222325ull;
  // Unsigned, so that bytes above 0x7f are not sign-extended into the upper bits of the hash.
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

uint32_t BackgroundPixel(int x, int y) {
  // Broad diagonal bands, a coarse tile pattern and fine noise: busy everywhere, never flat.
  const uint32_t cell = Mix(uint32_t(x / 16) * 7919u + uint32_t(y / 16) * 104729u);
  const uint32_t fine = Mix(uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u);
  const int r = (x + y) / 5 + int(cell & 0x1f) + int(fine & 0x0f);
  // The 4096 keeps the dividend from going negative until y exceeds 2x + 4096.
  const int g = (x * 2 - y + 4096) / 7 + int((cell >> 8) & 0x1f) + int((fine >> 8) & 0x0f);
  const int b = (y * 3) / 8 + int((cell >> 16) & 0x1f) + int((fine >> 16) & 0x0f);
  return engine::Rgb(Plain(r), Plain(g), Plain(b));
}

uint32_t NoisePixel(uint64_t seed, int x, int y) {
  const uint32_t v = Mix(uint32_t(seed) * 2654435761u ^ uint32_t(seed >> 32) ^ Mix(uint32_t(x) * 73856093u ^ uint32_t(y)));
  return engine::Rgb(Plain(int(v & 0xff)), Plain(int(v >> 8 & 0xff)), Plain(int(v >> 16 & 0xff)));
}

engine::Image TemplatePicture(const std::string& path) {
  engine::Image image(kTemplateWidth, kTemplateHeight);
  Random random{NameHash(path)};
  for (int by = 0; by < kTemplateHeight; by += 2) {
    for (int bx = 0; bx < kTemplateWidth; bx += 2) {
      // One draw per block, row by row, 180 in all; another order or count changes every picture.
      const uint64_t v = random.Next();
      const uint32_t colour = engine::Rgb(v & 1 ? 0xff : 0, v & 2 ? 0xff : 0, v & 4 ? 0xff : 0);
      for (int y = by; y < by + 2 && y < kTemplateHeight; ++y)
        for (int x = bx; x < bx + 2 && x < kTemplateWidth; ++x) image.At(x, y) = colour;
    }
  }
  return image;
}

vision::Glyph WordGlyph(const std::string& word) {
  int characters = 0;
  // Counts UTF-8 characters by skipping continuation bytes: two three-byte characters give a width
  // of 24. An empty word still gets one cell.
  for (unsigned char c : word) characters += (c & 0xc0) != 0x80;
  vision::Glyph glyph(word, kGlyphCell * std::max(characters, 1), kGlyphCell);
  Random random{NameHash("word:" + word)};
  for (int y = 0; y < glyph.height; ++y)
    for (int x = 0; x < glyph.width; ++x)
      if (random.Next() % 100 < 50) glyph.SetInk(x, y);
  return glyph;
}

std::vector<bool> TypedCharacter(uint32_t code_point) {
  std::vector<bool> cell(60, false);
  Random random{0x5eed0000ull + code_point};
  // Leaves a blank one-pixel border, so ink of neighbouring cells never touches.
  for (int y = 1; y < 9; ++y)
    for (int x = 1; x < 5; ++x) cell[size_t(y * 6 + x)] = random.Next() % 100 < 55;
  return cell;
}

std::vector<std::string> WriteArt(const fs::path& folder, const std::vector<ArtName>& names) {
  std::vector<std::string> problems;
  std::string dictionary = std::string(vision::kDictionaryHeader) + "\n";
  for (const ArtName& name : names) {
    if (name.word) {
      dictionary += vision::Dictionary::FormatEntry(WordGlyph(name.path)) + "\n";
      continue;
    }
    const fs::path file = folder / fs::u8path(name.path);
    std::error_code ec;
    // A failure here is not checked, as opening the file then fails and is reported below.
    fs::create_directories(file.parent_path(), ec);
    const engine::Image picture = TemplatePicture(name.path);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << vision::EncodeBmp(picture.View());
    if (!out) problems.push_back(file.string() + ": cannot write");
  }
  std::ofstream out(folder / "zk.txt", std::ios::binary | std::ios::trunc);
  out << dictionary;
  if (!out) problems.push_back((folder / "zk.txt").string() + ": cannot write");
  return problems;
}

}  // namespace orvane::sim
