/*
 * Draws the pictures the benches search for and the screens they search in, then writes pictures
 * to disk and joins their names into a list string. Every pixel comes from a local generator
 * started from a constant, a caller's seed or a frame number, so runs repeat. Draws are consumed
 * in sequence, so adding, removing or moving one changes everything drawn after it. List builders
 * keep an entry for an empty name, because a hit is reported by its position in the list.
 */
#include "scene.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/vision/bmp.h"

namespace orvane::bench {
namespace {

// SplitMix64: the same numbers on every platform and library.
struct Random {
  uint64_t state;
  uint32_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return uint32_t((z ^ (z >> 31)) >> 16);
  }
  // Gives 0 to n - 1; n must be at least 1, since 0 would divide by zero.
  int Below(int n) { return int(Next() % uint32_t(n)); }
};

uint8_t Clamp(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// Shifts the three channels by the same amount, each clamped alone so that none carries into its
// neighbour.
uint32_t Shade(uint32_t base, int delta) {
  return engine::Rgb(Clamp(int(base >> 16 & 0xFF) + delta), Clamp(int(base >> 8 & 0xFF) + delta),
                     Clamp(int(base & 0xFF) + delta));
}

uint32_t Colour(Random& r) { return r.Next() & 0xFFFFFF; }

engine::Image Button(Random& r, int w, int h) {
  engine::Image img(w, h);
  // Strong contrast, as buttons have: each channel of the face is dark or bright, and the cross and
  // border are its complement in all or some channels.
  uint32_t face = 0;
  // Each channel lands in 215..255 or 0..40, so its complement always falls in the opposite band:
  // 215 becomes 40.
  for (int shift : {0, 8, 16}) face |= uint32_t(r.Below(2) ? 215 + r.Below(41) : r.Below(41)) << shift;
  const uint32_t border = face ^ 0xFF00FF, cross = face ^ 0xFFFFFF;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      // The ramp runs from -5 at the top to 4 at the bottom, with -2..2 of noise. Border pixels
      // consume a draw too.
      int gradient = (y * 10) / h - 5 + r.Below(5) - 2;
      img.At(x, y) = edge ? border : Shade(face, gradient);
    }
  // A cross of two diagonal strokes, two pixels wide.
  const int n = std::min(w, h) - 4;
  const int x0 = (w - n) / 2, y0 = (h - n) / 2;
  for (int i = 0; i < n; ++i)
    for (int t = 0; t < 2; ++t) {
      // The clamp keeps the second pixel inside the n x n square, so each stroke narrows to one
      // pixel in its last row.
      int a = std::min(n - 1, i + t);
      img.At(x0 + a, y0 + i) = cross;
      img.At(x0 + n - 1 - a, y0 + i) = cross;
    }
  return img;
}

}  // namespace

engine::Image BusyScreen() {
  Random r{20261214};
  engine::Image s(1280, 800);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      s.At(x, y) = engine::Rgb(Clamp(40 + x / 10 + r.Below(17) - 8), Clamp(60 + y / 8 + r.Below(17) - 8),
                               Clamp(90 + (x + y) / 20 + r.Below(17) - 8));
  for (int k = 0; k < 700; ++k) {  // panels, sprites and terrain patches
    const int w = 4 + r.Below(140), h = 4 + r.Below(100);
    // Starting at least five pixels before the right and bottom edges leaves 4x4 or more of every
    // panel visible; the loops cut off the rest.
    const int x0 = r.Below(s.width - 4), y0 = r.Below(s.height - 4);
    const uint32_t base = Colour(r);
    const int noise = 1 + r.Below(24);
    for (int y = y0; y < std::min(s.height, y0 + h); ++y)
      for (int x = x0; x < std::min(s.width, x0 + w); ++x)
        s.At(x, y) = Shade(base, (x - x0) / 3 - (y - y0) / 4 + r.Below(noise) - noise / 2);
  }
  for (int k = 0; k < 4000; ++k) {  // text strokes and sparks
    const uint32_t c = Colour(r) | 0x808080;
    int x = r.Below(s.width), y = r.Below(s.height);
    // When dx and dy are both 0 the stroke stays on one pixel and makes a spark.
    const int len = 2 + r.Below(10), dx = r.Below(3) - 1, dy = r.Below(3) - 1;
    for (int i = 0; i < len && x >= 0 && y >= 0 && x < s.width && y < s.height; ++i, x += dx, y += dy)
      s.At(x, y) = c;
  }
  return s;
}

