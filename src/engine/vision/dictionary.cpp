#include "engine/vision/dictionary.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include <spdlog/spdlog.h>

namespace orvane::vision {

Glyph::Glyph(std::string l, int w, int h)
    : label(std::move(l)), width(w), height(h),
      bits(std::size_t(h) * std::size_t((w + 63) / 64), 0) {}

std::vector<ColourRange> ParseColourRanges(std::string_view text) {
  std::vector<ColourRange> ranges;
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t j = text.find('|', i);
    if (j == std::string_view::npos) j = text.size();
    std::string_view part = text.substr(i, j - i);
    ColourRange r;
    if (part.size() == 13 && part[6] == '-' && ParseHexColour(part.substr(0, 6), r.colour) &&
        ParseHexColour(part.substr(7, 6), r.tolerance))
      ranges.push_back(r);
    else
      spdlog::warn("colour range \"{}\" is not RRGGBB-DDDDDD; skipped", part);
    i = j + 1;
  }
  return ranges;
}

Glyph MakeGlyph(const engine::ImageView& image, const std::vector<ColourRange>& ranges,
                std::string label) {
  Glyph g(std::move(label), image.width, image.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      for (const auto& r : ranges)
        if (r.Contains(image.At(x, y))) {
          g.SetInk(x, y);
          break;
        }
  return g;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseSide(std::string_view s, int& out) {
  if (s.empty() || s.size() > 3) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out >= 1 && out <= kMaxGlyphSide;
}

// Parses "label<TAB>WxH<TAB>rows"; on failure sets `why`.
std::optional<Glyph> ParseEntry(std::string_view line, std::string& why) {
  std::size_t t1 = line.find('\t');
  std::size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
  if (t2 == std::string_view::npos || line.find('\t', t2 + 1) != std::string_view::npos) {
    why = "expected three fields separated by tabs";
    return std::nullopt;
  }
  std::string_view label = line.substr(0, t1), size = line.substr(t1 + 1, t2 - t1 - 1),
                   rows = line.substr(t2 + 1);
  if (label.empty() || label.size() > 256 || label.find('|') != std::string_view::npos) {
    why = "the label must be 1 to 256 bytes without '|'";
    return std::nullopt;
  }
  std::size_t x = size.find('x');
  int w = 0, h = 0;
  if (x == std::string_view::npos || !ParseSide(size.substr(0, x), w) ||
      !ParseSide(size.substr(x + 1), h)) {
    why = "the size must be WIDTHxHEIGHT, each 1 to 256";
    return std::nullopt;
  }
  const std::size_t digits = std::size_t(w + 3) / 4;
  if (rows.size() != std::size_t(h) * (digits + 1) - 1) {
    why = "expected " + std::to_string(h) + " rows of " + std::to_string(digits) +
          " hex digits separated by '.'";
    return std::nullopt;
  }
  Glyph g(std::string(label), w, h);
  for (int y = 0; y < h; ++y) {
    std::string_view row = rows.substr(std::size_t(y) * (digits + 1), digits);
    if (y + 1 < h && rows[std::size_t(y) * (digits + 1) + digits] != '.') {
      why = "rows must be separated by '.'";
      return std::nullopt;
    }
    for (std::size_t d = 0; d < digits; ++d) {
      int v = HexDigit(row[d]);
      if (v < 0) {
        why = "rows must be hex digits";
        return std::nullopt;
      }
      for (int b = 0; b < 4; ++b) {
        int px = int(d) * 4 + b;
        if ((v >> (3 - b) & 1) && px < w) g.SetInk(px, y);
      }
    }
  }
  return g;
}

}  // namespace

std::shared_ptr<const Dictionary> Dictionary::Parse(std::string_view text, const std::string& source) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  auto dict = std::make_shared<Dictionary>();
  bool header = false;
  int line_no = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = text.find('\n', i);
    if (j == std::string_view::npos) j = text.size();
    std::string_view line = text.substr(i, j - i);
    i = j + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (!header) {
      if (line != kDictionaryHeader) {
        spdlog::error("dictionary {} refused: line {} is not \"{}\"", source, line_no,
                      kDictionaryHeader);
        return nullptr;
      }
      header = true;
      continue;
    }
    std::string why;
    auto glyph = ParseEntry(line, why);
    if (!glyph) {
      spdlog::warn("dictionary {} line {} skipped: {}", source, line_no, why);
      continue;
    }
    dict->by_label_[glyph->label].push_back(dict->entries_.size());
    dict->entries_.push_back(std::move(*glyph));
  }
  if (!header) {
    spdlog::error("dictionary {} refused: no \"{}\" line", source, kDictionaryHeader);
    return nullptr;
  }
  return dict;
}

