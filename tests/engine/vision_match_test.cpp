// The fast search against the straightforward definition, on many generated cases.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "engine/vision/match.h"

namespace orvane::vision {
namespace {

// The definition, written as plainly as possible.
std::optional<Hit> Reference(const engine::ImageView& img, const std::vector<const Template*>& list,
                             Tolerance tol, double sim, int direction) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Template* t = list[i];
    if (!t || t->width() > img.width || t->height() > img.height) continue;
    const int pw = img.width - t->width() + 1, ph = img.height - t->height() + 1;
    for (int k = 0; k < pw * ph; ++k) {
      int x = k % pw, y = k / pw;
      if (direction == 3) x = pw - 1 - x, y = ph - 1 - y;
      int matching = 0, differing = 0;
      const int allowed = AllowedMismatches(t->pixels(), sim);
      for (int ty = 0; ty < t->height() && differing <= allowed; ++ty)
        for (int tx = 0; tx < t->width(); ++tx) {
          uint32_t a = img.At(x + tx, y + ty), b = t->image().At(tx, ty);
          bool ok = true;
          for (int shift : {0, 8, 16})
            ok = ok && std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) <=
                           int(tol >> shift & 0xFF);
          matching += ok;
          differing += !ok;
        }
      if (matching >= t->pixels() - AllowedMismatches(t->pixels(), sim)) return Hit{int(i), {x, y}};
    }
  }
  return std::nullopt;
}

std::string Show(const std::optional<Hit>& h) {
  if (!h) return "miss";
  return std::to_string(h->index) + "|" + std::to_string(h->place.x) + "|" + std::to_string(h->place.y);
}

std::vector<Isa> Isas() {
  std::vector<Isa> out;
  for (Isa isa : {Isa::kPortable, Isa::kAvx2, Isa::kAvx512})
    if (IsaAvailable(isa)) out.push_back(isa);
  return out;
}

