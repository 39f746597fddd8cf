// Generated pictures and dictionary, the desktop places file, and the template check.
#include "simclient/art.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "clients/one_click_login.h"
#include "engine/vision/dictionary.h"
#include "engine/vision/vision.h"
#include "sim_test_support.h"
#include "simclient/places.h"
#include "templatecheck/check.h"

namespace orvane::sim {
namespace {

namespace fs = std::filesystem;
using testing::ArtFolder;
using testing::TempFolder;

std::vector<std::string> TemplatePaths() {
  std::vector<std::string> paths;
  for (const CatalogName& n : CatalogNames())
    if (!n.word) paths.push_back(n.path);
  return paths;
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every picture on the busy background, one per cell.
struct Mosaic {
  static constexpr int kColumns = 10, kCellW = kTemplateWidth + 7, kCellH = kTemplateHeight + 5;
  engine::Image image;
  std::vector<std::pair<int, int>> places;

  explicit Mosaic(const std::vector<std::string>& paths, int leave_out = -1) {
    const int rows = int(paths.size() + kColumns - 1) / kColumns;
    image = engine::Image(kColumns * kCellW + 3, rows * kCellH + 3);
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) image.At(x, y) = BackgroundPixel(x, y);
    for (size_t i = 0; i < paths.size(); ++i) {
      const int px = 3 + int(i % kColumns) * kCellW, py = 3 + int(i / kColumns) * kCellH;
      places.emplace_back(px, py);
      if (int(i) == leave_out) continue;
      const engine::Image picture = TemplatePicture(paths[i]);
      for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) image.At(px + x, py + y) = picture.At(x, y);
    }
  }
};

TEST(GeneratedPictures, EachIsFoundAtItsOwnPlaceAndNowhereElse) {
  const auto paths = TemplatePaths();
  ASSERT_GT(paths.size(), 50u);
  const Mosaic all(paths);
  for (size_t i = 0; i < paths.size(); ++i) {
    const auto [x, y] = all.places[i];
    EXPECT_EQ(vision::FindPic(all.image.View(), 0, 0, ArtFolder(), paths[i], "000000", 0.9, 0),
              "0|" + std::to_string(x) + "|" + std::to_string(y))
        << paths[i];
    // With its own place painted over, not even the loosest delta the routines use finds it.
    const Mosaic others(paths, int(i));
    EXPECT_EQ(vision::FindPic(others.image.View(), 0, 0, ArtFolder(), paths[i], "505050", 0.9, 0),
              vision::kNotFound)
        << paths[i];
  }
}

TEST(GeneratedPictures, NoneMatchesTheBackground) {
  engine::Image background(1280, 800);
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 1280; ++x) background.At(x, y) = BackgroundPixel(x, y);
  std::string list;
  for (const auto& p : TemplatePaths()) list += (list.empty() ? "" : "|") + p;
  EXPECT_EQ(vision::FindPic(background.View(), 0, 0, ArtFolder(), list, "505050", 0.8, 0), vision::kNotFound);
  // Busy everywhere: no 16x16 block of one colour, and many colours in each 64x64 block.
  for (int by = 0; by + 64 <= 800; by += 64) {
    for (int bx = 0; bx + 64 <= 1280; bx += 64) {
      std::set<uint32_t> colours;
      for (int y = by; y < by + 64; ++y)
        for (int x = bx; x < bx + 64; ++x) colours.insert(background.At(x, y));
      ASSERT_GT(colours.size(), 200u) << bx << "," << by;
    }
  }
}

TEST(GeneratedPictures, SameNamesGiveTheSameFiles) {
  TempFolder again;
  ASSERT_TRUE(WriteArt(again.path(), testing::CatalogArtNames()).empty());
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(again.path())) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const fs::path relative = fs::relative(entry.path(), again.path());
    EXPECT_EQ(Slurp(entry.path()), Slurp(fs::path(ArtFolder()) / relative)) << relative;
  }
  EXPECT_EQ(size_t(files), TemplatePaths().size() + 1);  // and zk.txt
}

TEST(GeneratedDictionary, HoldsEveryCatalogWord) {
  const auto dictionary = vision::Dictionary::Parse(Slurp(fs::path(ArtFolder()) / "zk.txt"), "zk.txt");
  ASSERT_TRUE(dictionary);
  for (const CatalogName& n : CatalogNames()) {
    if (n.word) {
      EXPECT_EQ(dictionary->WithLabel(n.name).size(), 1u) << n.name;
    }
  }
}

