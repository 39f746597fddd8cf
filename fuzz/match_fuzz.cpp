// Any bytes as a search: a region, a list of templates, a tolerance, a similarity and a direction.
// Every instruction set's search must give what the rule gives, computed here place by place.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "engine/vision/match.h"

namespace {

using namespace orvane;
using vision::Hit;
using vision::Template;

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
};

std::optional<Hit> Reference(const engine::ImageView& img, const std::vector<const Template*>& list,
                             vision::Tolerance tol, double sim, int direction) {
  for (size_t i = 0; i < list.size(); ++i) {
    const Template* t = list[i];
    if (!t || t->width() > img.width || t->height() > img.height) continue;
    const int allowed = vision::AllowedMismatches(t->pixels(), sim);
    const int pw = img.width - t->width() + 1, ph = img.height - t->height() + 1;
    for (int k = 0; k < pw * ph; ++k) {
      int x = k % pw, y = k / pw;
      if (direction == 3) x = pw - 1 - x, y = ph - 1 - y;
      int differing = 0;
      for (int ty = 0; ty < t->height(); ++ty)
        for (int tx = 0; tx < t->width(); ++tx)
          differing += !vision::PixelMatches(img.At(x + tx, y + ty), t->image().At(tx, ty), tol);
      if (differing <= allowed) return Hit{int(i), {x, y}};
    }
  }
  return std::nullopt;
}

// Pixels come from an eight-colour palette (from the input) moved by a small amount, so that
// matches, near misses and shared colours are common.
uint32_t Pixel(Reader& r, const uint32_t* palette) {
  const uint8_t b = r.Byte();
  const uint32_t base = palette[b & 7];
  const int move = (b >> 3) - 16;  // -16 .. 15 on every channel
  uint32_t out = 0;
  for (int s : {0, 8, 16}) {
    int v = int(base >> s & 0xFF) + move;
    out |= uint32_t(v < 0 ? 0 : v > 255 ? 255 : v) << s;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r{data, size};
  uint32_t palette[8];
  for (auto& c : palette) c = uint32_t(r.Byte()) << 16 | uint32_t(r.Byte()) << 8 | r.Byte();
  const vision::Tolerance tol = uint32_t(r.Byte()) << 16 | uint32_t(r.Byte()) << 8 | r.Byte();
  const double sim = r.Byte() / 200.0;  // 0 .. 1.275: also none and more than all
  const int direction = r.Byte() % 4;
  const int w = 1 + r.Byte() % 90, h = 1 + r.Byte() % 40;
  engine::Image screen(w, h);
  for (auto& p : screen.pixels) p = Pixel(r, palette) | uint32_t(r.Byte() & 1) << 24;
  std::vector<std::unique_ptr<Template>> owned;
  std::vector<const Template*> list;
  const int count = 1 + r.Byte() % 3;
  for (int i = 0; i < count; ++i) {
    const uint8_t kind = r.Byte();
    if (kind % 8 == 0) {
      list.push_back(nullptr);
      continue;
    }
    const int tw = 1 + r.Byte() % 24, th = 1 + r.Byte() % 16;
    engine::Image t(tw, th);
    const int sx = r.Byte() % w, sy = r.Byte() % h;
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x) {
        // Cut from the screen where it lies inside (then changed where the input says), else drawn.
        const bool cut = kind & 1 && sx + x < w && sy + y < h;
        const uint8_t change = cut ? r.Byte() : 0;
        t.At(x, y) = cut && change < 200 ? screen.At(sx + x, sy + y) & 0xFFFFFF : Pixel(r, palette);
      }
    owned.push_back(std::make_unique<Template>(std::move(t)));
    list.push_back(owned.back().get());
  }
  const auto expected = Reference(screen.View(), list, tol, sim, direction);
  for (vision::Isa isa : {vision::Isa::kPortable, vision::Isa::kAvx2, vision::Isa::kAvx512}) {
    if (!vision::IsaAvailable(isa)) continue;
    const auto got = vision::SearchTemplates(screen.View(), list, tol, sim, direction, isa);
    if (got.has_value() != expected.has_value()) std::abort();
    if (got && (got->index != expected->index || !(got->place == expected->place))) std::abort();
  }
  return 0;
}