std::vector<NamedPicture> CloseList() {
  const char* names[] = {
      "取消.bmp",   "取消1.bmp",  "取消2.bmp",  "取消4.bmp",  "取消3.bmp",    "关闭.bmp",
      "关闭1.bmp",  "红叉号.bmp", "叉号.bmp",   "",           "红叉号1.bmp",  "叉号1.bmp",
      "点关闭.bmp", "叉号2.bmp",  "叉号3.bmp",  "叉号4.bmp",  "叉号5.bmp",    "叉号6.bmp",
      "叉号7.bmp",  "叉号8.bmp",  "叉号9.bmp",  "叉号10.bmp", "叉号11.bmp",   "叉号12.bmp",
      "叉号13.bmp", "叉号14.bmp", "叉号15.bmp", "叉号16.bmp", "叉号17.bmp",   "叉号18.bmp",
      "黑叉号1.bmp", "黑叉号.bmp", "叉号21.bmp", "叉号22.bmp", "叉号23.bmp",   "叉号段位地图.bmp"};
  Random r{36};
  std::vector<NamedPicture> out;
  // Counts drawn pictures only, so it ends at 34 for the last name while that name's list position
  // is 35.
  int k = 0;
  for (const char* name : names) {
    if (!*name) {
      out.push_back({"", {}});
      continue;
    }
    // Sizes spread over 10x10 .. 40x30, the first and last at the extremes.
    const int w = k == 0 ? 10 : k == 34 ? 40 : 10 + (k * 7) % 31;
    // k = 1 gives 17x15. Without its special case k = 34 would give 31x12, not the largest
    // picture.
    const int h = k == 0 ? 10 : k == 34 ? 30 : 10 + (k * 5) % 21;
    out.push_back({name, Button(r, w, h)});
    ++k;
  }
  return out;
}

std::vector<NamedPicture> CartList() {
  Random r{9};
  std::vector<NamedPicture> out{{"", {}}};
  for (int i = 1; i <= 8; ++i)
    out.push_back({"国家车\\" + std::to_string(i) + ".bmp", Button(r, 24 + 2 * i, 18 + i)});
  return out;
}

std::vector<NamedPicture> ButtonList(const std::string& names, uint64_t seed) {
  Random r{seed};
  std::vector<NamedPicture> out;
  // Ends only after the piece behind the last bar, so "a||b" gives three entries, "a|" two and an
  // empty string one.
  for (std::size_t start = 0;;) {
    const std::size_t bar = names.find('|', start);
    const std::string name = names.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (name.empty()) {
      out.push_back({"", {}});
    } else {
      const int w = 10 + r.Below(31), h = 10 + r.Below(21);
      out.push_back({name, Button(r, w, h)});
    }
    if (bar == std::string::npos) return out;
    start = bar + 1;
  }
}

void DrawMovingNoise(uint32_t* pixels, int w, int h, std::ptrdiff_t stride, uint64_t frame, int size) {
  Random r{frame * 0x9E3779B97F4A7C15ull + 1};
  const int sw = std::min(size, w), sh = std::min(size, h);
  // The + 1 keeps the range valid when the square fills the area: w = 32 leaves only x0 = 0, while
  // w = 1280 allows 0..1248.
  const int x0 = r.Below(w - sw + 1), y0 = r.Below(h - sh + 1);
  for (int y = 0; y < sh; ++y) {
    // The stride counts pixels, not bytes.
    uint32_t* row = pixels + (y0 + y) * stride + x0;
    for (int x = 0; x < sw; ++x) row[x] = Colour(r);
  }
}

std::vector<NamedPicture> QuestLine() {
  Random r{64};
  engine::Image img(64, 14);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) img.At(x, y) = Shade(0x1A1410, r.Below(9) - 4);
  for (int k = 0; k < 40; ++k) {  // strokes of glyphs, two rows of text tall
    int x = 2 + r.Below(60), y = 2 + r.Below(10);
    const int len = 2 + r.Below(5), across = r.Below(2);
    // Strokes stop at these bounds, leaving a two-pixel margin of plain background on every side.
    for (int i = 0; i < len && x < 62 && y < 12; ++i, across ? ++x : ++y) img.At(x, y) = 0xF0D060;
  }
  return {{"任务线.bmp", img}};
}

// Nothing is clipped here: the whole picture must fit in the screen at (x, y).
void Plant(engine::Image& screen, const engine::Image& picture, int x, int y) {
  for (int j = 0; j < picture.height; ++j)
    for (int i = 0; i < picture.width; ++i) screen.At(x + i, y + j) = picture.At(i, j);
}

void WritePictures(const std::string& folder, const std::vector<NamedPicture>& pictures) {
  namespace fs = std::filesystem;
  for (const auto& p : pictures) {
    if (p.name.empty()) continue;
    std::string rel = p.name;
    // The lists separate folders with a backslash, which is an ordinary file name character on
    // Linux.
    std::replace(rel.begin(), rel.end(), '\\', '/');
    fs::path path = fs::path(folder) / rel;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << vision::EncodeBmp(p.image.View());
  }
}

std::string JoinNames(const std::vector<NamedPicture>& pictures) {
  std::string out;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // Tests the index, not whether out is empty: after an empty first name the bar is still
    // needed, or later positions would shift by one.
    if (i) out += "|";
    for (char c : pictures[i].name) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  }
  return out;
}

}  // namespace orvane::bench
