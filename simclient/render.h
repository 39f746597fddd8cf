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

class Artwork {
 public:
  // Reads every picture the scenario names from `folder` (names resolved as the engine resolves
  // them) and, when it has words, their glyphs from "zk.txt" there. Nothing on the first problem,
  // with "scenario:line: …" in `error`.
  static std::optional<Artwork> Load(const Scenario& scenario, const std::string& folder, std::string& error);

  // The pixels `shown` covers (inclusive); empty (x1 > x2) for nothing.
  Rect Bounds(const Shown& shown) const;
  // Paints the background and then `shown` in order, for the inclusive `area`, into `out` (pixel
  // (area.x1, area.y1) at out[0], `stride` pixels per row).
  void Paint(const std::vector<Shown>& shown, const Rect& area, uint32_t* out, int stride) const;

 private:
  std::map<std::string, engine::Image> pictures_;
  std::map<std::string, vision::Glyph> glyphs_;
};

// The union of the bounds of what differs between two screens' contents.
Rect Changed(const Artwork& art, const std::vector<Shown>& before, const std::vector<Shown>& after);

// A typed character as UTF-8, for both builds' windows.
std::string Utf8(uint32_t code_point);

}  // namespace orvane::sim