TEST(MatchRulesTest, ParsesHexColours) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  };
  const Case cases[] = {{"000000", true, 0},         {"505050", true, 0x505050},
                        {"aBcDeF", true, 0xABCDEF},  {"ffc800", true, 0xFFC800},
                        {"", false, 0},              {"12345", false, 0},
                        {"1234567", false, 0},       {"12345g", false, 0},
                        {" 12345", false, 0},        {"-12345", false, 0}};
  for (const Case& c : cases) {
    uint32_t v = 0xDEAD;
    EXPECT_EQ(ParseHexColour(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(MatchRulesTest, AllowedMismatchesFollowsTheSimilarity) {
  struct Case {
    int pixels;
    double sim;
    int allowed;
  };
  const Case cases[] = {
      {100, 0.9, 10}, {1200, 0.9, 120}, {100, 0.8, 20}, {100, 0.3, 70},  {10, 0.9, 1},
      {7, 0.9, 0},    {19, 0.9, 1},     {20, 0.9, 2},   {400, 0.95, 20}, {100, 1.0, 0},
      {100, 1.5, 0},  {100, 0.0, 100},  {100, -1, 100}, {100, NAN, 100}, {1, 0.9, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AllowedMismatches(c.pixels, c.sim), c.allowed) << c.pixels << " at " << c.sim;
}

// Screens of several kinds: noise finds bugs in counting, few colours make many near matches,
// flat areas make runs common so the run index must give way.
engine::Image MakeScreen(std::mt19937& rng, int w, int h, int kind) {
  engine::Image img(w, h);
  const uint32_t palette[4] = {uint32_t(rng() & 0xFFFFFF), uint32_t(rng() & 0xFFFFFF),
                               uint32_t(rng() & 0xFFFFFF), 0};
  for (auto& p : img.pixels) {
    switch (kind) {
      case 0: p = rng() & 0xFFFFFF; break;
      case 1: p = palette[rng() % 3]; break;
      case 2: p = rng() % 8 ? palette[0] : palette[1]; break;
      default: {  // colours near each other, so tolerances decide
        uint32_t base = palette[0];
        p = 0;
        for (int s : {0, 8, 16}) {
          int v = int(base >> s & 0xFF) + int(rng() % 41) - 20;
          p |= uint32_t(std::clamp(v, 0, 255)) << s;
        }
      }
    }
    p |= (rng() & 1) << 24;  // the unused byte must not matter
  }
  return img;
}

uint32_t Perturb(uint32_t p, Tolerance tol, std::mt19937& rng) {
  // A colour that differs from p by more than the tolerance in one channel, when that is possible.
  for (int tries = 0; tries < 3; ++tries) {
    int shift = 8 * int(rng() % 3);
    int v = int(p >> shift & 0xFF), d = int(tol >> shift & 0xFF);
    int nv = v + d + 1 <= 255 ? v + d + 1 : v - d - 1;
    if (nv >= 0) return (p & ~(0xFFu << shift)) | uint32_t(nv) << shift;
  }
  return p;
}

struct Generated {
  engine::Image screen;
  std::vector<std::unique_ptr<Template>> owned;
  std::vector<const Template*> list;
};

// Changes about as many pixels of `t`, planted in `screen` at (px, py), as `sim` lets differ: one
// fewer, as many, or one more.
void SpoilPlanted(engine::Image& screen, const engine::Image& t, int px, int py, Tolerance tol, double sim,
                  std::mt19937& rng) {
  const int m = AllowedMismatches(t.width * t.height, sim);
  const int spoil = std::max(0, m + int(rng() % 3) - 1);
  for (int k = 0; k < spoil; ++k) {
    const int x = int(rng() % uint32_t(t.width)), y = int(rng() % uint32_t(t.height));
    screen.At(px + x, py + y) = Perturb(t.At(x, y), tol, rng);
  }
}

void Add(Generated& g, engine::Image t) {
  g.owned.push_back(std::make_unique<Template>(std::move(t)));
  g.list.push_back(g.owned.back().get());
}

Generated Generate(uint32_t seed, Tolerance tol, double sim) {
  std::mt19937 rng(seed);
  Generated g;
  const int w = 1 + int(rng() % 150), h = 1 + int(rng() % 90);
  const int kind = int(rng() % 4);
  g.screen = MakeScreen(rng, w, h, kind);
  const int count = 1 + int(rng() % 3);
  for (int i = 0; i < count; ++i) {
    if (rng() % 6 == 0) {
      g.list.push_back(nullptr);
      continue;
    }
    const int tw = 1 + int(rng() % 24), th = 1 + int(rng() % 20);
    engine::Image t(tw, th);
    const int mode = int(rng() % 3);
    if (mode == 0 || tw > w || th > h) {  // drawn like the screen: may match anywhere or nowhere
      engine::Image src = MakeScreen(rng, tw, th, kind);
      t = src;
    } else {  // cut from the screen at an edge or anywhere, then spoiled in about m pixels
      int px = int(rng() % 3) == 0 ? 0 : int(rng() % 2) ? w - tw : int(rng() % uint32_t(w - tw + 1));
      int py = int(rng() % 3) == 0 ? 0 : int(rng() % 2) ? h - th : int(rng() % uint32_t(h - th + 1));
      for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) t.At(x, y) = g.screen.At(px + x, py + y) & 0xFFFFFF;
      if (mode == 2) {
        const int m = AllowedMismatches(tw * th, sim);
        const int spoil = std::max(0, m + int(rng() % 3) - 1);  // just under, at, or just over
        for (int k = 0; k < spoil; ++k) {
          int x = int(rng() % uint32_t(tw)), y = int(rng() % uint32_t(th));
          t.At(x, y) = Perturb(t.At(x, y), tol, rng);
        }
      }
    }
    Add(g, std::move(t));
  }
  return g;
}

TEST(MatchTest, FastSearchEqualsTheDefinitionOnGeneratedCases) {
  const Tolerance tolerances[] = {0x000000, 0x050505, 0x505050, 0x0A141E, 0x00FF00};
  const double similarities[] = {0.3, 0.5, 0.8, 0.9, 0.95, 1.0, 0.0};
  int hits = 0, cases = 0;
  for (uint32_t seed = 1; seed <= 700; ++seed) {
    const Tolerance tol = tolerances[seed % 5];
    const double sim = similarities[seed / 5 % 7];
    const int direction = seed % 2 ? 0 : 3;
    Generated g = Generate(seed, tol, sim);
    auto expected = Reference(g.screen.View(), g.list, tol, sim, direction);
    hits += expected.has_value();
    ++cases;
    for (Isa isa : Isas())
      ASSERT_EQ(Show(SearchTemplates(g.screen.View(), g.list, tol, sim, direction, isa)),
                Show(expected))
          << "seed " << seed << " isa " << IsaName(isa) << " tol " << std::hex << tol << std::dec
          << " sim " << sim << " dir " << direction;
  }
  // The cases must exercise both outcomes.
  EXPECT_GT(hits, cases / 5);
  EXPECT_LT(hits, cases * 4 / 5);
}

// A screen of shaded panels and lists of up to eight few-colour pictures (a face, a border and a
// cross, as buttons are), some planted with every pixel moved within the tolerance and then spoiled
// in about the allowed number of pixels. The lists hold more colours than the search groups, so
// some colours stay out of every group, and the pictures' colours are common on the screen.
// A `wide` screen is 300 to 1100 pixels wide, as the regions the routines search are.
Generated GenerateButtons(uint32_t seed, Tolerance tol, double sim, bool wide = false) {
  std::mt19937 rng(seed);
  Generated g;
  const int w = wide ? 300 + int(rng() % 801) : 30 + int(rng() % 71), h = 20 + int(rng() % 51);
  auto colour = [&] { return uint32_t(rng() & 0xFFFFFF); };
  // Each channel moved by up to `spread` (clamped), or by up to the tolerance's channel.
  auto shift = [&](uint32_t c, int spread, bool within_tol) {
    uint32_t out = 0;
    for (int s : {0, 8, 16}) {
      const int d = within_tol ? int(tol >> s & 0xFF) : spread;
      const int v = int(c >> s & 0xFF) + int(rng() % uint32_t(2 * d + 1)) - d;
      out |= uint32_t(std::clamp(v, 0, 255)) << s;
    }
    return out;
  };
  g.screen = engine::Image(w, h);
  const uint32_t ground = colour();
  for (auto& p : g.screen.pixels) p = shift(ground, 12, false);
  const int panels = (4 + int(rng() % 10)) * (wide ? 12 : 1);
  for (int k = 0; k < panels; ++k) {
    const int pw = 4 + int(rng() % 40), ph = 4 + int(rng() % 30);
    const int x0 = int(rng() % uint32_t(w)), y0 = int(rng() % uint32_t(h));
    const uint32_t base = colour();
    for (int y = y0; y < std::min(h, y0 + ph); ++y)
      for (int x = x0; x < std::min(w, x0 + pw); ++x) g.screen.At(x, y) = shift(base, 6, false);
  }
  const int count = 1 + int(rng() % 8);
  for (int i = 0; i < count; ++i) {
    if (rng() % 8 == 0) {
      g.list.push_back(nullptr);
      continue;
    }
    const int tw = std::min(w, 3 + int(rng() % 18)), th = std::min(h, 3 + int(rng() % 14));
    // Faces from the screen's own colours half of the time, so the colour counts do not decide.
    const uint32_t face = rng() % 2 ? g.screen.At(int(rng() % uint32_t(w)), int(rng() % uint32_t(h))) & 0xFFFFFF
                                    : colour();
    const uint32_t border = rng() % 2 ? face ^ 0xFF00FF : colour(), cross = face ^ 0xFFFFFF;
    const int spread = rng() % 2 ? 3 : 30;
    engine::Image t(tw, th);
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x)
        t.At(x, y) = x == 0 || y == 0 || x == tw - 1 || y == th - 1 ? border : shift(face, spread, false);
    for (int k = 0; k < std::min(tw, th); ++k) t.At(k * tw / std::min(tw, th), k) = cross;
    const int mode = int(rng() % 8);  // 0 to 5 not planted, 6 planted, 7 planted and spoiled
    if (mode >= 6) {
      const int px = rng() % 3 == 0 ? 0 : rng() % 2 ? w - tw : int(rng() % uint32_t(w - tw + 1));
      const int py = rng() % 3 == 0 ? 0 : rng() % 2 ? h - th : int(rng() % uint32_t(h - th + 1));
      for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) g.screen.At(px + x, py + y) = shift(t.At(x, y), 0, true);
      if (mode == 7) SpoilPlanted(g.screen, t, px, py, tol, sim, rng);
    }
    Add(g, std::move(t));
  }
  return g;
}

struct SearchCase {
  Tolerance tol;
  double sim;
};

// Every instruction set's search of a generated case against the definition; `hit` says whether
// the definition finds something.
::testing::AssertionResult SameAsTheDefinition(const Generated& g, const SearchCase& c, int direction, bool& hit) {
  const auto expected = Reference(g.screen.View(), g.list, c.tol, c.sim, direction);
  hit = expected.has_value();
  for (Isa isa : Isas()) {
    const std::string found = Show(SearchTemplates(g.screen.View(), g.list, c.tol, c.sim, direction, isa));
    if (found != Show(expected))
      return ::testing::AssertionFailure() << "isa " << IsaName(isa) << " tol " << std::hex << c.tol << std::dec
                                           << " sim " << c.sim << " dir " << direction << ": " << found
                                           << ", the definition " << Show(expected);
  }
  return ::testing::AssertionSuccess();
}

// Each case on twelve screens `generate(seed, case)` makes, against the definition, from the top left
// and from the bottom right in turn; both outcomes must show.
template <typename Generate>
void EachOnTwelveScreens(const std::vector<SearchCase>& cases, Generate generate) {
  int hits = 0, runs = 0;
  for (const SearchCase& c : cases)
    for (uint32_t seed = 1; seed <= 12; ++seed, ++runs) {
      bool hit = false;
      ASSERT_TRUE(SameAsTheDefinition(generate(seed, c), c, seed % 2 ? 0 : 3, hit)) << "seed " << seed;
      hits += hit;
    }
  EXPECT_GT(hits, runs / 5);
  EXPECT_LT(hits, runs * 4 / 5);
}

TEST(MatchTest, DeltasAndLowSimilaritiesEqualTheDefinition) {
  const SearchCase cases[] = {
      {0x050505, 0.3}, {0x050505, 0.5}, {0x050505, 0.8}, {0x101010, 0.3}, {0x101010, 0.5},
      {0x101010, 0.8}, {0x505050, 0.3}, {0x505050, 0.5}, {0x505050, 0.8}, {0x505050, 0.9},
      {0x000000, 0.3}, {0x000000, 0.5}, {0x000000, 0.8}, {0x102030, 0.8},
  };
  int all_hits = 0, all_runs = 0;
  for (const SearchCase& c : cases) {
    int hits = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed, ++all_runs) {
      bool hit = false;
      ASSERT_TRUE(SameAsTheDefinition(GenerateButtons(seed * 7919 + c.tol, c.tol, c.sim), c, seed % 2 ? 0 : 3, hit))
          << "seed " << seed;
      hits += hit;
    }
    EXPECT_GT(hits, 0) << std::hex << c.tol << std::dec << " " << c.sim;
    all_hits += hits;
  }
  // Misses too (at 505050 and a low similarity nearly everything matches somewhere).
  EXPECT_LT(all_hits, all_runs * 3 / 4);
}

