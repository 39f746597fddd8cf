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

#include "engine/vision/bmp.h"
#include "engine/vision/dictionary.h"

namespace {

int Usage() {
  std::cerr << "usage: orvane-dictmaker [-o DICTIONARY] [-r X,Y,W,H] PICTURE.bmp COLOURS LABEL\n"
               "  COLOURS  ink colour ranges RRGGBB-DDDDDD (centre-tolerance), several joined by '|'\n"
               "  LABEL    the character or word the picture shows (UTF-8, no '|' or tab)\n"
               "  -o FILE  append the entry to FILE (started with the format line when new)\n"
               "  -r ...   use only that rectangle of the picture\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvane;
  std::string out_path, rect;
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    std::string opt = argv[i];
    if (opt == "-o") out_path = argv[i + 1];
    else if (opt == "-r") rect = argv[i + 1];
    else return Usage();
  }
  if (argc - i != 3) return Usage();
  const std::string picture = argv[i], colours = argv[i + 1], label = argv[i + 2];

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
