#include "engine/vision/vision.h"

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/vision/cache.h"
#include "engine/vision/dictionary.h"
#include "engine/vision/match.h"
#include "engine/vision/names.h"

namespace orvane::vision {
namespace {

// Calls `each` with every "|"-separated part of `text`, empty ones included.
template <typename Each>
void ForEachInList(std::string_view text, Each each) {
  std::size_t i = 0;
  for (;;) {
    std::size_t j = text.find('|', i);
    if (j == std::string_view::npos) return each(text.substr(i));
    each(text.substr(i, j - i));
    i = j + 1;
  }
}

std::string Result(int index, int x, int y) {
  return std::to_string(index) + "|" + std::to_string(x) + "|" + std::to_string(y);
}

// One entry of a best-place list, after a "|" unless it is the first. The fraction is cut, not
// rounded, to 4 decimals: a similarity at or below the fraction shown then matches there.
void AppendBestPlace(std::string& out, const BestPlace& best, int pixels, int origin_x, int origin_y) {
  if (!out.empty()) out += '|';
  if (best.matched < 0) {
    out += "-1,-1,-1";
    return;
  }
  const long long ten_thousandths = 10000LL * best.matched / pixels;
  char fraction[32];
  std::snprintf(fraction, sizeof fraction, "%lld.%04lld", ten_thousandths / 10000,
                ten_thousandths % 10000);
  out += std::to_string(best.place.x + origin_x) + "," + std::to_string(best.place.y + origin_y) +
         "," + fraction;
}

std::shared_ptr<const Dictionary> DecodeDictionary(const std::string& path) {
  std::string text;
  if (!ReadFile(path, text, std::size_t(16) << 20)) {
    spdlog::error("dictionary {}: cannot read the file or it is larger than 16 MiB", path);
    return nullptr;
  }
  auto dict = Dictionary::Parse(text, path);
  if (dict) spdlog::info("dictionary {}: {} entries", path, dict->entries().size());
  return dict;
}

FileCache<Dictionary>& Dictionaries() {
  static FileCache<Dictionary> cache("dictionary", DecodeDictionary);
  return cache;
}

}  // namespace

void ClearDictionaryCache() { Dictionaries().Clear(); }

std::string FindPic(const engine::ImageView& image, int origin_x, int origin_y,
                    const std::string& folder, const std::string& names, const std::string& delta,
                    double similarity, int direction) {
  Tolerance tol = 0;
  if (!ParseHexColour(delta, tol)) {
    spdlog::error("FindPic: colour tolerance \"{}\" is not six hex digits; nothing searched", delta);
    return kNotFound;
  }
  // The turn is the search's own (a component object takes it before it captures); its lists are
  // kept for the next search, so a search allocates nothing once warm. No thread_local object with
  // a destructor: in a DLL on Windows those are torn down at process exit behind a lock that a
  // thread ended by the exit may hold.
  SearchTurn turn;
  TemplateLists& lists = TurnTemplateLists(turn);
  ForEachInList(names, [&](std::string_view name) {
    lists.held.push_back(GetTemplate(folder, name));
    lists.list.push_back(lists.held.back().get());
  });
  auto hit = SearchTemplates(image, lists.list, tol, similarity, direction);
  lists.held.clear();
  lists.list.clear();
  if (!hit) return kNotFound;
  return Result(hit->index, hit->place.x + origin_x, hit->place.y + origin_y);
}

std::string FindPicBest(const engine::ImageView& image, int origin_x, int origin_y,
                        const std::string& folder, const std::string& names,
                        const std::string& delta) {
  Tolerance tol = 0;
  if (!ParseHexColour(delta, tol)) return "";
  SearchTurn turn;  // one turn for all its searches, not one each: they are some ten a template
  std::string out;
  ForEachInList(names, [&](std::string_view name) {
    const auto t = GetTemplate(folder, name);
    BestPlace best;
    if (t && !image.Empty()) best = FindBestPlace(image, *t, tol);
    AppendBestPlace(out, best, t ? t->pixels() : 0, origin_x, origin_y);
  });
  return out;
}

std::shared_ptr<const Dictionary> LoadDictionary(const std::string& folder, const std::string& name) {
  return Dictionaries().Get(folder, name);
}

std::string FindStr(const engine::ImageView& image, int origin_x, int origin_y,
                    const Dictionary& dict, const std::string& words, const std::string& colours,
                    double similarity) {
  if (image.Empty()) return kNotFound;
  auto ranges = ParseColourRanges(colours);
  if (ranges.empty()) return kNotFound;
  SearchTurn turn;
  InkMap& ink = TurnInkMap(turn);
  ink.Build(image, ranges);
  int index = 0;
  std::optional<Place> best;
  ForEachInList(words, [&](std::string_view word) {
    if (best) return;
    if (!word.empty())
      for (const Glyph& form : dict.Forms(word)) {
        auto place = SearchGlyph(ink, form, similarity);
        if (place && (!best || place->y < best->y || (place->y == best->y && place->x < best->x)))
          best = place;
      }
    if (!best) ++index;
  });
  if (best) return Result(index, best->x + origin_x, best->y + origin_y);
  return kNotFound;
}

std::string FindStrBest(const engine::ImageView& image, int origin_x, int origin_y,
                        const Dictionary& dict, const std::string& words, const std::string& colours) {
  auto ranges = ParseColourRanges(colours);
  if (ranges.empty()) return "";
  // A diagnostic, slow: it takes no turn (match.h), which would hold back the searches.
  InkMap ink(image, ranges);
  std::string out;
  ForEachInList(words, [&](std::string_view word) {
    BestPlace best;
    int pixels = 0;
    if (!word.empty())
      for (const Glyph& form : dict.Forms(word)) {
        const BestPlace place = FindBestGlyphPlace(ink, form);
        const int n = form.width * form.height;
        // The larger fraction wins; of equal ones, the first form's.
        if (place.matched >= 0 &&
            (best.matched < 0 || int64_t(place.matched) * pixels > int64_t(best.matched) * n)) {
          best = place;
          pixels = n;
        }
      }
    AppendBestPlace(out, best, pixels, origin_x, origin_y);
  });
  return out;
}

}  // namespace orvane::vision