TEST(MatchTest, RegionsAsWideAsTheGamesEqualTheDefinition) {
  // Rows of many kernel groups and grid cells: what is carried along a row of the tables and grids.
  EachOnTwelveScreens({{0x505050, 0.9}, {0x101010, 0.8}, {0x000000, 0.9}, {0x000000, 0.5}},
                      [](uint32_t seed, const SearchCase& c) {
                        return GenerateButtons(seed * 104723 + c.tol, c.tol, c.sim, true);
                      });
}

// A screen of horizontal stripes, some in the colours of the listed pictures and some not, so
// that the colour counts rule out some bands of places and leave others: the counts' tables are
// then summed over some rows only, in runs that start, go on and meet at different rows for
// pictures of different heights. Pictures are planted in some stripes, a few spoiled past the
// allowed count.
Generated GenerateStripes(uint32_t seed, Tolerance tol, double sim) {
  std::mt19937 rng(seed);
  Generated g;
  const int w = 180 + int(rng() % 120), h = 150 + int(rng() % 120);
  auto colour = [&] { return uint32_t(rng() & 0xFFFFFF); };
  auto near = [&](uint32_t c, int spread) {
    uint32_t out = 0;
    for (int s : {0, 8, 16}) {
      const int v = int(c >> s & 0xFF) + int(rng() % uint32_t(2 * spread + 1)) - spread;
      out |= uint32_t(std::clamp(v, 0, 255)) << s;
    }
    return out;
  };
  const uint32_t faces[3] = {colour(), colour(), colour()};
  g.screen = engine::Image(w, h);
  for (int y = 0; y < h;) {
    const int stripe = 4 + int(rng() % 28);
    const bool listed = rng() % 3 == 0;
    const uint32_t base = listed ? faces[rng() % 3] : colour();
    for (int yy = y; yy < std::min(h, y + stripe); ++yy)
      for (int x = 0; x < w; ++x) g.screen.At(x, yy) = near(base, listed ? 3 : 20);
    y += stripe;
  }
  const int count = 2 + int(rng() % 5);
  for (int i = 0; i < count; ++i) {
    const int tw = 6 + int(rng() % 20), th = 4 + int(rng() % 24);
    const uint32_t face = faces[rng() % 3], border = colour();
    engine::Image t(tw, th);
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x)
        t.At(x, y) = x == 0 || y == 0 || x == tw - 1 || y == th - 1 ? border : near(face, 2);
    if (rng() % 3 == 0) {
      const int px = int(rng() % uint32_t(w - tw + 1)), py = int(rng() % uint32_t(h - th + 1));
      for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) g.screen.At(px + x, py + y) = t.At(x, y);
      SpoilPlanted(g.screen, t, px, py, tol, sim, rng);
    }
    Add(g, std::move(t));
  }
  return g;
}

