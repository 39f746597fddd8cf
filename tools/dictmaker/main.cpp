// orvane-dictmaker: makes one dictionary entry from a BMP picture (or a part of it), the colour
// ranges of the text's ink and a label, and prints it or appends it to a dictionary file.
//
//   orvane-dictmaker [-o zk.txt] [-r X,Y,W,H] picture.bmp RRGGBB-DDDDDD[|RRGGBB-DDDDDD...] label
//
// The glyph is shown on standard error ('#' ink, '.' none) so the operator can check the ranges.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/command_line.h"
#include "engine/vision/bmp.h"
#include "engine/vision/dictionary.h"

int main(int argc, char** argv) {
  using namespace orvane;
  std::string out_path, rect, picture, colours, label;
  CommandLine cli("orvane-dictmaker",
                  "orvane-dictmaker [-o DICTIONARY] [-r X,Y,W,H] PICTURE.bmp COLOURS LABEL",
                  "Makes one dictionary entry from a BMP picture (or a part of it), the colour ranges of "
                  "the text's ink and a label, and prints it or appends it to a dictionary file. The glyph "
                  "is shown on standard error ('#' ink, '.' none) so the ranges can be checked.");
  cli->add_option("PICTURE.bmp", picture, "the picture (24- or 32-bit BMP)")->required()->check(PathName);
  cli->add_option("COLOURS", colours,
                  "ink colour ranges RRGGBB-DDDDDD (centre-tolerance), several joined by '|'")
      ->required();
  cli->add_option("LABEL", label, "the character or word the picture shows (UTF-8, no '|' or tab)")
      ->required();
  cli->add_option("-o", out_path, "append the entry to this file (started with the format line when new)")
      ->option_text("DICTIONARY")
      ->check(PathName);
  cli->add_option("-r", rect, "use only this rectangle of the picture")->option_text("X,Y,W,H");
  if (const auto code = cli.Parse(argc, argv)) return *code;

  std::ifstream in(picture, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    std::cerr << picture << ": cannot read\n";
    return 1;
  }
  std::string reason;
  auto image = vision::DecodeBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), reason);
  if (!image) {
    std::cerr << picture << ": " << reason << "\n";
    return 1;
  }
  int x = 0, y = 0, w = image->width, h = image->height;
  if (!rect.empty()) {
    char c1, c2, c3;
    std::istringstream r(rect);
    if (!(r >> x >> c1 >> y >> c2 >> w >> c3 >> h) || c1 != ',' || c2 != ',' || c3 != ',' || x < 0 ||
        y < 0 || w < 1 || h < 1 || x + w > image->width || y + h > image->height) {
      std::cerr << "rectangle " << rect << " is not X,Y,W,H inside the " << image->width << "x"
                << image->height << " picture\n";
      return 1;
    }
  }
  if (w > vision::kMaxGlyphSide || h > vision::kMaxGlyphSide) {
    std::cerr << "a glyph is at most " << vision::kMaxGlyphSide << " pixels each way\n";
    return 1;
  }
  if (label.empty() || label.find_first_of("|\t\r\n") != std::string::npos) {
    std::cerr << "the label must not be empty or hold '|', tabs or line ends\n";
    return 1;
  }
  auto ranges = vision::ParseColourRanges(colours);
  if (ranges.empty()) {
    std::cerr << "no colour range in \"" << colours << "\" (RRGGBB-DDDDDD)\n";
    return 1;
  }
  vision::Glyph glyph = vision::MakeGlyph(image->Crop(x, y, w, h), ranges, label);
  int ink = 0;
  for (int gy = 0; gy < glyph.height; ++gy) {
    for (int gx = 0; gx < glyph.width; ++gx) {
      std::cerr << (glyph.Ink(gx, gy) ? '#' : '.');
      ink += glyph.Ink(gx, gy);
    }
    std::cerr << "\n";
  }
  if (ink == 0) std::cerr << "warning: no pixel is within the colour ranges\n";

  const std::string line = vision::Dictionary::FormatEntry(glyph);
  if (out_path.empty()) {
    std::cout << line << "\n";
    return 0;
  }
  std::ifstream existing(out_path, std::ios::binary);
  const bool fresh = !existing || existing.peek() == std::ifstream::traits_type::eof();
  existing.close();
  std::ofstream out(out_path, std::ios::binary | std::ios::app);
  if (fresh) out << vision::kDictionaryHeader << "\n";
  out << line << "\n";
  if (!out) {
    std::cerr << out_path << ": cannot write\n";
    return 1;
  }
  std::cerr << "appended \"" << label << "\" (" << glyph.width << "x" << glyph.height << ") to "
            << out_path << "\n";
  return 0;
}
