// BMP pictures: 24- and 32-bit uncompressed, bottom-up or top-down. Everything else is refused with
// a reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/image.h"

namespace orvane::vision {

// Largest picture accepted, per side and in total.
inline constexpr int kMaxBmpSide = 16384;
inline constexpr int64_t kMaxBmpPixels = int64_t(1) << 26;

// Decodes a whole BMP file. On refusal returns nothing and sets `reason`.
std::optional<engine::Image> DecodeBmp(const uint8_t* data, std::size_t size, std::string& reason);

// A 24-bit bottom-up BMP file of `image` (used by tools and tests).
std::string EncodeBmp(const engine::ImageView& image);

}  // namespace orvane::vision
