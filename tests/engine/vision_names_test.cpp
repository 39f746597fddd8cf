/*
 * Checks how picture names written the Windows way are turned into files of a folder, and how the
 * pictures behind them are cached and searched for. The fixture gives a test its own temporary
 * folder, sets the recheck interval to 0 and empties the caches, which outlive a single test.
 * Tests write files there, ask ResolveName, PlaceForName, GetTemplate or FindPic, and mostly
 * compare paths relative to the folder. Teardown puts the interval back and clears the caches, so
 * that one test's state does not reach the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/vision/bmp.h"
#include "engine/vision/names.h"
#include "engine/vision/vision.h"

namespace orvane::vision {
namespace {

namespace fs = std::filesystem;

class NamesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps simultaneous runs apart and the test name keeps tests apart; whatever
    // an earlier run left under the same name is removed first.
    dir_ = fs::temp_directory_path() /
           ("orvane-names-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Sub" / "Deeper");
    fs::create_directories(dir_ / "日常活动");
    // With an interval of 0 a replaced file is noticed at the next lookup, which the reload test
    // depends on.
    SetRecheckInterval(0);
    ClearVisionCaches();
  }
  void TearDown() override {
    SetRecheckInterval(kRecheckMs);
    ClearVisionCaches();
    fs::remove_all(dir_);
  }
  void Write(const fs::path& rel, const std::string& bytes) {
    std::ofstream(dir_ / rel, std::ios::binary) << bytes;
  }
  void WriteBmp(const fs::path& rel, const engine::Image& img) { Write(rel, EncodeBmp(img.View())); }
  // An empty result stays empty instead of being made relative to the folder, so "" in a case
  // table means that nothing was resolved.
  std::string Rel(const std::string& resolved) {
    return resolved.empty() ? "" : fs::relative(resolved, dir_).generic_string();
  }
  fs::path dir_;
};

TEST_F(NamesTest, ResolvesAsWindowsWould) {
  Write("大将脑袋2.bmp", "x");
  Write("Sub/Close.BMP", "x");
  Write("Sub/Deeper/a.bmp", "x");
  Write("日常活动/日常活动.bmp", "x");
  struct Case {
    const char* name;
    const char* expected;  // relative to the folder; "" for no file
  };
  const Case cases[] = {
      {"大将脑袋2.bmp", "大将脑袋2.bmp"},
      {"大将脑袋2.bmp.", "大将脑袋2.bmp"},
      {"大将脑袋2.bmp. .", "大将脑袋2.bmp"},
      {"大将脑袋2.BMP", "大将脑袋2.bmp"},
      {"sub\\close.bmp", "Sub/Close.BMP"},
      {"SUB\\\\CLOSE.bmp", "Sub/Close.BMP"},
      {"sub//\\close.bmp", "Sub/Close.BMP"},
      {"\\sub\\close.bmp", "Sub/Close.BMP"},
      {"sub.\\deeper \\A.bmp", "Sub/Deeper/a.bmp"},
      {"sub\\.\\close.bmp", "Sub/Close.BMP"},
      {"日常活动\\\\日常活动.bmp", "日常活动/日常活动.bmp"},
      {"", ""},
      {" . ", ""},
      {"missing.bmp", ""},
      {"sub", ""},                      // a folder is not a picture
      {"close.bmp", ""},                // not in the top folder
      {"sub\\..\\大将脑袋2.bmp", ""},  // no climbing out
  };
  for (const Case& c : cases)
    EXPECT_EQ(Rel(ResolveName(dir_.string(), c.name)), c.expected) << c.name;
}

TEST_F(NamesTest, APictureSavedForANameIsWhatTheNameThenResolvesTo) {
  Write("Sub/Close.BMP", "x");
  std::string reason;
  // Existing folders and files are taken in their own letter case; missing folders are created.
  EXPECT_EQ(Rel(PlaceForName(dir_.string(), "SUB\\close.bmp", reason)), "Sub/Close.BMP");
  // The space after "deeper" is dropped and the existing Deeper is reused, so 新区功能 is the one
  // folder that has to be created.
  EXPECT_EQ(Rel(PlaceForName(dir_.string(), "sub\\deeper \\新区功能\\起号.bmp", reason)),
            "Sub/Deeper/新区功能/起号.bmp");
  EXPECT_TRUE(fs::is_directory(dir_ / "Sub/Deeper/新区功能"));
  for (const char* name : {"sub\\deeper\\新区功能\\起号.bmp", "NEW\\.\\Two\\Pic.bmp."}) {
    const std::string place = PlaceForName(dir_.string(), name, reason);
    ASSERT_FALSE(place.empty()) << name << ": " << reason;
    Write(fs::relative(place, dir_), "y");
    // Saving and looking up must agree: ResolveName has to return the very string PlaceForName
    // gave before the file was written.
    EXPECT_EQ(ResolveName(dir_.string(), name), place) << name;
  }

  // Nothing is ever written outside the folder, whatever the name says.
  fs::create_directories(dir_ / "outside");
  fs::create_directories(dir_ / "inside");
  // The link lies inside the folder but leads out of it, so "away\x.bmp" must be refused although
  // it has no ".." and no root.
  fs::create_directory_symlink(dir_ / "outside", dir_ / "inside" / "away");
  for (const char* name : {"..\\x.bmp", "sub\\..\\..\\x.bmp", "\\x.bmp", "/tmp/x.bmp", "C:\\x.bmp", "",
                           "away\\x.bmp"}) {
    EXPECT_EQ(PlaceForName((dir_ / "inside").string(), name, reason), "") << name;
    EXPECT_FALSE(reason.empty());
  }
  EXPECT_TRUE(fs::is_empty(dir_ / "outside"));
}

TEST_F(NamesTest, PrefersTheExactSpellingAmongCaseTwins) {
  Write("a.bmp", "lower");
  Write("A.bmp", "upper");
  EXPECT_EQ(Rel(ResolveName(dir_.string(), "A.bmp")), "A.bmp");
  EXPECT_EQ(Rel(ResolveName(dir_.string(), "a.bmp")), "a.bmp");
  // "a.BMP" matches neither file exactly, so byte order decides: 'A' is 0x41 and 'a' is 0x61.
  EXPECT_EQ(Rel(ResolveName(dir_.string(), "a.BMP")), "A.bmp");  // first in byte order
}

TEST_F(NamesTest, TemplatesAreSharedAndReloadedWhenTheFileChanges) {
  WriteBmp("t.bmp", engine::Image(3, 2, 0x112233));
  auto first = GetTemplate(dir_.string(), "t.bmp");
  ASSERT_TRUE(first);
  EXPECT_EQ(first, GetTemplate(dir_.string(), "T.BMP."));  // another spelling of the same file
  EXPECT_EQ(first.get(), GetTemplate(dir_.string(), "t.bmp").get());

  WriteBmp("t.bmp", engine::Image(4, 2, 0x445566));
  auto second = GetTemplate(dir_.string(), "t.bmp");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->width(), 4);
  EXPECT_EQ(first->width(), 3);  // holders of the old picture keep it

  Write("t.bmp", "not a picture");
  EXPECT_FALSE(GetTemplate(dir_.string(), "t.bmp"));
  fs::remove(dir_ / "t.bmp");
  EXPECT_FALSE(GetTemplate(dir_.string(), "t.bmp"));
  // After a broken file and a missing one, a good file under the same name must load again: a
  // failure may not stick in the cache.
  WriteBmp("t.bmp", engine::Image(5, 1, 0));
  ASSERT_TRUE(GetTemplate(dir_.string(), "t.bmp"));
  EXPECT_EQ(GetTemplate(dir_.string(), "t.bmp")->width(), 5);
}

TEST_F(NamesTest, WithoutRecheckTheCachedPictureIsUsed) {
  // Overrides the fixture's 0, so the 4 pixel wide replacement goes unnoticed and the same shared
  // object comes back.
  SetRecheckInterval(3600 * 1000);
  WriteBmp("t.bmp", engine::Image(3, 2, 0));
  auto first = GetTemplate(dir_.string(), "t.bmp");
  WriteBmp("t.bmp", engine::Image(4, 2, 0));
  EXPECT_EQ(GetTemplate(dir_.string(), "t.bmp"), first);
}

TEST_F(NamesTest, FindPicKeepsIndicesOfEmptyMissingAndRefusedNames) {
  engine::Image screen(40, 30, 0);
  std::mt19937 rng(5);
  // Random colours make it practically certain that the 6x5 piece cut out at (21, 17) matches
  // nowhere else.
  for (auto& p : screen.pixels) p = rng() & 0xFFFFFF;
  engine::Image tpl(6, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) tpl.At(x, y) = screen.At(21 + x, 17 + y);
  WriteBmp("Sub/hit.bmp", tpl);
  Write("bad.bmp", "BM nonsense");
  const std::string folder = dir_.string();
  // The empty, missing and unreadable names still take up indices 0, 1 and 2, so the hit is number
  // 3. The place includes the caller's offset: 21 + 100 = 121 and 17 - 10 = 7.
  EXPECT_EQ(FindPic(screen.View(), 100, -10, folder, "|missing.bmp|bad.bmp|sub\\\\HIT.bmp.", "000000",
                    0.9, 0),
            "3|121|7");
  EXPECT_EQ(FindPic(screen.View(), 0, 0, folder, "sub/hit.bmp", "000000", 0.9, 3), "0|21|17");
  EXPECT_EQ(FindPic(screen.View(), 0, 0, folder, "|missing.bmp", "000000", 0.9, 0), kNotFound);
  EXPECT_EQ(FindPic(screen.View(), 0, 0, folder, "", "000000", 0.9, 0), kNotFound);
  // A malformed colour, with five digits or with a letter that is not hexadecimal, finds nothing
  // even though the picture is there.
  EXPECT_EQ(FindPic(screen.View(), 0, 0, folder, "sub/hit.bmp", "00000", 0.9, 0), kNotFound);
  EXPECT_EQ(FindPic(screen.View(), 0, 0, folder, "sub/hit.bmp", "zz0000", 0.9, 0), kNotFound);
  // A template larger than the region never matches.
  EXPECT_EQ(FindPic(screen.Crop(21, 17, 6, 4), 0, 0, folder, "sub/hit.bmp", "000000", 0.0, 0),
            kNotFound);
  EXPECT_EQ(FindPic(screen.Crop(21, 17, 6, 5), 0, 0, folder, "sub/hit.bmp", "000000", 1.0, 0),
            "0|0|0");
}

}  // namespace
}  // namespace orvane::vision
