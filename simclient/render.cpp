#include "simclient/render.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/vision/bmp.h"
#include "engine/vision/names.h"
#include "simclient/art.h"

namespace orvane::sim {
namespace {

constexpr int kCharWidth = 7, kCharHeight = 10;

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Rect Intersect(const Rect& a, const Rect& b) {
  return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

bool Empty(const Rect& r) { return r.x1 > r.x2 || r.y1 > r.y2; }

Rect Union(const Rect& a, const Rect& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

bool Same(const Shown& a, const Shown& b) {
  return a.kind == b.kind && a.name == b.name && a.x == b.x && a.y == b.y && a.rect.x1 == b.rect.x1 &&
         a.rect.y1 == b.rect.y1 && a.rect.x2 == b.rect.x2 && a.rect.y2 == b.rect.y2 && a.colour == b.colour &&
         a.text == b.text && a.focused == b.focused && a.shift == b.shift;
}

// Every channel exactly `shift` away from the picture's (up, or down where up would overflow), so a
// search finds the sprite with a delta of at least `shift` and misses it with a smaller one.
uint32_t Shifted(uint32_t pixel, int shift) {
  if (shift == 0) return pixel;
  uint32_t out = pixel & 0xff000000u;
  for (int at = 0; at < 24; at += 8) {
    const int c = int((pixel >> at) & 0xff);
    out |= uint32_t(c + shift <= 255 ? c + shift : c - shift) << at;
  }
  return out;
}

std::vector<uint32_t> CodePoints(const std::string& text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = text[i];
    const size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    uint32_t cp = length == 1 ? lead : lead & (0x3f >> (length - 1));
    for (size_t k = 1; k < length && i + k < text.size(); ++k) cp = cp << 6 | (text[i + k] & 0x3f);
    out.push_back(cp);
    i += length;
  }
  return out;
}

}  // namespace

std::optional<Artwork> Artwork::Load(const Scenario& scenario, const std::string& folder,
                                     std::string& error) {
  Artwork art;
  std::shared_ptr<const vision::Dictionary> dictionary;
  auto where = [&](const Element& e) { return scenario.source + ":" + std::to_string(e.line) + ": "; };
  auto picture = [&](const Element& e, const std::string& path) {
    if (art.pictures_.count(path)) return true;
    const std::string file = vision::ResolveName(folder, path);
    const auto bytes = file.empty() ? std::nullopt : ReadFile(file);
    if (!bytes) {
      error = where(e) + "picture \"" + path + "\" not found in " + folder;
      return false;
    }
    std::string reason;
    auto image = vision::DecodeBmp(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), reason);
    if (!image) {
      error = where(e) + "picture \"" + path + "\" is not readable: " + reason;
      return false;
    }
    art.pictures_.emplace(path, std::move(*image));
    return true;
  };
  for (const Screen& screen : scenario.screens) {
    for (const Element& e : screen.elements) {
      if (e.kind == Element::kSprite && !picture(e, e.name)) return std::nullopt;
      if (e.kind == Element::kList) {
        for (const std::string& item : e.items) {
          if (!picture(e, ListItemPath(e.chosen, item)) || !picture(e, ListItemPath(e.other, item))) {
            return std::nullopt;
          }
        }
      }
      if (e.kind == Element::kWord && !art.glyphs_.count(e.name)) {
        if (!dictionary) {
          const std::string file = vision::ResolveName(folder, "zk.txt");
          const auto text = file.empty() ? std::nullopt : ReadFile(file);
          if (text) dictionary = vision::Dictionary::Parse(*text, file);
          if (!dictionary) {
            error = where(e) + "no readable dictionary \"zk.txt\" in " + folder;
            return std::nullopt;
          }
        }
        const auto entries = dictionary->WithLabel(e.name);
        if (entries.empty()) {
          error = where(e) + "word \"" + e.name + "\" is not in the dictionary";
          return std::nullopt;
        }
        art.glyphs_.emplace(e.name, *entries.front());
      }
    }
  }
  return art;
}

Rect Artwork::Bounds(const Shown& s) const {
  switch (s.kind) {
    case Shown::kSprite: {
      const auto found = pictures_.find(s.name);
      if (found == pictures_.end()) return {};
      return {s.x, s.y, s.x + found->second.width - 1, s.y + found->second.height - 1};
    }
    case Shown::kWord: {
      const auto found = glyphs_.find(s.name);
      if (found == glyphs_.end()) return {};
      // The plate reaches 2 pixels around the glyph.
      return {s.x - 2, s.y - 2, s.x + found->second.width + 1, s.y + found->second.height + 1};
    }
    case Shown::kField:
    case Shown::kPanel: return s.rect;
  }
  return {};
}

std::vector<NoiseSquare> NoiseAt(const std::vector<Rect>& areas, uint64_t step) {
  std::vector<NoiseSquare> out;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    const Rect& a = areas[i];
    const uint64_t seed = NameHash(std::to_string(step) + "/" + std::to_string(i));
    const int w = std::min(kNoiseSide, a.x2 - a.x1 + 1), h = std::min(kNoiseSide, a.y2 - a.y1 + 1);
    const int x = a.x1 + int(seed % uint64_t(a.x2 - a.x1 + 2 - w));
    const int y = a.y1 + int((seed >> 24) % uint64_t(a.y2 - a.y1 + 2 - h));
    out.push_back({{x, y, x + w - 1, y + h - 1}, seed});
  }
  return out;
}

