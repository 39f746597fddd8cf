// Template search in one captured region: the exact definition and the fast search that keeps to it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/image.h"

namespace orvane::vision {

// Per-channel tolerance, as 0x00RRGGBB.
using Tolerance = uint32_t;

// Parses six hex digits "RRGGBB" (either case). False for anything else.
bool ParseHexColour(std::string_view text, uint32_t& out);

// How many of `pixels` may differ at a place that matches with `similarity`: the place needs at
// least similarity * pixels matching pixels. Similarities are compared with a margin of 1e-9 so that
// 0.9 of 100 pixels is 90 pixels, not 91. At most 0 gives `pixels`; at least 1 gives 0.
int AllowedMismatches(int pixels, double similarity);

inline bool PixelMatches(uint32_t a, uint32_t b, Tolerance tol) {
  auto channel = [](uint32_t x, uint32_t y, int shift, uint32_t t) {
    int d = int((x >> shift) & 0xFF) - int((y >> shift) & 0xFF);
    return uint32_t(d < 0 ? -d : d) <= ((t >> shift) & 0xFF);
  };
  return channel(a, b, 16, tol) && channel(a, b, 8, tol) && channel(a, b, 0, tol);
}

// A decoded template picture with what the search derives from it once.
class Template {
 public:
  explicit Template(engine::Image image);
  const engine::Image& image() const { return image_; }
  int width() const { return image_.width; }
  int height() const { return image_.height; }
  int pixels() const { return image_.width * image_.height; }

  // Rows cut into runs of kTileWidth pixels from the left; the rest of a row is in no tile. Cut c
  // starts c pixels in (its runs lie where the first cut's would for a place c pixels to the left).
  static constexpr int kTileWidth = 4;
  static constexpr int kCuts = kTileWidth;
  int tiles_per_row(int cut = 0) const { return (image_.width - cut) / kTileWidth; }
  int tiles(int cut = 0) const { return tiles_per_row(cut) * image_.height; }
  uint32_t tile_key(int i, int cut = 0) const { return tile_keys_[cut][i]; }

  struct ColourCount {
    uint32_t colour;
    int count;
  };
  // The template's distinct colours, most frequent first (ties by colour), at most kMaxColours of
  // them: what the colour-count bound of the search knows of the template.
  static constexpr int kMaxColours = 1024;
  const std::vector<ColourCount>& colours() const { return colours_; }

 private:
  engine::Image image_;
  std::vector<uint32_t> tile_keys_[kCuts];  // of each cut
  std::vector<ColourCount> colours_;
};

// Key of kTileWidth pixels in a row (their channels only); equal runs give equal keys.
uint32_t TileKey(const uint32_t* p);

struct Place {
  int x = 0;
  int y = 0;
  bool operator==(const Place&) const = default;
};

struct Hit {
  int index = -1;  // position in the list
  Place place;
};

// Instruction sets of the search kernels; kBest is the best one this processor runs.
enum class Isa { kPortable, kAvx2, kAvx512, kBest };
bool IsaAvailable(Isa isa);
const char* IsaName(Isa isa);

// The right to search. At most as many searches run at once as the machine has cores, each with
// one set of working memory that is kept for the next search, so however many threads search,
// nothing is allocated or page-faulted once the memory has grown to the largest region searched. A
// search takes a turn itself (waiting while all are taken: it would only have waited for a core);
// a caller that captures the region first takes the turn before it, so that captures in flight are
// as few. Turns nest: an inner turn on the same thread is the outer one.
class SearchTurn {
 public:
  SearchTurn();
  ~SearchTurn();
  SearchTurn(const SearchTurn&) = delete;
  SearchTurn& operator=(const SearchTurn&) = delete;

  struct Memory;  // what a search works in
  Memory& memory() { return *memory_; }

 private:
  Memory* memory_;
  bool outer_;
};

// The lists a caller builds for a search of a template list, kept (empty) with the turn's memory
// for the next search: holding the shared pointers keeps the templates alive while a changed file
// is replaced.
struct TemplateLists {
  std::vector<std::shared_ptr<const Template>> held;
  std::vector<const Template*> list;
};
TemplateLists& TurnTemplateLists(SearchTurn& turn);

// Searches `templates` in list order (null entries never match) in `region`; see FindPic in
// vision.h for the rule. Direction 3 scans from the bottom right, anything else from the top left.
std::optional<Hit> SearchTemplates(const engine::ImageView& region,
                                   const std::vector<const Template*>& templates, Tolerance tol,
                                   double similarity, int direction, Isa isa = Isa::kBest);

// The place where the most of `t`'s pixels match `region` within `tol`, and how many match there
// (first such place from the top left). For the operator's diagnostics: some ten searches of `t`
// alone, each asking for a place with at most so many differing pixels. matched is -1 when the
// template does not fit in the region.
struct BestPlace {
  Place place;
  int matched = -1;
};
BestPlace FindBestPlace(const engine::ImageView& region, const Template& t, Tolerance tol);

}  // namespace orvane::vision