TEST(MatchTest, StripedScreensWhereTheCountsLeaveSomeBandsEqualTheDefinition) {
  EachOnTwelveScreens({{0x505050, 0.9}, {0x101010, 0.8}, {0x000000, 0.5}, {0x080808, 0.95}},
                      [](uint32_t seed, const SearchCase& c) { return GenerateStripes(seed * 104729 + c.tol, c.tol, c.sim); });
}

TEST(MatchTest, ExactColoursFoundAtOddAndEvenPlacesWhateverTheListsWidths) {
  // At exact colours the region is read for runs at every fourth place when every picture of the
  // list has runs enough in its four cuts, at every second place when in its first two, at every
  // place otherwise (a picture 6 wide has runs in two cuts, one 4 wide in its first cut only).
  std::mt19937 rng(31);
  engine::Image screen = MakeScreen(rng, 240, 90, 0);
  auto cut = [&](int x, int y, int tw, int th, int spoiled) {
    engine::Image t(tw, th);
    for (int j = 0; j < th; ++j)
      for (int i = 0; i < tw; ++i) t.At(i, j) = screen.At(x + i, y + j) & 0xFFFFFF;
    for (int k = 0; k < spoiled; ++k) t.At(k % tw, (k / tw) % th) ^= 0x808080;
    return std::make_unique<Template>(std::move(t));
  };
  struct Case {
    int x, y, w, h;
    int spoiled;  // pixels changed, up to the allowed 10% and past it
  };
  const Case cases[] = {{17, 5, 16, 10, 0}, {18, 5, 16, 10, 16}, {101, 60, 13, 9, 11}, {230, 81, 9, 8, 7},
                        {0, 0, 12, 12, 15}, {227, 70, 13, 20, 26}, {51, 33, 4, 12, 0}, {52, 33, 4, 12, 4},
                        {63, 21, 6, 12, 0},   {64, 22, 6, 12, 6},   {233, 3, 7, 9, 6}};
  // Beside it in the list: nothing, a picture of two cuts, one of a single cut.
  std::unique_ptr<Template> partners[] = {nullptr, cut(120, 50, 6, 10, 0), cut(140, 40, 4, 10, 0)};
  for (const Case& c : cases) {
    std::unique_ptr<Template> t = cut(c.x, c.y, c.w, std::min(c.h, 90 - c.y), c.spoiled);
    for (int with_narrow = 0; with_narrow < 3; ++with_narrow)
      for (int direction : {0, 3}) {
        std::vector<const Template*> list = {t.get()};
        if (partners[with_narrow]) list.push_back(partners[with_narrow].get());
        const auto expected = Reference(screen.View(), list, 0, 0.9, direction);
        for (Isa isa : Isas())
          EXPECT_EQ(Show(SearchTemplates(screen.View(), list, 0, 0.9, direction, isa)), Show(expected))
              << c.x << "," << c.y << " " << c.w << "x" << c.h << " spoiled " << c.spoiled << " narrow "
              << with_narrow << " dir " << direction << " " << IsaName(isa);
      }
  }
}

