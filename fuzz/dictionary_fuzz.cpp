// Any text as a dictionary file: refused, or entries that write back as they were read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <spdlog/spdlog.h>

#include "engine/vision/dictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  spdlog::set_level(spdlog::level::off);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto dict = orvane::vision::Dictionary::Parse(text, "fuzz");
  if (!dict) return 0;
  std::string again = std::string(orvane::vision::kDictionaryHeader) + "\n";
  for (const auto& g : dict->entries()) {
    if (g.width < 1 || g.height < 1 || g.width > orvane::vision::kMaxGlyphSide ||
        g.height > orvane::vision::kMaxGlyphSide)
      std::abort();
    again += orvane::vision::Dictionary::FormatEntry(g) + "\n";
  }
  auto reread = orvane::vision::Dictionary::Parse(again, "fuzz");
  if (!reread || reread->entries().size() != dict->entries().size()) std::abort();
  for (size_t i = 0; i < dict->entries().size(); ++i)
    if (reread->entries()[i].bits != dict->entries()[i].bits ||
        reread->entries()[i].label != dict->entries()[i].label)
      std::abort();
  // Words of the dictionary's own labels compose without trouble.
  if (!dict->entries().empty()) (void)dict->Forms(dict->entries().front().label + dict->entries().back().label);
  return 0;
}