std::string Dictionary::FormatEntry(const Glyph& g) {
  static const char* hex = "0123456789abcdef";
  std::string out = g.label + "\t" + std::to_string(g.width) + "x" + std::to_string(g.height) + "\t";
  for (int y = 0; y < g.height; ++y) {
    if (y) out.push_back('.');
    for (int x = 0; x < g.width; x += 4) {
      int v = 0;
      for (int b = 0; b < 4; ++b)
        if (x + b < g.width && g.Ink(x + b, y)) v |= 8 >> b;
      out.push_back(hex[v]);
    }
  }
  return out;
}

std::vector<const Glyph*> Dictionary::WithLabel(std::string_view label) const {
  std::vector<const Glyph*> out;
  auto it = by_label_.find(std::string(label));
  if (it != by_label_.end())
    for (std::size_t i : it->second) out.push_back(&entries_[i]);
  return out;
}

namespace {

// Splits UTF-8 text into characters (a malformed byte is a character of its own).
std::vector<std::string_view> Characters(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + n > s.size()) n = 1;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) n = 1;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

std::vector<Glyph> Dictionary::Forms(std::string_view word) const {
  std::vector<Glyph> forms;
  for (const Glyph* g : WithLabel(word)) forms.push_back(*g);
  auto chars = Characters(word);
  if (chars.size() < 2) return forms;
  std::vector<const Glyph*> parts;
  int width = 0, height = 0;
  for (auto c : chars) {
    auto found = WithLabel(c);
    if (found.empty()) return forms;
    parts.push_back(found.front());
    width += found.front()->width;
    height = std::max(height, found.front()->height);
  }
  Glyph composed(std::string(word), width, height);
  int x0 = 0;
  for (const Glyph* p : parts) {
    for (int y = 0; y < p->height; ++y)
      for (int x = 0; x < p->width; ++x)
        if (p->Ink(x, y)) composed.SetInk(x0 + x, y);
    x0 += p->width;
  }
  forms.push_back(std::move(composed));
  return forms;
}

void InkMap::Build(const engine::ImageView& image, const std::vector<ColourRange>& ranges) {
  width_ = image.width;
  height_ = image.height;
  words_ = image.width / 64 + 2;
  bits_.resize(std::size_t(height_) * std::size_t(words_));
  counts_.resize(std::size_t(height_ + 1) * std::size_t(width_ + 1));
  std::fill_n(counts_.begin(), width_ + 1, 0u);  // the top row; each row below sets its first entry
  // Each range as the lowest value and the width of its window, per channel.
  struct Window {
    uint32_t low[3], span[3];
  };
  std::vector<Window> windows;
  for (const auto& r : ranges) {
    Window w;
    for (int c = 0; c < 3; ++c) {
      int v = int(r.colour >> (8 * c) & 0xFF), d = int(r.tolerance >> (8 * c) & 0xFF);
      int lo = std::max(0, v - d), hi = std::min(255, v + d);
      w.low[c] = uint32_t(lo);
      w.span[c] = uint32_t(hi - lo);
    }
    windows.push_back(w);
  }
  for (int y = 0; y < height_; ++y) {
    const uint32_t* src = image.Row(y);
    uint64_t* dst = &bits_[std::size_t(y) * std::size_t(words_)];
    uint32_t* above = &counts_[std::size_t(y) * std::size_t(width_ + 1)];
    uint32_t* count = above + (width_ + 1);
    std::fill_n(dst, words_, uint64_t(0));
    count[0] = 0;
    uint32_t run = 0;
    for (int x = 0; x < width_; ++x) {
      const uint32_t p = src[x];
      bool ink = false;
      for (const Window& w : windows)
        if ((p & 0xFF) - w.low[0] <= w.span[0] && (p >> 8 & 0xFF) - w.low[1] <= w.span[1] &&
            (p >> 16 & 0xFF) - w.low[2] <= w.span[2]) {
          ink = true;
          break;
        }
      if (ink) dst[x / 64] |= uint64_t(1) << (x % 64);
      run += ink;
      count[x + 1] = above[x + 1] + run;
    }
  }
}