TEST(MatchTest, LargeTemplatesCountPastSixteenBitsOfWindow) {
  // Windows of tens of thousands of pixels: the counts of colours in a window, kept modulo 2^16,
  // must come out exact, with and without the tests of many places at once.
  std::mt19937 rng(5);
  for (auto [tw, th] : {std::pair{120, 100}, std::pair{200, 150}}) {
    engine::Image screen = MakeScreen(rng, tw + 30, th + 20, 1);
    engine::Image t(tw, th);
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x) t.At(x, y) = screen.At(20 + x, 12 + y) & 0xFFFFFF;
    for (int k = 0; k < tw * th / 2; ++k) {  // half the pixels spoiled: found at 0.3, not at 0.8
      const int x = int(rng() % uint32_t(tw)), y = int(rng() % uint32_t(th));
      t.At(x, y) = Perturb(t.At(x, y), 0x101010, rng);
    }
    Template tpl(t);
    for (Tolerance tol : {0x000000u, 0x101010u})
      for (double sim : {0.3, 0.8}) {
        auto expected = Reference(screen.View(), {&tpl}, tol, sim, 0);
        for (Isa isa : Isas())
          EXPECT_EQ(Show(SearchTemplates(screen.View(), {&tpl}, tol, sim, 0, isa)), Show(expected))
              << tw << "x" << th << " " << IsaName(isa) << " " << std::hex << tol << std::dec << " " << sim;
      }
  }
}

