#include "findpic/findpic.h"

#include <chrono>
#include <cstdio>

#include "common/picture.h"
#include "engine/vision/dictionary.h"
#include "engine/vision/names.h"
#include "engine/vision/vision.h"

namespace orvane::tools {
namespace {

std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> names;
  std::string::size_type start = 0;
  for (;;) {
    const auto bar = list.find('|', start);
    names.push_back(list.substr(start, bar - start));
    if (bar == std::string::npos) return names;
    start = bar + 1;
  }
}

std::string Fraction(double f) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", f);
  return text;
}

}  // namespace

FindPicOutcome TryFindPic(ComponentObject& component, const FindPicRequest& r) {
  FindPicOutcome outcome;
  outcome.names = SplitNames(r.list);
  const auto start = std::chrono::steady_clock::now();
  outcome.result = r.words() ? component.FindStrE(r.x1, r.y1, r.x2, r.y2, r.list, r.colours, r.similarity)
                             : component.FindPicE(r.x1, r.y1, r.x2, r.y2, r.list, r.delta, r.similarity, r.direction);
  outcome.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!ParseFindResult(outcome.result).found) {
    outcome.best = ParseBestPlaces(r.words() ? component.FindStrBest(r.x1, r.y1, r.x2, r.y2, r.list, r.colours)
                                             : component.FindPicBest(r.x1, r.y1, r.x2, r.y2, r.list, r.delta));
  }
  return outcome;
}

std::string FormatOutcome(const FindPicRequest& r, const FindPicOutcome& o) {
  std::string out = "result " + o.result + "\n";
  char time[64];
  std::snprintf(time, sizeof time, "time %.2f ms\n", o.milliseconds);
  out += time;
  const FindResult hit = ParseFindResult(o.result);
  if (hit.found) {
    const int index = IntegerValue(hit.index);
    if (index >= 0 && index < int(o.names.size())) out += "found " + o.names[index] + "\n";
    return out;
  }
  if (o.best.empty()) {
    out += r.words() ? "the component cannot tell the best places (it lacks FindStrBest)\n"
                     : "the component cannot tell the best places (it lacks FindPicBest)\n";
    return out;
  }
  out += "best places (" + (r.words() ? "colours " + r.colours : "delta " + r.delta) + ", needed " +
         Fraction(r.similarity) + "):\n";
  for (std::size_t i = 0; i < o.names.size(); ++i) {
    const BestPlace b = i < o.best.size() ? o.best[i] : BestPlace{};
    out += "  " + std::to_string(i) + " " + o.names[i] + ": ";
    if (b.fraction < 0) {
      out += r.words() ? "not in the dictionary, or larger than the region\n"
                       : "no picture, or larger than the region\n";
    } else {
      out += std::to_string(b.x) + "," + std::to_string(b.y) + " matched " + Fraction(b.fraction) + "\n";
    }
  }
  return out;
}

void MarkOutcome(engine::Image& region, const FindPicRequest& r, const FindPicOutcome& o,
                 const std::string& folder) {
  const auto dictionary = r.words() ? vision::LoadDictionary(folder, "zk.txt") : nullptr;
  auto size = [&](const std::string& name, int& w, int& h) {
    w = h = 8;  // a name with no picture or word still gets a box
    if (!r.words()) {
      if (const auto t = vision::GetTemplate(folder, name)) w = t->width(), h = t->height();
    } else if (dictionary) {
      if (const auto forms = dictionary->Forms(name); !forms.empty()) w = forms[0].width, h = forms[0].height;
    }
  };
  auto mark = [&](int index, int x, int y, uint32_t colour, const std::string& label) {
    if (index < 0 || index >= int(o.names.size())) return;
    int w = 0, h = 0;
    size(o.names[index], w, h);
    DrawBox(region, x - r.x1, y - r.y1, w, h, colour);
    DrawLabel(region, x - r.x1, y - r.y1 + h + 3, label, colour);
  };
  const FindResult hit = ParseFindResult(o.result);
  if (hit.found) {
    mark(IntegerValue(hit.index), hit.x, hit.y, 0x00FF00, hit.index);
    return;
  }
  for (std::size_t i = 0; i < o.best.size(); ++i) {
    if (o.best[i].fraction < 0) continue;
    mark(int(i), o.best[i].x, o.best[i].y, 0xFF3030, std::to_string(i) + " " + Fraction(o.best[i].fraction));
  }
}

bool PictureBackend::Size(int& width, int& height) {
  width = image_.width;
  height = image_.height;
  return width > 0 && height > 0;
}

bool PictureBackend::Capture(int x, int y, int w, int h, engine::Image& out) {
  if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > image_.width || y + h > image_.height) return false;
  out = engine::Image(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.At(i, j) = image_.At(x + i, y + j);
  return true;
}

}  // namespace orvane::tools
