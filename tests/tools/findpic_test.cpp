#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/engine_object.h"
#include "engine/vision/bmp.h"
#include "engine/vision/dictionary.h"
#include "engine/vision/names.h"
#include "findpic/findpic.h"

namespace orvane::tools {
namespace {

namespace fs = std::filesystem;

void WriteBmp(const fs::path& file, const engine::Image& image) {
  std::ofstream(file, std::ios::binary) << vision::EncodeBmp(image.View());
}

// A noisy 300x200 frame with a 10x10 template cut out at (120, 70); the second template is the same
// with 7 of its 100 pixels changed beyond any delta, so at 0.95 it misses and comes closest at
// (120, 70) with 0.93 matched. A green cross is drawn at (200, 150); the dictionary's "字" is that
// cross (6x6), its "半" the cross with 3 more cells of ink, so 33 of its 36 cells agree there.
class FindPicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("orvane-findpic-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "sub");
    std::mt19937 random(7);
    frame_ = engine::Image(300, 200);
    for (uint32_t& p : frame_.pixels) p = random() & 0xFFFFFF;
    engine::Image exact(10, 10), changed(10, 10);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) exact.At(x, y) = changed.At(x, y) = frame_.At(120 + x, 70 + y);
    for (int i = 0; i < 7; ++i) changed.At(i, i) ^= 0xFFFFFF;
    vision::Glyph cross("字", 6, 6);
    for (int i = 0; i < 6; ++i) {
      cross.SetInk(i, 2);
      cross.SetInk(3, i);
    }
    vision::Glyph half = cross;
    half.label = "半";
    for (auto [x, y] : {std::pair{0, 0}, {5, 5}, {0, 5}}) half.SetInk(x, y);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) frame_.At(200 + x, 150 + y) = cross.Ink(x, y) ? 0x00FF00 : 0x202020;
    std::ofstream(dir_ / "zk.txt", std::ios::binary)
        << vision::kDictionaryHeader << "\n" << vision::Dictionary::FormatEntry(cross) << "\n"
        << vision::Dictionary::FormatEntry(half) << "\n";
    WriteBmp(dir_ / "sub" / "Exact.bmp", exact);
    WriteBmp(dir_ / "changed.bmp", changed);
    WriteBmp(dir_ / "frame.bmp", frame_);
    vision::ClearVisionCaches();
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<engine::EngineObject> Component() {
    auto object = std::make_unique<engine::EngineObject>(std::make_unique<PictureBackend>(frame_));
    object->SetPath(dir_.string());
    object->SetDict(0, "zk.txt");
    return object;
  }

  fs::path dir_;
  engine::Image frame_;
};

TEST_F(FindPicTest, HitIsTheComponentsAnswerAndAMissTellsEachTemplatesBestPlace) {
  auto owner = Component();
  auto& component = *owner;
  FindPicRequest hit{10, 10, 299, 199, "missing.bmp|SUB\\exact.bmp", "101010", 0.9, 0};
  const FindPicOutcome found = TryFindPic(component, hit);
  EXPECT_EQ(found.result, component.FindPicE(10, 10, 299, 199, hit.list, "101010", 0.9, 0));
  EXPECT_EQ(found.result, "1|120|70");
  EXPECT_TRUE(found.best.empty());

  FindPicRequest miss{10, 10, 299, 199, "changed.bmp|missing.bmp", "101010", 0.95, 0};
  const FindPicOutcome missed = TryFindPic(component, miss);
  EXPECT_EQ(missed.result, "-1|-1|-1");
  ASSERT_EQ(missed.best.size(), 2u);
  EXPECT_EQ(missed.best[0].x, 120);
  EXPECT_EQ(missed.best[0].y, 70);
  EXPECT_DOUBLE_EQ(missed.best[0].fraction, 0.93);
  EXPECT_LT(missed.best[1].fraction, 0);  // no picture
  const std::string text = FormatOutcome(miss, missed);
  EXPECT_NE(text.find("0 changed.bmp: 120,70 matched 0.9300"), std::string::npos) << text;

  // At 0.93 the same template is found where the best place said.
  EXPECT_EQ(component.FindPicE(10, 10, 299, 199, "changed.bmp", "101010", 0.93, 0), "0|120|70");
  // A template larger than the region has no place.
  EXPECT_LT(ParseBestPlaces(component.FindPicBest(0, 0, 5, 5, "changed.bmp", "101010"))[0].fraction, 0);
}

TEST_F(FindPicTest, TheFractionShownIsCutSoTheSearchMatchesAtIt) {
  // 2 of 3 pixels: 0.66666… is shown as 0.6666, and the search at 0.6667 would miss.
  engine::Image third(3, 1);
  for (int x = 0; x < 3; ++x) third.At(x, 0) = frame_.At(120 + x, 70);
  third.At(1, 0) ^= 0xFFFFFF;
  WriteBmp(dir_ / "third.bmp", third);
  auto component = Component();
  EXPECT_EQ(component->FindPicBest(0, 0, 299, 199, "third.bmp", "000000"), "120,70,0.6666");
  EXPECT_EQ(component->FindPicE(0, 0, 299, 199, "third.bmp", "000000", 0.6666, 0), "0|120|70");
  EXPECT_EQ(component->FindPicE(0, 0, 299, 199, "third.bmp", "000000", 0.6667, 0), "-1|-1|-1");
}