TEST(MatchTest, RegionsLargerThanAFullHdScreenStillFind) {
  // Past 1920x1080 pixels the search goes without the colour-count tables.
  std::mt19937 rng(21);
  engine::Image screen = MakeScreen(rng, 1500, 1450, 3);
  engine::Image t(12, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) t.At(x, y) = screen.At(700 + x, 1 + y) & 0xFFFFFF;
  Template tpl(t);
  for (Tolerance tol : {0x000000u, 0x505050u}) {
    auto expected = Reference(screen.View(), {&tpl}, tol, 0.9, 0);
    for (Isa isa : Isas())
      EXPECT_EQ(Show(SearchTemplates(screen.View(), {&tpl}, tol, 0.9, 0, isa)), Show(expected))
          << IsaName(isa) << " " << std::hex << tol;
  }
}

TEST(MatchTest, RegionSharedWithOtherRowsThroughItsStride) {
  // A view into a larger image: the search must not read beside the view.
  std::mt19937 rng(77);
  engine::Image big = MakeScreen(rng, 300, 120, 0);
  engine::Image t(12, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) t.At(x, y) = big.At(200 + x, 50 + y) & 0xFFFFFF;
  Template tpl(t);
  // The picture lies just right of the view, so only a search that reads outside could find it.
  engine::ImageView left = big.Crop(100, 40, 105, 30);
  engine::ImageView around = big.Crop(150, 40, 70, 30);
  for (Isa isa : Isas()) {
    for (double sim : {0.9, 0.3}) {
      EXPECT_EQ(Show(SearchTemplates(left, {&tpl}, 0, sim, 0, isa)),
                Show(Reference(left, {&tpl}, 0, sim, 0)))
          << IsaName(isa);
      EXPECT_EQ(Show(SearchTemplates(around, {&tpl}, 0, sim, 3, isa)), "0|50|10") << IsaName(isa);
    }
  }
}

