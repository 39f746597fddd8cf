// Scenario files: what a malformed one reports, and that the shipped login scenario draws only
// catalog pictures and words, at the places the login searches.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "catalog/catalog.h"
#include "sim_test_support.h"
#include "engine/vision/vision.h"
#include "simclient/render.h"
#include "simclient/session.h"

namespace orvane::sim {
namespace {

using testing::ArtFolder;
using testing::LoginScenario;
using testing::TempFolder;

TEST(ScenarioFile, MalformedLinesNameFileAndLine) {
  const std::string head = "start a\nscreen a\n";
  const struct {
    std::string text;
    std::string error;  // what follows "test.scn:"
  } cases[] = {
      {head + "sprite x.bmp 1\n", "3: sprite takes PATH X Y [shift N]"},
      {head + "sprite x.bmp 1 y\n", "3: expected a whole number for y"},
      {head + "sprite x.bmp 1 2 shift 300\n", "3: shift must be from 0 to 255"},
      {head + "sprite x.bmp 1 2 tint 3\n", "3: sprite takes PATH X Y [shift N]"},
      {head + "word w 1 2 ffc80\n", "3: colour must be RRGGBB"},
      {head + "click 5 5 1 1 : goto a\n", "3: rectangle has x1 > x2 or y1 > y2"},
      {head + "click 1 1 5 5 goto a\n", "3: handler without \":\" before its actions"},
      {head + "click 1 1 5 5 : jump a\n", "3: unknown action \"jump\""},
      {head + "click 1 1 5 5 : goto b\n", "3: screen \"b\" is not defined"},
      {head + "key Return : focus nowhere\n", "3: no field \"nowhere\" on screen \"a\""},
      {head + "wheel 1 1 5 5 : scroll l x\n", "3: scroll amount is not a number"},
      {head + "list l 1 1 10 2 a.bmp *b.bmp x\n", "3: list patterns need a \"*\" for the item"},
      {head + "circle 1 2\n", "3: unknown line \"circle\""},
      {head + "noise 1 2 3\n", "3: noise takes X1 Y1 X2 Y2"},
      {head + "noise 9 2 3 4\n", "3: rectangle has x1 > x2 or y1 > y2"},
      {"sprite x.bmp 1 2\n", "1: \"sprite\" before the first screen"},
      {"start b\nscreen a\n", "1: start screen \"b\" is not defined"},
      {"screen a\n", "1: no \"start\" line"},
      {head + "screen a\n", "3: screen \"a\" is defined twice"},
      {head + "screen b base c\n", "3: base screen \"c\" is not defined"},
      {head + "screen b base a\nscreen c base b\n", "4: base screen \"b\" has a base itself"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Scenario::Parse(c.text, "test.scn", error)) << c.text;
    EXPECT_EQ(error, "test.scn:" + c.error) << c.text;
  }
}

TEST(ScenarioFile, CommentsBlankLinesAndConditionsParse) {
  std::string error;
  const auto s = Scenario::Parse(
      "\xEF\xBB\xBF# heading\r\nstart a\r\n\r\nscreen a  # the only one\r\n"
      "field f 1 1 50 20 secret\r\nsprite x.bmp 3 4 if focus=f\r\n"
      "click 1 1 50 20 if !busy : focus f ; set busy\r\n",
      "ok.scn", error);
  ASSERT_TRUE(s) << error;
  const Screen& a = s->screens.at(0);
  ASSERT_EQ(a.elements.size(), 2u);
  EXPECT_TRUE(a.elements[0].secret);
  EXPECT_EQ(a.elements[1].when.kind, Condition::kFocus);
  ASSERT_EQ(a.handlers.size(), 1u);
  EXPECT_EQ(a.handlers[0].when.kind, Condition::kNotFlag);
  EXPECT_EQ(a.handlers[0].actions.size(), 2u);
}

TEST(Artwork, AShiftedSpriteIsFoundOnlyWithADeltaAsLargeAsItsShift) {
  const std::string picture = LoginScenario().TemplatePaths().front();
  std::string error;
  const auto s = Scenario::Parse("start a\nscreen a\nsprite " + picture + " 40 30 shift 16\n", "t.scn", error);
  ASSERT_TRUE(s) << error;
  const auto art = Artwork::Load(*s, ArtFolder(), error);
  ASSERT_TRUE(art) << error;
  Session session(*s, {});
  engine::Image image(300, 200);
  art->Paint(session.Visible(), {0, 0, 299, 199}, image.pixels.data(), 300);
  for (const char* delta : {"000000", "0f0f0f", "100f10"}) {
    EXPECT_EQ(vision::FindPic(image.View(), 0, 0, ArtFolder(), picture, delta, 1.0, 0), vision::kNotFound)
        << delta;
  }
  EXPECT_EQ(vision::FindPic(image.View(), 0, 0, ArtFolder(), picture, "101010", 1.0, 0), "0|40|30");
  EXPECT_EQ(vision::FindPic(image.View(), 0, 0, ArtFolder(), picture, "505050", 0.9, 0), "0|40|30");
}

TEST(Artwork, SquaresOfNoiseMoveInTheirAreasBeneathTheSpritesAndMatchNoPicture) {
  const std::string picture = LoginScenario().TemplatePaths().front();
  std::string error;
  const auto s = Scenario::Parse("start a\nnoise 30 20 120 70\nnoise 200 150 210 160\nscreen a\nsprite " +
                                     picture + " 40 30\n",
                                 "t.scn", error);
  ASSERT_TRUE(s) << error;
  const auto art = Artwork::Load(*s, ArtFolder(), error);
  ASSERT_TRUE(art) << error;
  Session session(*s, {});
  std::string pictures;
  for (const auto& p : LoginScenario().TemplatePaths()) pictures += (pictures.empty() ? "" : "|") + p;
  std::vector<NoiseSquare> before;
  for (uint64_t step = 0; step < 12; ++step) {
    const std::vector<NoiseSquare> noise = NoiseAt(s->noise, step);
    ASSERT_EQ(noise.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      const Rect& area = s->noise[i];
      const Rect& r = noise[i].rect;
      EXPECT_TRUE(area.Contains(r.x1, r.y1) && area.Contains(r.x2, r.y2)) << step;
      EXPECT_EQ(r.x2 - r.x1 + 1, std::min(kNoiseSide, area.x2 - area.x1 + 1)) << step;
    }
    EXPECT_TRUE(before.empty() || before[0].rect.x1 != noise[0].rect.x1 || before[0].rect.y1 != noise[0].rect.y1 ||
                before[0].seed != noise[0].seed);
    before = noise;
    engine::Image image(300, 200);
    art->Paint(session.Visible(), {0, 0, 299, 199}, image.pixels.data(), 300, noise);
    // The sprite is whole on top; the noise alone matches no picture, even loosely.
    EXPECT_EQ(vision::FindPic(image.View(), 0, 0, ArtFolder(), picture, "505050", 0.9, 0), "0|40|30") << step;
    engine::Image bare(300, 200);
    art->Paint({}, {0, 0, 299, 199}, bare.pixels.data(), 300, noise);
    EXPECT_EQ(vision::FindPic(bare.View(), 0, 0, ArtFolder(), pictures, "505050", 0.8, 0), vision::kNotFound)
        << step;
  }
}

TEST(ScenarioFile, AFamilyIncludesTheLoginAndExtendsItsScreens) {
  TempFolder folder;
  std::ofstream(folder.path() / "base.scn") << "start a\nnoise 0 0 99 99\nscreen a\nsprite x.bmp 1 2\n";
  std::ofstream(folder.path() / "family.scn")
      << "include base.scn\nnoise 5 6 70 80\nextend a\nsprite y.bmp 3 4\nclick 3 4 9 9 : goto b\nscreen b\n";
  std::ofstream(folder.path() / "bad.scn") << "include base.scn\nextend c\n";
  std::string error;
  const auto s = Scenario::Load(folder.path() / "family.scn", error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->start, "a");
  ASSERT_EQ(s->screens.size(), 2u);
  EXPECT_EQ(s->screens[0].elements.size(), 2u);
  EXPECT_EQ(s->screens[0].handlers.size(), 1u);
  ASSERT_EQ(s->noise.size(), 2u);  // the included file's and its own, on every screen
  EXPECT_EQ(s->noise[1].x1, 5);
  EXPECT_EQ(s->noise[1].y2, 80);
  EXPECT_FALSE(Scenario::Load(folder.path() / "bad.scn", error));
  EXPECT_EQ(error, (folder.path() / "bad.scn").string() + ":2: screen \"c\" is not defined");
}

TEST(ScenarioFile, UnreadableFileIsNamed) {
  std::string error;
  EXPECT_FALSE(Scenario::Load("/nonexistent/x.scn", error));
  EXPECT_EQ(error, "/nonexistent/x.scn: cannot read the scenario");
}

TEST(Artwork, MissingPictureOrWordNamesTheScenarioLine) {
  TempFolder folder;
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"start a\nscreen a\n\nsprite 没有.bmp 1 1\n",
       "t.scn:4: picture \"没有.bmp\" not found in " + ArtFolder()},
      {"start a\nscreen a\nlist l 1 1 10 2 *蓝.bmp *白.bmp 不存在\n",
       "t.scn:3: picture \"不存在蓝.bmp\" not found in " + ArtFolder()},
      {"start a\nscreen a\nword 不在字典 1 1 ffffff\n",
       "t.scn:3: word \"不在字典\" is not in the dictionary"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto s = Scenario::Parse(c.text, "t.scn", error);
    ASSERT_TRUE(s) << error;
    EXPECT_FALSE(Artwork::Load(*s, ArtFolder(), error));
    EXPECT_EQ(error, c.error);
  }
  // A picture that is not a BMP, and a folder without a dictionary.
  std::ofstream(folder / "坏.bmp") << "not a picture";
  std::string error;
  auto s = Scenario::Parse("start a\nscreen a\nsprite 坏.bmp 1 1\n", "t.scn", error);
  EXPECT_FALSE(Artwork::Load(*s, folder.str(), error));
  EXPECT_EQ(error.rfind("t.scn:3: picture \"坏.bmp\" is not readable: ", 0), 0u) << error;
  s = Scenario::Parse("start a\nscreen a\nword 角色选择 1 1 ffffff\n", "t.scn", error);
  EXPECT_FALSE(Artwork::Load(*s, folder.str(), error));
  EXPECT_EQ(error, "t.scn:3: no readable dictionary \"zk.txt\" in " + folder.str());
}

TEST(LoginScenario, DrawsOnlyCatalogNames) {
  std::set<std::string> pictures, words;
  for (const CatalogName& n : CatalogNames()) (n.word ? words : pictures).insert(n.path);
  for (const std::string& path : LoginScenario().TemplatePaths()) EXPECT_TRUE(pictures.count(path)) << path;
  for (const std::string& word : LoginScenario().Words()) EXPECT_TRUE(words.count(word)) << word;
  std::string error;
  EXPECT_TRUE(Artwork::Load(LoginScenario(), ArtFolder(), error)) << error;
}

}  // namespace
}  // namespace orvane::sim
