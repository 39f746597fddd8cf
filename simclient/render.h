// The pictures and glyphs a scenario draws, and painting what a session shows into pixels.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/vision/dictionary.h"
#include "simclient/scenario.h"
#include "simclient/session.h"

namespace orvane::sim {

// A square of noise a client that animates shows: what makes its frames change between captures.
struct NoiseSquare {
  Rect rect;
  uint64_t seed = 0;
};
inline constexpr int kNoiseSide = 24;
// The squares at animation step `step`: one in each of `areas`, at a place and in colours the step
// chooses (plain colours, so no picture matches them).
std::vector<NoiseSquare> NoiseAt(const std::vector<Rect>& areas, uint64_t step);

class Artwork {
 public:
  // Reads every picture the scenario names from `folder` (names resolved as the engine resolves
  // them) and, when it has words, their glyphs from "zk.txt" there. Nothing on the first problem,
  // with "scenario:line: …" in `error`.
  static std::optional<Artwork> Load(const Scenario& scenario, const std::string& folder, std::string& error);

  // The pixels `shown` covers (inclusive); empty (x1 > x2) for nothing.
  Rect Bounds(const Shown& shown) const;
  // Paints the background, the squares of `noise` on it and then `shown` in order, for the
  // inclusive `area`, into `out` (pixel (area.x1, area.y1) at out[0], `stride` pixels per row).
  void Paint(const std::vector<Shown>& shown, const Rect& area, uint32_t* out, int stride,
             const std::vector<NoiseSquare>& noise = {}) const;

 private:
  std::map<std::string, engine::Image> pictures_;
  std::map<std::string, vision::Glyph> glyphs_;
};

// The union of the bounds of what differs between two screens' contents.
Rect Changed(const Artwork& art, const std::vector<Shown>& before, const std::vector<Shown>& after);

// A typed character as UTF-8, for both builds' windows.
std::string Utf8(uint32_t code_point);

}  // namespace orvane::sim