TEST(DesktopPlacesFile, ReadAsTheLoginReadsIt) {
  const std::string cases[] = {
      "",
      "launcher_x1=100\nlauncher_click_y=-5\ntaskbar_y1=900\n",
      "password_click_x= 12px\npark_y=abc\nunknown=3\nnot a line\n",
      "launcher_x2=7\r\ntaskbar_left=+40\r\n",
  };
  for (const std::string& text : cases) {
    TempFolder folder;
    const fs::path file = folder / "desktop_places.ini";
    std::ofstream(file, std::ios::binary) << text;
    const Places ours = Places::Load(file);
    const DesktopPlaces login = DesktopPlaces::Load(file);
    const int a[] = {ours.launcher_x1,  ours.launcher_y1,      ours.launcher_x2,
                     ours.launcher_y2,  ours.launcher_click_x, ours.launcher_click_y,
                     ours.password_x1,  ours.password_y1,      ours.password_x2,
                     ours.password_y2,  ours.password_click_x, ours.password_click_y,
                     ours.taskbar_left, ours.taskbar_y1,       ours.taskbar_right,
                     ours.taskbar_y2,   ours.park_x,           ours.park_y};
    const int b[] = {login.launcher_x1,  login.launcher_y1,      login.launcher_x2,
                     login.launcher_y2,  login.launcher_click_x, login.launcher_click_y,
                     login.password_x1,  login.password_y1,      login.password_x2,
                     login.password_y2,  login.password_click_x, login.password_click_y,
                     login.taskbar_left, login.taskbar_y1,       login.taskbar_right,
                     login.taskbar_y2,   login.park_x,           login.park_y};
    for (size_t i = 0; i < std::size(a); ++i) EXPECT_EQ(a[i], b[i]) << "field " << i << " of:\n" << text;
  }
  // No file at all: the defaults, the same on both sides.
  EXPECT_EQ(Places::Load("/nonexistent/places.ini").launcher_click_x, DesktopPlaces{}.launcher_click_x);
}

TEST(TemplateCheck, ListsMissingAndUnreadablePicturesByFamilyAndMissingWords) {
  TempFolder folder;
  ASSERT_TRUE(WriteArt(folder.path(), testing::CatalogArtNames()).empty());
  const auto names = CatalogNames();
  EXPECT_TRUE(tools::CheckTemplateFolder(folder.str(), names).empty());

  fs::remove(folder / "包裹栏.bmp");
  fs::remove(folder / "新区功能/一键创号/荐字.bmp");
  fs::remove(folder / "确定1.bmp");
  std::ofstream(folder / "关闭.bmp", std::ios::binary) << "BM broken";
  // Upper-case letters on disk still serve a lower-case name, as on Windows.
  fs::rename(folder / "fh.bmp", folder / "FH.BMP");
  std::ofstream(folder / "zk.txt", std::ios::binary) << "orvane-dictionary 1\n";

  const auto missing = tools::CheckTemplateFolder(folder.str(), names);
  std::vector<std::string> got;
  for (const auto& m : missing) got.push_back(m.family + " " + m.name + (m.reason == "missing" ? "" : " !"));
  std::vector<std::string> expected = {"common 确定1.bmp", "common 关闭.bmp !", "login 包裹栏.bmp",
                                       "login 新区功能/一键创号/荐字.bmp"};
  // The empty dictionary lacks every catalog word, whichever families add them.
  int words = 0;
  for (const auto& n : names) {
    if (n.word) expected.push_back(n.family + " " + n.name), ++words;
  }
  EXPECT_EQ(got, expected);
  const std::string report = tools::FormatReport(missing, names.size());
  EXPECT_NE(report.find("common: 2 picture(s) missing\n  确定1.bmp\n  关闭.bmp ("), std::string::npos)
      << report;
  EXPECT_NE(report.find("login: 2 picture(s) missing\n  包裹栏.bmp\n  新区功能/一键创号/荐字.bmp\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("zk.txt: " + std::to_string(words) + " word(s) missing\n  角色选择 (common)\n"),
            std::string::npos)
      << report;

  fs::remove(folder / "zk.txt");
  const auto without_dictionary = tools::CheckTemplateFolder(folder.str(), names);
  EXPECT_EQ(without_dictionary.back().reason, "no \"zk.txt\"");
}

}  // namespace
}  // namespace orvane::sim
