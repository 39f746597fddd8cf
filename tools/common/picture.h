// Pictures the tools write for people: PNG files (which every browser shows) and marks drawn on them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/image.h"

namespace orvane::tools {

// A PNG file of `image` (8-bit RGB, stored without compression: small pictures, no dependency).
std::string EncodePng(const engine::ImageView& image);

// The outline of [x, x+w) x [y, y+h) in `colour`, two pixels wide, clipped to the image.
void DrawBox(engine::Image& image, int x, int y, int w, int h, uint32_t colour);

// `text` (digits, letters a-z in either case, '.', '-', ' ') in a 3x5 pixel font scaled by 2, its
// top left at (x, y), on a dark backing so it reads on any picture; clipped to the image.
void DrawLabel(engine::Image& image, int x, int y, const std::string& text, uint32_t colour);

}  // namespace orvane::tools