TEST(MatchTest, LargeTemplatesAtLowSimilarityCountPastOneByte) {
  // 40x30 at 0.3 allows 840 differences: counters must not wrap.
  std::mt19937 rng(3);
  engine::Image screen = MakeScreen(rng, 200, 80, 1);
  engine::Image t = MakeScreen(rng, 40, 30, 1);
  Template tpl(t);
  for (double sim : {0.3, 0.32, 0.34, 0.36, 0.38}) {
    auto expected = Reference(screen.View(), {&tpl}, 0, sim, 0);
    for (Isa isa : Isas())
      EXPECT_EQ(Show(SearchTemplates(screen.View(), {&tpl}, 0, sim, 0, isa)), Show(expected))
          << IsaName(isa) << " " << sim;
  }
}

// The best place as the definition has it: the most matching pixels, the first such place from
// the top left.
BestPlace ReferenceBest(const engine::ImageView& img, const Template& t, Tolerance tol) {
  BestPlace best;
  if (t.width() > img.width || t.height() > img.height) return best;
  for (int y = 0; y + t.height() <= img.height; ++y)
    for (int x = 0; x + t.width() <= img.width; ++x) {
      int matched = 0;
      for (int ty = 0; ty < t.height(); ++ty)
        for (int tx = 0; tx < t.width(); ++tx) matched += PixelMatches(img.At(x + tx, y + ty), t.image().At(tx, ty), tol);
      if (matched > best.matched) best = {{x, y}, matched};
    }
  return best;
}

TEST(MatchTest, TheBestPlaceIsTheDefinitions) {
  const Tolerance tolerances[] = {0x000000, 0x050505, 0x505050, 0x102030};
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    const Tolerance tol = tolerances[seed % 4];
    Generated g = seed % 2 ? Generate(seed, tol, 0.8) : GenerateButtons(seed, tol, 0.8);
    for (const Template* t : g.list) {
      if (!t) continue;
      const BestPlace expected = ReferenceBest(g.screen.View(), *t, tol);
      const BestPlace found = FindBestPlace(g.screen.View(), *t, tol);
      ASSERT_EQ(found.matched, expected.matched) << "seed " << seed;
      if (expected.matched >= 0) {
        ASSERT_EQ(found.place, expected.place) << "seed " << seed;
      }
    }
  }
}

TEST(MatchTest, EveryTemplateOfAListIsSearchedInOrder) {
  std::mt19937 rng(11);
  engine::Image screen = MakeScreen(rng, 120, 60, 0);
  auto cut = [&](int x, int y, int w, int h) {
    engine::Image t(w, h);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) t.At(i, j) = screen.At(x + i, y + j);
    return Template(t);
  };
  Template absent(MakeScreen(rng, 10, 10, 0));
  Template late = cut(100, 45, 16, 12), early = cut(3, 2, 8, 8);
  // The list order decides, not the place: "late" is further down but first in the list.
  EXPECT_EQ(Show(SearchTemplates(screen.View(), {nullptr, &absent, &late, &early}, 0, 0.9, 0)),
            "2|100|45");
  EXPECT_EQ(Show(SearchTemplates(screen.View(), {&absent, &early, &late}, 0, 0.9, 3)), "1|3|2");
  // Directions other than 3 scan from the top left.
  EXPECT_EQ(Show(SearchTemplates(screen.View(), {&late}, 0, 0.0, 1)), "0|0|0");
  EXPECT_EQ(Show(SearchTemplates(screen.View(), {&late}, 0, 0.0, 3)), "0|104|48");
  EXPECT_EQ(Show(SearchTemplates(screen.View(), {&absent, nullptr}, 0, 0.9, 0)), "miss");
}

}  // namespace
}  // namespace orvane::vision
