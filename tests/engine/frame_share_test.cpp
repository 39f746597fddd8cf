// A component object's searches that share one captured frame: which searches may, and that the
// answers are those of the frame they read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/engine_object.h"
#include "engine/vision/bmp.h"

namespace orvane::engine {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 200, kHeight = 100;
constexpr int64_t kAge = 10'000;

// A small picture, and a window that shows it at a new place at every capture: capture k (from 1)
// has it at x = 8 * k, y = 90 (its bottom rows at the window's lower edge), so an answer tells
// which capture it was read from.
Image Picture() {
  Image p(6, 10);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.At(x, y) = Rgb(uint8_t(40 * x), uint8_t(25 * y), 200);
  return p;
}

class MovingPicture final : public InputlessBackend {
 public:
  explicit MovingPicture(int& captures) : captures_(captures) {}
  bool Size(int& w, int& h) override {
    w = kWidth;
    h = kHeight;
    return true;
  }
  bool Capture(int x, int y, int w, int h, Image& out) override {
    ++captures_;
    Image screen(kWidth, kHeight, 0x102030);
    const Image p = Picture();
    for (int j = 0; j < p.height; ++j)
      for (int i = 0; i < p.width; ++i) screen.At(8 * captures_ + i, 90 + j) = p.At(i, j);
    out = Image(w, h);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) out.At(i, j) = screen.At(x + i, y + j);
    return true;
  }

 private:
  int& captures_;
};

class FrameShare : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("orvane-frame-share-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    std::ofstream(folder_ / "p.bmp", std::ios::binary) << vision::EncodeBmp(Picture().View());
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::unique_ptr<EngineObject> Object(int64_t age = kAge) {
    auto o = std::make_unique<EngineObject>(std::make_unique<MovingPicture>(captures_));
    o->SetPath(folder_.string());
    o->ShareFrames(age, [this] { return now_us_; });
    return o;
  }
  std::string Find(EngineObject& o, int x1, int y1, int x2, int y2) {
    return o.FindPicE(x1, y1, x2, y2, "p.bmp", "000000", 1.0, 0);
  }
  // Where capture k shows the picture.
  static std::string At(int k) { return "0|" + std::to_string(8 * k) + "|90"; }

  fs::path folder_;
  int captures_ = 0;
  int64_t now_us_ = 5'000'000;
};

TEST_F(FrameShare, ASearchSoonAfterAnotherReadsItsFrameWhenItHoldsTheRegion) {
  struct Case {
    const char* what;
    int x1, y1, x2, y2;  // the second search's region; the first is the whole window
    int64_t later_us;
    int captures;  // in all, after both
    const char* answer;
  };
  const Case cases[] = {
      {"the same region at once", 0, 0, kWidth - 1, kHeight - 1, 0, 1, "0|8|90"},
      {"a region inside it", 4, 80, 60, 99, 0, 1, "0|8|90"},
      {"inside once clipped to the window", 2, 50, 500, 400, 0, 1, "0|8|90"},
      {"at its greatest age", 0, 0, kWidth - 1, kHeight - 1, kAge, 1, "0|8|90"},
      {"just past it", 0, 0, kWidth - 1, kHeight - 1, kAge + 1, 2, "0|16|90"},
  };
  for (const Case& c : cases) {
    captures_ = 0;
    auto o = Object();
    EXPECT_EQ(Find(*o, -10, -10, 500, 500), At(1)) << c.what;
    now_us_ += c.later_us;
    EXPECT_EQ(Find(*o, c.x1, c.y1, c.x2, c.y2), c.answer) << c.what;
    EXPECT_EQ(captures_, c.captures) << c.what;
  }
}

TEST_F(FrameShare, ARegionTheFrameDoesNotHoldIsCaptured) {
  auto o = Object();
  EXPECT_EQ(Find(*o, 0, 50, 100, 99), At(1));
  // Reaches one pixel past the frame on each side in turn.
  EXPECT_EQ(Find(*o, 0, 49, 100, 99), At(2));
  EXPECT_EQ(Find(*o, 0, 49, 101, 99), At(3));
  // The last frame holds the whole window now: a search inside it reads it.
  EXPECT_EQ(Find(*o, 0, 0, kWidth - 1, kHeight - 1), At(4));
  EXPECT_EQ(Find(*o, 0, 49, 101, 99), At(4));
  EXPECT_EQ(captures_, 4);
}

TEST_F(FrameShare, NoFrameTakenBeforeInputServesASearchAfterIt) {
  struct Input {
    const char* what;
    void (*send)(EngineObject&);
  };
  const Input inputs[] = {
      {"MoveTo", [](EngineObject& o) { o.MoveTo(5, 5); }},
      {"LeftClick", [](EngineObject& o) { o.LeftClick(); }},
      {"RightClick", [](EngineObject& o) { o.RightClick(); }},
      {"LeftDoubleClick", [](EngineObject& o) { o.LeftDoubleClick(); }},
      {"WheelDown", [](EngineObject& o) { o.WheelDown(); }},
      {"KeyPress", [](EngineObject& o) { o.KeyPress(48); }},
      {"KeyDown", [](EngineObject& o) { o.KeyDown(16); }},
      {"KeyUp", [](EngineObject& o) { o.KeyUp(16); }},
      {"SendString", [](EngineObject& o) { o.SendString(0, "2"); }},
  };
  for (const Input& input : inputs) {
    captures_ = 0;
    auto o = Object();
    EXPECT_EQ(Find(*o, 0, 0, kWidth - 1, kHeight - 1), At(1)) << input.what;
    input.send(*o);
    EXPECT_EQ(Find(*o, 0, 0, kWidth - 1, kHeight - 1), At(2)) << input.what;
    // The frame taken after the input serves again.
    EXPECT_EQ(Find(*o, 0, 0, kWidth - 1, kHeight - 1), At(2)) << input.what;
    EXPECT_EQ(captures_, 2) << input.what;
  }
}

TEST_F(FrameShare, FramesServeOnlyTheObjectTheyWereTakenFor) {
  auto a = Object(), b = Object();
  EXPECT_EQ(Find(*a, 0, 0, kWidth - 1, kHeight - 1), At(1));
  EXPECT_EQ(Find(*b, 0, 0, kWidth - 1, kHeight - 1), At(2));
  EXPECT_EQ(Find(*a, 0, 0, kWidth - 1, kHeight - 1), At(1));
  EXPECT_EQ(captures_, 2);
  // Without sharing (an object given its own backend, unless asked) every search captures.
  auto c = Object(0);
  EXPECT_EQ(Find(*c, 0, 0, kWidth - 1, kHeight - 1), At(3));
  EXPECT_EQ(Find(*c, 0, 0, kWidth - 1, kHeight - 1), At(4));
}

}  // namespace
}  // namespace orvane::engine