void Artwork::Paint(const std::vector<Shown>& shown, const Rect& area, uint32_t* out, int stride,
                    const std::vector<NoiseSquare>& noise) const {
  const int w = area.x2 - area.x1 + 1;
  for (int y = area.y1; y <= area.y2; ++y) {
    uint32_t* row = out + size_t(y - area.y1) * size_t(stride);
    for (int x = 0; x < w; ++x) row[x] = BackgroundPixel(area.x1 + x, y);
  }
  for (const NoiseSquare& n : noise) {
    const Rect clip = Intersect(n.rect, area);
    for (int y = clip.y1; y <= clip.y2; ++y)
      for (int x = clip.x1; x <= clip.x2; ++x)
        out[size_t(y - area.y1) * size_t(stride) + size_t(x - area.x1)] = NoisePixel(n.seed, x, y);
  }
  auto put = [&](int x, int y, uint32_t colour) {
    if (area.Contains(x, y)) out[size_t(y - area.y1) * size_t(stride) + size_t(x - area.x1)] = colour;
  };
  auto fill = [&](const Rect& r, uint32_t colour) {
    const Rect clip = Intersect(r, area);
    for (int y = clip.y1; y <= clip.y2; ++y)
      for (int x = clip.x1; x <= clip.x2; ++x) put(x, y, colour);
  };
  auto frame = [&](const Rect& r, uint32_t colour) {
    fill({r.x1, r.y1, r.x2, r.y1}, colour);
    fill({r.x1, r.y2, r.x2, r.y2}, colour);
    fill({r.x1, r.y1, r.x1, r.y2}, colour);
    fill({r.x2, r.y1, r.x2, r.y2}, colour);
  };
  for (const Shown& s : shown) {
    const Rect bounds = Bounds(s);
    if (Empty(Intersect(bounds, area))) continue;
    switch (s.kind) {
      case Shown::kSprite: {
        const engine::Image& image = pictures_.at(s.name);
        const Rect clip = Intersect(bounds, area);
        for (int y = clip.y1; y <= clip.y2; ++y)
          for (int x = clip.x1; x <= clip.x2; ++x) put(x, y, Shifted(image.At(x - s.x, y - s.y), s.shift));
        break;
      }
      case Shown::kWord: {
        const vision::Glyph& glyph = glyphs_.at(s.name);
        fill(bounds, kWordPlate);
        for (int y = 0; y < glyph.height; ++y)
          for (int x = 0; x < glyph.width; ++x)
            if (glyph.Ink(x, y)) put(s.x + x, s.y + y, s.colour);
        break;
      }
      case Shown::kPanel:
        fill(s.rect, kPanelColour);
        frame(s.rect, kPanelEdge);
        break;
      case Shown::kField: {
        fill(s.rect, kFieldColour);
        frame(s.rect, s.focused ? kFieldFocus : kPanelEdge);
        int x = s.rect.x1 + 4;
        const int top = s.rect.y1 + std::max(1, (s.rect.y2 - s.rect.y1 + 1 - kCharHeight) / 2);
        for (uint32_t cp : CodePoints(s.text)) {
          if (x + kCharWidth > s.rect.x2) break;
          const std::vector<bool> cell = TypedCharacter(cp);
          for (int cy = 0; cy < 10; ++cy)
            for (int cx = 0; cx < 6; ++cx)
              if (cell[size_t(cy * 6 + cx)]) put(x + cx, top + cy, kTypedInk);
          x += kCharWidth;
        }
        break;
      }
    }
  }
}

Rect Changed(const Artwork& art, const std::vector<Shown>& before, const std::vector<Shown>& after) {
  Rect changed;
  auto missing_from = [&](const std::vector<Shown>& from, const std::vector<Shown>& in) {
    for (const Shown& s : from) {
      if (std::none_of(in.begin(), in.end(), [&](const Shown& o) { return Same(s, o); })) {
        changed = Union(changed, art.Bounds(s));
      }
    }
  };
  missing_from(before, after);
  missing_from(after, before);
  return changed;
}

std::string Utf8(uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xc0 | cp >> 6);
    out += char(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += char(0xe0 | cp >> 12);
    out += char(0x80 | (cp >> 6 & 0x3f));
    out += char(0x80 | (cp & 0x3f));
  } else {
    out += char(0xf0 | cp >> 18);
    out += char(0x80 | (cp >> 12 & 0x3f));
    out += char(0x80 | (cp >> 6 & 0x3f));
    out += char(0x80 | (cp & 0x3f));
  }
  return out;
}

}  // namespace orvane::sim
