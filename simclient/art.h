// What the simulated client draws that is not read from a file: the busy background, the generated
// template pictures and dictionary glyphs, and the plain parts (panels, fields, typed characters).
//
// Plain parts and the background keep every channel within [kPlainLow, kPlainHigh]; generated
// pictures use only channels 0x00 and 0xff. So no template matches a plain part or the background,
// even at a colour delta of "505050".
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/vision/dictionary.h"

namespace orvane::sim {

inline constexpr uint8_t kPlainLow = 0x58, kPlainHigh = 0xa8;
inline constexpr int kTemplateWidth = 40, kTemplateHeight = 18;
inline constexpr int kGlyphCell = 12;  // a word's glyph is 12 pixels per character, 12 high

// 64-bit FNV-1a: the seed of everything generated from a name.
uint64_t NameHash(const std::string& text);

// The busy, non-uniform background at (x, y).
uint32_t BackgroundPixel(int x, int y);
// A pixel of noise in plain colours, different for every `seed`.
uint32_t NoisePixel(uint64_t seed, int x, int y);

// The picture generated for a template path ("folder/name.bmp"): 2x2 blocks in the eight corner
// colours of the RGB cube, different for every path.
engine::Image TemplatePicture(const std::string& path);

// The glyph generated for a dictionary word: 12x12 per character, about half of it ink.
vision::Glyph WordGlyph(const std::string& word);

// The 6x10 cell the client draws for one typed character (ink bits, row-major, 60 of them).
std::vector<bool> TypedCharacter(uint32_t code_point);

// Plain colours.
inline constexpr uint32_t kPanelColour = 0x606a78, kPanelEdge = 0x9aa4a8, kFieldColour = 0x5a5e62,
                          kFieldFocus = 0xa8a070, kTypedInk = 0xa0a8a8, kWordPlate = 0x5c5c64,
                          kStripColour = 0x646870;

struct ArtName {
  std::string path;  // template path, folders separated by "/"; for a word the word itself
  bool word = false;
};

// Writes a picture for every template name (folders created) and "zk.txt" with every word into
// `folder`. Returns the problems met (empty on success).
std::vector<std::string> WriteArt(const std::filesystem::path& folder, const std::vector<ArtName>& names);

}  // namespace orvane::sim
