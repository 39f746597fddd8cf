// The text dictionary: labelled glyph bitmaps (format in docs/dictionary-format.md) and the search
// for words made of them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/image.h"
#include "engine/vision/match.h"

namespace orvane::vision {

// One bitmap: ink pixels are 1. Row y holds words_per_row() 64-bit words, pixel x in bit x % 64 of
// word x / 64.
struct Glyph {
  std::string label;
  int width = 0;
  int height = 0;
  std::vector<uint64_t> bits;

  Glyph() = default;
  Glyph(std::string label, int width, int height);
  int words_per_row() const { return (width + 63) / 64; }
  bool Ink(int x, int y) const { return bits[std::size_t(y * words_per_row() + x / 64)] >> (x % 64) & 1; }
  void SetInk(int x, int y) { bits[std::size_t(y * words_per_row() + x / 64)] |= uint64_t(1) << (x % 64); }
};

inline constexpr const char* kDictionaryHeader = "orvane-dictionary 1";
inline constexpr int kMaxGlyphSide = 256;

// A colour and its per-channel tolerance, both 0x00RRGGBB.
struct ColourRange {
  uint32_t colour = 0;
  uint32_t tolerance = 0;
  bool Contains(uint32_t p) const { return PixelMatches(p, colour, tolerance); }
};

// Parses "RRGGBB-DDDDDD|RRGGBB-DDDDDD...". Malformed ranges are logged and skipped.
std::vector<ColourRange> ParseColourRanges(std::string_view text);

// The glyph of `image` whose ink is the pixels within any of `ranges`.
Glyph MakeGlyph(const engine::ImageView& image, const std::vector<ColourRange>& ranges,
                std::string label);

class Dictionary {
 public:
  // Reads a dictionary file's text; null when it is not one (logged). Malformed entries are logged
  // with their line number and skipped.
  static std::shared_ptr<const Dictionary> Parse(std::string_view text, const std::string& source);
  // One entry as a line of the file (without the line end).
  static std::string FormatEntry(const Glyph& glyph);

  const std::vector<Glyph>& entries() const { return entries_; }
  // Entries with this label, in file order.
  std::vector<const Glyph*> WithLabel(std::string_view label) const;
  // The bitmaps `word` may appear as: its own entries, then its characters' first entries laid
  // side by side (left to right, tops aligned, no gap) when it has several characters.
  std::vector<Glyph> Forms(std::string_view word) const;

 private:
  std::vector<Glyph> entries_;
  std::unordered_map<std::string, std::vector<std::size_t>> by_label_;
};

// Ink of a region, one bit per pixel, rows padded so any 64 bits can be read at any place.
class InkMap {
 public:
  InkMap() = default;
  InkMap(const engine::ImageView& image, const std::vector<ColourRange>& ranges) { Build(image, ranges); }
  // Makes this the ink map of `image`, in the memory of the last one where it is large enough.
  void Build(const engine::ImageView& image, const std::vector<ColourRange>& ranges);
  int width() const { return width_; }
  int height() const { return height_; }
  bool Ink(int x, int y) const { return row(y)[x / 64] >> (x % 64) & 1; }
  // Ink pixels in [x, x + w) x [y, y + h).
  int Count(int x, int y, int w, int h) const {
    auto at = [&](int cx, int cy) { return counts_[std::size_t(cy) * std::size_t(width_ + 1) + std::size_t(cx)]; };
    return int(at(x + w, y + h) - at(x, y + h) - at(x + w, y) + at(x, y));
  }
  // Bits [x, x + 64) of row y (beyond the row end they are 0).
  uint64_t Bits(int x, int y) const {
    const uint64_t* r = row(y);
    const int i = x / 64, s = x % 64;
    return s ? (r[i] >> s | r[i + 1] << (64 - s)) : r[i];
  }

 private:
  const uint64_t* row(int y) const { return &bits_[std::size_t(y) * std::size_t(words_)]; }
  int width_ = 0, height_ = 0, words_ = 0;
  std::vector<uint64_t> bits_;
  std::vector<uint32_t> counts_;  // ink above and left of each corner
};

// The ink map of a search turn's memory (match.h), for text searches that hold a turn.
InkMap& TurnInkMap(SearchTurn& turn);

// First place in scan order (rows from the top, each from the left) where `glyph` matches `ink`
// with at most AllowedMismatches(width * height, similarity) differing pixels.
std::optional<Place> SearchGlyph(const InkMap& ink, const Glyph& glyph, double similarity);

// The place where the fewest of `glyph`'s width * height pixels differ from `ink` (the first such
// place in scan order) and how many agree there: the count SearchGlyph's similarity is of, so the
// glyph is found at `similarity` exactly when matched >= similarity * width * height. For the
// operator's diagnostics, not the search: it visits every place. matched is -1 when the glyph does
// not fit in the ink map.
BestPlace FindBestGlyphPlace(const InkMap& ink, const Glyph& glyph);

}  // namespace orvane::vision
