// Pictures of the window as PNG files, where no toolkit writes them (the Win32 window): 8-bit RGB,
// compressed with deflate's fixed codes. Small and plain; any PNG reader takes it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvane {

// The PNG of a `width` x `height` picture, rows from the top, pixels 0x00RRGGBB (the top byte is
// ignored). Empty for a picture without pixels.
std::string EncodePng(int width, int height, const uint32_t* pixels);

// Writes it to `file` (beside it, then over it); false with the reason in `error`.
bool WritePng(const std::filesystem::path& file, int width, int height, const uint32_t* pixels,
              std::string* error);

}  // namespace orvane