TEST_F(FindPicTest, WordSearchesToo) {
  auto component = Component();
  const FindPicRequest found{0, 0, 299, 199, "半|字", "", 0.95, 0, "00ff00-000000"};
  EXPECT_EQ(TryFindPic(*component, found).result, "1|200|150");

  const FindPicRequest miss{0, 0, 299, 199, "半|无", "", 0.95, 0, "00ff00-000000"};
  const FindPicOutcome missed = TryFindPic(*component, miss);
  EXPECT_EQ(missed.result, "-1|-1|-1");
  const std::string text = FormatOutcome(miss, missed);
  EXPECT_NE(text.find("best places (colours 00ff00-000000, needed 0.9500)"), std::string::npos) << text;
  EXPECT_NE(text.find("0 半: 200,150 matched 0.9166"), std::string::npos) << text;
  EXPECT_NE(text.find("1 无: not in the dictionary"), std::string::npos) << text;
  // At the fraction shown the word is found.
  EXPECT_EQ(component->FindStrE(0, 0, 299, 199, "半", "00ff00-000000", 0.9166), "0|200|150");

  // Marked with the word's own size: the box is just outside the 6x6 glyph.
  engine::Image region(300, 200, 0);
  MarkOutcome(region, miss, missed, dir_.string());
  EXPECT_EQ(region.At(199, 150), 0xFF3030u);
  EXPECT_EQ(region.At(206, 155), 0xFF3030u);
  EXPECT_EQ(region.At(203, 153), 0u);
}

TEST_F(FindPicTest, MarksLandOnTheBestPlaceInTheRegion) {
  auto owner = Component();
  auto& component = *owner;
  FindPicRequest miss{100, 50, 299, 199, "changed.bmp", "101010", 0.95, 0};
  const FindPicOutcome missed = TryFindPic(component, miss);
  engine::Image region(200, 150, 0);
  MarkOutcome(region, miss, missed, dir_.string());
  // The box is drawn just outside the 10x10 template at region (20, 20).
  EXPECT_EQ(region.At(19, 20), 0xFF3030u);
  EXPECT_EQ(region.At(30, 29), 0xFF3030u);
  EXPECT_EQ(region.At(25, 25), 0u);
}

#ifdef ORVANE_FINDPIC
TEST_F(FindPicTest, ProgramPrintsWhatTheComponentAnswers) {
  auto run = [&](const std::string& args) {
    const std::string command = std::string(ORVANE_FINDPIC) + " --image " + (dir_ / "frame.bmp").string() +
                                " --folder " + dir_.string() + " " + args + " 2>&1";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    const int status = ::pclose(pipe);
    return std::make_pair(WEXITSTATUS(status), out);
  };
  auto [found_code, found] = run("--region 0,0,299,199 --list 'sub/exact.bmp' --delta 000000 --sim 1");
  EXPECT_EQ(found_code, 0);
  EXPECT_EQ(found.rfind("result 0|120|70\n", 0), 0u) << found;

  const fs::path png = dir_ / "out.png";
  auto [missed_code, missed] =
      run("--region 0,0,299,199 --list 'changed.bmp' --delta 101010 --sim 0.95 --out " + png.string());
  EXPECT_EQ(missed_code, 1);
  EXPECT_EQ(missed.rfind("result -1|-1|-1\n", 0), 0u) << missed;
  EXPECT_NE(missed.find("0 changed.bmp: 120,70 matched 0.9300"), std::string::npos) << missed;
  std::ifstream in(png, std::ios::binary);
  std::string signature(8, '\0');
  in.read(signature.data(), 8);
  EXPECT_EQ(signature, std::string("\x89PNG\r\n\x1a\n", 8));

  // Words, read with the folder's dictionary.
  auto [word_code, word] = run("--region 0,0,299,199 --words '半' --colours 00ff00-000000 --sim 0.95");
  EXPECT_EQ(word_code, 1);
  EXPECT_NE(word.find("0 半: 200,150 matched 0.9166"), std::string::npos) << word;
  EXPECT_EQ(run("--region 0,0,299,199 --words '字' --colours 00ff00-000000").first, 0);
  // Words need colours; templates and words are not mixed; one of them must be given.
  for (const char* mistake : {"--region 0,0,9,9 --words '字'",
                              "--region 0,0,9,9 --list a.bmp --words '字' --colours 00ff00-000000",
                              "--region 0,0,9,9 --words '字' --colours 00ff00-000000 --delta 101010",
                              "--region 0,0,9,9"})
    EXPECT_EQ(run(mistake).first, 2) << mistake;
}
#endif

}  // namespace
}  // namespace orvane::tools
