// Any bytes as a template file: refused with a reason, or a picture of the size the header says
// that can be searched for.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/vision/bmp.h"
#include "engine/vision/match.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string reason;
  auto image = orvane::vision::DecodeBmp(data, size, reason);
  if (!image) {
    if (reason.empty()) std::abort();
    return 0;
  }
  if (image->width <= 0 || image->height <= 0 ||
      image->pixels.size() != size_t(image->width) * size_t(image->height))
    std::abort();
  if (image->pixels.size() <= 4096) {
    // Searching a picture in itself finds it at its corner.
    orvane::vision::Template t(*image);
    auto hit = orvane::vision::SearchTemplates(image->View(), {&t}, 0, 1.0, 0);
    if (!hit || hit->place.x != 0 || hit->place.y != 0) std::abort();
  }
  return 0;
}