namespace {

int InkPixels(const Glyph& g) {
  int n = 0;
  for (uint64_t b : g.bits) n += __builtin_popcountll(b);
  return n;
}

// Pixels of `g` that differ from `ink` at (px, py), counted a row at a time until past `limit`.
[[gnu::always_inline]] inline int Mismatches(const InkMap& ink, const Glyph& g, int px, int py,
                                             int limit) {
  const int words = g.words_per_row();
  const int tail = g.width % 64;
  const uint64_t last_mask = tail ? (uint64_t(1) << tail) - 1 : ~uint64_t(0);
  int mismatches = 0;
  for (int y = 0; y < g.height && mismatches <= limit; ++y)
    for (int k = 0; k < words; ++k) {
      uint64_t diff = ink.Bits(px + 64 * k, py + y) ^ g.bits[std::size_t(y * words + k)];
      if (k == words - 1) diff &= last_mask;
      mismatches += __builtin_popcountll(diff);
    }
  return mismatches;
}

// Inlined into each caller below, so the bit count compiles to the instruction where there is one.
[[gnu::always_inline]] inline std::optional<Place> SearchGlyphBody(const InkMap& ink, const Glyph& g,
                                                                   int m) {
  const int glyph_ink = InkPixels(g);
  for (int py = 0; py + g.height <= ink.height(); ++py)
    for (int px = 0; px + g.width <= ink.width(); ++px) {
      // Each pixel of ink only one of them has is a difference.
      if (std::abs(ink.Count(px, py, g.width, g.height) - glyph_ink) > m) continue;
      if (Mismatches(ink, g, px, py, m) <= m) return Place{px, py};
    }
  return std::nullopt;
}

std::optional<Place> SearchGlyphPortable(const InkMap& ink, const Glyph& g, int m) {
  return SearchGlyphBody(ink, g, m);
}

#if defined(__x86_64__)
__attribute__((target("popcnt"))) std::optional<Place> SearchGlyphPopcnt(const InkMap& ink,
                                                                          const Glyph& g, int m) {
  return SearchGlyphBody(ink, g, m);
}
#endif

}  // namespace

std::optional<Place> SearchGlyph(const InkMap& ink, const Glyph& g, double similarity) {
  if (g.width <= 0 || g.height <= 0 || g.width > ink.width() || g.height > ink.height())
    return std::nullopt;
  const int m = AllowedMismatches(g.width * g.height, similarity);
#if defined(__x86_64__)
  static const bool popcnt = __builtin_cpu_supports("popcnt");
  if (popcnt) return SearchGlyphPopcnt(ink, g, m);
#endif
  return SearchGlyphPortable(ink, g, m);
}

BestPlace FindBestGlyphPlace(const InkMap& ink, const Glyph& g) {
  BestPlace best;
  const int n = g.width * g.height;
  if (n <= 0 || g.width > ink.width() || g.height > ink.height()) return best;
  const int glyph_ink = InkPixels(g);
  for (int py = 0; py + g.height <= ink.height(); ++py)
    for (int px = 0; px + g.width <= ink.width(); ++px) {
      // A place is dropped once its mismatches leave it no better than the best so far; the
      // difference of the ink counts is a lower bound on them.
      const int limit = best.matched < 0 ? n : n - best.matched - 1;
      if (std::abs(ink.Count(px, py, g.width, g.height) - glyph_ink) > limit) continue;
      const int mismatches = Mismatches(ink, g, px, py, limit);
      if (mismatches <= limit) {
        best = {{px, py}, n - mismatches};
        if (mismatches == 0) return best;
      }
    }
  return best;
}

}  // namespace orvane::vision
