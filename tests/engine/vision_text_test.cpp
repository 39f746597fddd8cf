/*
 * Checks the text side of the vision code, from the dictionary's text format up to the search for
 * words on a screen. Random glyphs from fixed seeds are formatted, parsed back and drawn into
 * images, so the right answer is known before FindStr or FindStrBest is asked. The glyph search is
 * also compared with a slow pixel by pixel count. The FindStrTest fixture shares one dictionary
 * and one noisy screen layout among the word tests, with both built afresh for each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/vision/dictionary.h"
#include "engine/vision/names.h"
#include "engine/vision/vision.h"

namespace orvane::vision {
namespace {

// Inks about a third of the pixels. The generator is passed by reference and moves on, so
// successive calls give different glyphs while a fixed seed repeats the whole series.
Glyph RandomGlyph(std::mt19937& rng, std::string label, int w, int h) {
  Glyph g(std::move(label), w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (rng() % 3 == 0) g.SetInk(x, y);
  return g;
}

// Pixels without ink are left as they are, so whatever was in the image shows through the gaps and
// may count as a mismatch; Stamp overwrites them as well. The glyph must fit into the image, as
// there is no clipping.
void Draw(engine::Image& img, const Glyph& g, int x0, int y0, uint32_t ink) {
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.Ink(x, y)) img.At(x0 + x, y0 + y) = ink;
}

std::shared_ptr<const Dictionary> Parse(const std::string& text) { return Dictionary::Parse(text, "test"); }

TEST(DictionaryTest, EntriesSurviveFormattingAndParsing) {
  std::mt19937 rng(1);
  std::string text = std::string(kDictionaryHeader) + "\n# a comment\n\n";
  std::vector<Glyph> glyphs;
  // The widths lie around the edges of a hex digit (3, 4, 5) and of a 64-bit word (64, 65, 130),
  // up to 256, the widest used here.
  for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {4, 4}, {5, 7}, {64, 3}, {65, 2}, {130, 5}, {256, 1}}) {
    glyphs.push_back(RandomGlyph(rng, "字" + std::to_string(w), w, h));
    text += Dictionary::FormatEntry(glyphs.back()) + "\r\n";
  }
  // A UTF-8 byte order mark in front, the comment, the blank line and the CRLF line ends must all
  // be accepted without changing an entry.
  auto dict = Parse("\xEF\xBB\xBF" + text);
  ASSERT_TRUE(dict);
  ASSERT_EQ(dict->entries().size(), glyphs.size());
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    EXPECT_EQ(dict->entries()[i].label, glyphs[i].label);
    EXPECT_EQ(dict->entries()[i].bits, glyphs[i].bits) << glyphs[i].label;
  }
  EXPECT_EQ(Dictionary::FormatEntry(Glyph("ab", 6, 2)), "ab\t6x2\t00.00");
  // A row is written as hex digits with the leftmost pixel in the highest bit, padded with zeros
  // on the right. Row 0 has pixels 0 and 4, 1000 1000 = 88; row 1 has pixel 2, 0010 0000 = 20.
  Glyph x("x", 5, 2);
  x.SetInk(0, 0);
  x.SetInk(4, 0);
  x.SetInk(2, 1);
  EXPECT_EQ(Dictionary::FormatEntry(x), "x\t5x2\t88.20");
}

TEST(DictionaryTest, SkipsMalformedEntriesAndRefusesOtherFiles) {
  // Each line breaks one rule. The entry 257 wide has the right number of digits, 65 for 257
  // pixels, so its width alone must get it refused.
  const std::string bad[] = {
      "a\t2x2",              // two fields
      "a\t2x2\t0.0\textra",  // four fields
      "\t2x2\t0.0",          // empty label
      "a|b\t2x2\t0.0",       // a label no word list can name
      "a\t2*2\t0.0",         "a\t0x2\t0.0", "a\t257x1\t" + std::string(65, '0'),
      "a\t2x-1\t0",          "a\t2x2\t0",   // one row for two
      "a\t2x2\t0.0.0",       "a\t5x1\t0",   // five pixels need two digits
      "a\t2x2\t0g.0",        "a\t2x2\t0,0", "a\t2x2\t00",
  };
  // A good entry before the bad lines and one after them show that a malformed line is skipped
  // without ending the parse. The digit c is 1100, so both pixels of the 2x1 glyph are ink.
  std::string text = std::string(kDictionaryHeader) + "\nok\t2x1\tc\n";
  for (const auto& line : bad) text += line + "\n";
  text += "ok2\t1x1\t8";  // no final line end
  auto dict = Parse(text);
  ASSERT_TRUE(dict);
  ASSERT_EQ(dict->entries().size(), 2u);
  EXPECT_EQ(dict->entries()[0].label, "ok");
  EXPECT_TRUE(dict->entries()[0].Ink(0, 0));
  EXPECT_TRUE(dict->entries()[0].Ink(1, 0));
  EXPECT_EQ(dict->entries()[1].label, "ok2");

  // Without the expected header as its first entry line the whole text is refused, even if the
  // lines after it are well formed.
  EXPECT_FALSE(Parse(""));
  EXPECT_FALSE(Parse("# only a comment\n"));
  EXPECT_FALSE(Parse("orvane-dictionary 2\nok\t2x1\tc\n"));
  EXPECT_FALSE(Parse("ok\t2x1\tc\n"));
}

TEST(DictionaryTest, ColourRangesAndGlyphsFromPictures) {
  // "bad", the range with a five-digit tolerance and the empty last part are dropped, leaving two
  // ranges.
  auto ranges = ParseColourRanges("ffc800-303030|00FF00-000000|bad|123456-12345|");
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].colour, 0xFFC800u);
  EXPECT_EQ(ranges[0].tolerance, 0x303030u);
  // The tolerance applies to red, green and blue separately, limits included: FF - 30 = CF, C8 +
  // 30 = F8 and 00 + 30 = 30. A red of CE is one too low.
  EXPECT_TRUE(ranges[0].Contains(0xCFF830));
  EXPECT_FALSE(ranges[0].Contains(0xCEF830));
  EXPECT_TRUE(ranges[1].Contains(0x00FF00));
  EXPECT_FALSE(ranges[1].Contains(0x01FF00));

  engine::Image img(3, 2, 0x000000);
  img.At(0, 0) = 0xFFC800;
  img.At(2, 1) = 0x00FF00;
  // One step of green away from 00FF00, whose tolerance is 0, so this pixel is not ink. The rows
  // become 100 and 001, padded to 8 and 2.
  img.At(1, 1) = 0x00FE00;
  Glyph g = MakeGlyph(img.View(), ranges, "字");
  EXPECT_EQ(Dictionary::FormatEntry(g), "字\t3x2\t8.2");
}

// The glyph search and the best place against the plain definition, over widths that cross 64-bit
// words.
TEST(TextSearchTest, GlyphSearchAndBestPlaceEqualTheDefinition) {
  const std::vector<ColourRange> white = {{0xFFFFFF, 0}};
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    std::mt19937 rng(seed);
    const int w = 1 + int(rng() % 200), h = 1 + int(rng() % 30);
    engine::Image img(w, h, 0);
    for (auto& p : img.pixels) p = rng() % 2 ? 0xFFFFFF : 0x000000;
    // The glyph may turn out larger than the image. The loops over places then do not run, and
    // both searches must report that there is no place.
    const int gw = 1 + int(rng() % 90), gh = 1 + int(rng() % 12);
    Glyph g = RandomGlyph(rng, "g", gw, gh);
    if (gw <= w && gh <= h && rng() % 2) {  // plant it, spoiled a little
      int x0 = int(rng() % uint32_t(w - gw + 1)), y0 = int(rng() % uint32_t(h - gh + 1));
      // Comparing the ink with a one in twelve chance flips about 8% of the pixels, so a planted
      // glyph often lies close to the limit for 0.9.
      for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x)
          img.At(x0 + x, y0 + y) = (g.Ink(x, y) != (rng() % 12 == 0)) ? 0xFFFFFF : 0;
    }
    const double sim = seed % 3 == 0 ? 0.9 : seed % 3 == 1 ? 0.8 : 0.6;
    std::optional<Place> expected;
    BestPlace best;  // the fewest differences, first in scan order
    const int m = AllowedMismatches(gw * gh, sim);
    for (int py = 0; py + gh <= h; ++py)
      for (int px = 0; px + gw <= w; ++px) {
        int diff = 0;
        for (int y = 0; y < gh; ++y)
          for (int x = 0; x < gw; ++x) diff += g.Ink(x, y) != (img.At(px + x, py + y) == 0xFFFFFF);
        // Places are visited row by row, so the first one within the limit is the one SearchGlyph
        // has to return.
        if (diff <= m && !expected) expected = Place{px, py};
        // Only a strictly better count replaces the best place, so the earliest of equal places
        // stays.
        if (gw * gh - diff > best.matched) best = {{px, py}, gw * gh - diff};
      }
    InkMap ink(img.View(), white);
    auto got = SearchGlyph(ink, g, sim);
    ASSERT_EQ(got.has_value(), expected.has_value()) << "seed " << seed;
    if (got) {
      EXPECT_EQ(*got, *expected) << "seed " << seed;
    }
    const BestPlace got_best = FindBestGlyphPlace(ink, g);
    EXPECT_EQ(got_best.matched, best.matched) << "seed " << seed;
    EXPECT_EQ(got_best.place, best.place) << "seed " << seed;
  }
}

// Holds four 12x12 characters with an entry each, and 边境 as one 20x11 entry for the whole word. A
// word can thus be found by its own entry or put together from its characters.
class FindStrTest : public testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 rng(42);
    text_ = std::string(kDictionaryHeader) + "\n";
    for (const char* c : {"角", "色", "选", "择"}) {
      glyphs_.push_back(RandomGlyph(rng, c, 12, 12));
      text_ += Dictionary::FormatEntry(glyphs_.back()) + "\n";
    }
    whole_ = RandomGlyph(rng, "边境", 20, 11);
    text_ += Dictionary::FormatEntry(whole_) + "\n";
    dict_ = Dictionary::Parse(text_, "test");
    ASSERT_TRUE(dict_);
    screen_ = engine::Image(178, 156, 0x202020);
    std::mt19937 noise(7);
    // About one pixel in sixty gets a colour such as FFC000 with its low digits changed, which
    // lies within ffc800-303030. The noise therefore counts as ink for the gold range but not for
    // the exact white one.
    for (auto& p : screen_.pixels) p = noise() % 60 == 0 ? 0xFFC000 ^ (noise() & 0x0F0F0F) : 0x203040;
  }
  std::string text_;
  std::vector<Glyph> glyphs_;
  Glyph whole_;
  std::shared_ptr<const Dictionary> dict_;
  engine::Image screen_;
};

TEST_F(FindStrTest, FindsWordsByTheirOwnEntryOrTheirCharacters) {
  // The characters stand side by side at x = 60, 72, 84 and 96. With the offset 500, 260 the word
  // is reported at 560, 360, and 选择, which starts at its third character, at 584, 360.
  for (int i = 0; i < 4; ++i) Draw(screen_, glyphs_[std::size_t(i)], 60 + 12 * i, 100, 0xFFC800);
  Draw(screen_, whole_, 5, 140, 0xFFFFFF);
  const std::string gold = "ffc800-303030", white = "ffffff-000000";
  struct Case {
    const char* words;
    std::string colours;
    double sim;
    const char* expected;
  };
  // The order of the words decides, not their place on the screen: 边境|角色 gives 边境 although 角色 is
  // higher up. Unknown and empty words keep their index, and the order of the colours does not
  // matter.
  const Case cases[] = {
      {"角色选择", gold, 0.9, "0|560|360"},
      {"选择", gold, 0.9, "0|584|360"},
      {"择", gold, 0.9, "0|596|360"},
      {"择角", gold, 0.9, kNotFound},  // characters out of order
      {"没有|角色选择", gold, 0.9, "1|560|360"},
      {"|角色选择", gold, 0.9, "1|560|360"},
      {"边境|角色", gold + "|" + white, 0.9, "0|505|400"},
      {"角色|边境", white + "|" + gold, 0.9, "0|560|360"},
      {"边境", gold, 0.9, kNotFound},  // drawn in white
      {"角色选择", white, 0.9, kNotFound},
      {"角色选择", "bad", 0.9, kNotFound},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindStr(screen_.View(), 500, 260, *dict_, c.words, c.colours, c.sim), c.expected)
        << c.words << " " << c.colours;
}

TEST_F(FindStrTest, EachSearchSeesOnlyItsOwnRegion) {
  // Searches one after the other on one thread work in the same memory: what an earlier, larger
  // region left there must not count in a later, smaller or equal one.
  engine::Image inked(178, 156, 0xFFC800);  // ink everywhere
  for (int i = 0; i < 4; ++i) Draw(screen_, glyphs_[std::size_t(i)], 60 + 12 * i, 100, 0xFFC800);
  engine::Image blank(178, 156, 0x203040), small(70, 40, 0x203040);
  const std::string gold = "ffc800-303030";
  struct Step {
    const engine::Image& image;
    double sim;
    const char* expected;
  };
  // With ink everywhere only the inked third of a glyph agrees, enough for 0.3 but not for 0.9.
  // This step fills the working memory with ink before the smaller and the blank image are
  // searched.
  const Step steps[] = {
      {inked, 0.3, "0|0|0"},   {small, 0.9, kNotFound}, {screen_, 0.9, "0|60|100"},
      {blank, 0.9, kNotFound}, {inked, 0.9, kNotFound}, {screen_, 0.9, "0|60|100"},
  };
  for (const Step& s : steps)
    EXPECT_EQ(FindStr(s.image.View(), 0, 0, *dict_, "角色选择", gold, s.sim), s.expected)
        << s.image.width << "x" << s.image.height;
}

TEST_F(FindStrTest, SimilarityDecidesAtTheBoundary) {
  // 4 characters of 12x12 are 576 pixels; at 0.9, 57 may differ.
  for (int spoiled : {57, 58}) {
    engine::Image img(60, 14, 0);
    for (int i = 0; i < 4; ++i) Draw(img, glyphs_[std::size_t(i)], 1 + 12 * i, 1, 0xFFFFFF);
    int done = 0;
    // Walks the word's box row by row from (1, 1); 57 pixels are the first row of 48 and 9 of the
    // second. Inverting black or white always turns a match into a mismatch.
    for (int y = 1; y < 13 && done < spoiled; ++y)
      for (int x = 1; x < 49 && done < spoiled; ++x, ++done)
        img.At(x, y) ^= 0xFFFFFF;
    EXPECT_EQ(FindStr(img.View(), 0, 0, *dict_, "角色选择", "ffffff-000000", 0.9),
              spoiled == 57 ? "0|1|1" : kNotFound);
  }
}

// The word's box as the dictionary has it: ink where the glyph has ink, `paper` elsewhere.
void Stamp(engine::Image& img, const Glyph& g, int x0, int y0, uint32_t ink, uint32_t paper) {
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) img.At(x0 + x, y0 + y) = g.Ink(x, y) ? ink : paper;
}

TEST_F(FindStrTest, BestPlacesOfEachWordInListOrder) {
  const uint32_t paper = 0x203040;
  // Stamp also clears the noise inside the box, so the fraction is exactly 1.0000.
  for (int i = 0; i < 4; ++i) Stamp(screen_, glyphs_[std::size_t(i)], 60 + 12 * i, 100, 0xFFC800, paper);
  Stamp(screen_, whole_, 5, 140, 0xFFFFFF, paper);
  const std::string gold = "ffc800-303030", white = "ffffff-000000";
  struct Case {
    const char* words;
    std::string colours;
    const char* expected;
  };
  // Unknown and empty words keep their slot as -1,-1,-1. When no colour range is valid the whole
  // result is empty instead, and one valid range beside a bad one is enough.
  const Case cases[] = {
      {"角色选择", gold, "560,360,1.0000"},
      {"选择|没有||择", gold, "584,360,1.0000|-1,-1,-1|-1,-1,-1|596,360,1.0000"},
      {"角色|边境", gold + "|" + white, "560,360,1.0000|505,400,1.0000"},
      {"边境", "bad|" + white, "505,400,1.0000"},
      {"角色选择", "bad", ""},
      {"角色选择", "", ""},
      {"角色选择", "ffc800-30303", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindStrBest(screen_.View(), 500, 260, *dict_, c.words, c.colours), c.expected)
        << c.words << " " << c.colours;
  // In a region 40 pixels wide the four characters (48) have no place; one of them is where it is.
  EXPECT_EQ(FindStrBest(screen_.Crop(60, 100, 40, 12), 560, 360, *dict_, "角色选择|色", gold),
            "-1,-1,-1|572,360,1.0000");
}

TEST_F(FindStrTest, TheFractionShownIsWhereTheSimilarityDecides) {
  // The four characters of 12x12 are 576 pixels; each case changes `changed` of them.
  struct Case {
    int changed;
    const char* expected;
  };
  const Case cases[] = {
      {1, "1,1,0.9982"},   // 575 / 576 = 0.99826…
      {29, "1,1,0.9496"},  // 547 / 576 = 0.94965…: cut, not rounded up to 0.9497, where it misses
      {58, "1,1,0.8993"},  // 518 / 576 = 0.89930…
  };
  const std::string white = "ffffff-000000";
  for (const Case& c : cases) {
    engine::Image img(60, 14, 0);
    for (int i = 0; i < 4; ++i) Draw(img, glyphs_[std::size_t(i)], 1 + 12 * i, 1, 0xFFFFFF);
    for (int k = 0; k < c.changed; ++k) img.At(1 + k % 48, 1 + k / 48) ^= 0xFFFFFF;
    EXPECT_EQ(FindStrBest(img.View(), 0, 0, *dict_, "角色选择", white), c.expected) << c.changed;
    // Skips the four characters "1,1," to read the fraction from the expected text.
    const double fraction = double(576 - c.changed) / 576, shown = std::stod(c.expected + 4);
    // Both the exact fraction and the shown one must still find the word, so the number allowed to
    // differ may not lose a pixel to floating-point rounding.
    for (double sim : {fraction, shown})
      EXPECT_EQ(FindStr(img.View(), 0, 0, *dict_, "角色选择", white, sim), "0|1|1")
          << c.changed << " changed, at " << sim;
    // Just above either value the word must be missed: 0.9982 + 0.0001 is already more than 575 /
    // 576.
    for (double sim : {fraction + 1e-6, shown + 0.0001})
      EXPECT_EQ(FindStr(img.View(), 0, 0, *dict_, "角色选择", white, sim), kNotFound)
          << c.changed << " changed, at " << sim;
  }
}

TEST_F(FindStrTest, TheBestOfAWordsFormsIsShown) {
  std::mt19937 rng(5);
  const Glyph variant = RandomGlyph(rng, "择", 9, 13);
  // A second entry with the same label adds another form of the character, here of a different
  // size, and does not replace the first.
  auto dict = Parse(text_ + Dictionary::FormatEntry(variant) + "\n");
  ASSERT_TRUE(dict);
  const std::string white = "ffffff-000000";
  engine::Image img(60, 20, 0);
  Stamp(img, glyphs_[3], 2, 2, 0xFFFFFF, 0);  // the first form, 10 of its 144 pixels changed
  for (int i = 0; i < 10; ++i) img.At(2 + i, 2 + i) ^= 0xFFFFFF;
  EXPECT_EQ(FindStrBest(img.View(), 0, 0, *dict, "择", white), "2,2,0.9305");  // 134 / 144
  Stamp(img, variant, 40, 3, 0xFFFFFF, 0);  // the second form, whole
  EXPECT_EQ(FindStrBest(img.View(), 0, 0, *dict, "择", white), "40,3,1.0000");
  // The search itself takes the first place in scan order where any form matches.
  EXPECT_EQ(FindStr(img.View(), 0, 0, *dict, "择", white, 0.9), "0|2|2");
}

TEST(DictionaryFileTest, LoadedOnceAndShared) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("orvane-dict-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "zk.txt") << kDictionaryHeader << "\nA\t1x1\t8\n";
  ClearVisionCaches();
  auto a = LoadDictionary(dir.string(), "zk.txt");
  auto b = LoadDictionary(dir.string(), "ZK.TXT");
  ASSERT_TRUE(a);
  // Equal pointers show that both spellings lead to one loaded dictionary, not to two equal ones.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->entries().size(), 1u);
  EXPECT_FALSE(LoadDictionary(dir.string(), "missing.txt"));
  ClearVisionCaches();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orvane::vision
