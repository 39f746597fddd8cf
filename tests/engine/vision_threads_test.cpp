// Many objects search at once while a template file is replaced under them.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "engine/vision/bmp.h"
#include "engine/vision/names.h"
#include "engine/vision/vision.h"

namespace orvane::vision {
namespace {

namespace fs = std::filesystem;

TEST(VisionThreadsTest, SearchesRunConcurrentlyWhileATemplateChanges) {
  const fs::path dir = fs::temp_directory_path() / ("orvane-threads-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // An interval of 0 lets the searches notice a new version at once, so reloading really happens
  // alongside them.
  SetRecheckInterval(0);
  ClearVisionCaches();

  std::mt19937 rng(8);
  engine::Image screen(200, 120);
  for (auto& p : screen.pixels) p = rng() & 0xFFFFFF;
  auto cut = [&](int x, int y) {
    engine::Image t(16, 12);
    for (int j = 0; j < 12; ++j)
      for (int i = 0; i < 16; ++i) t.At(i, j) = screen.At(x + i, y + j);
    return EncodeBmp(t.View());
  };
  // Each version is written beside the name and renamed over it, as a deployment replaces files.
  const std::string versions[] = {cut(30, 40), cut(150, 90)};
  // A rename within one folder replaces the name in a single step, so a reader finds either the
  // old picture or the new one, never a half-written file.
  auto install = [&](int v) {
    std::ofstream(dir / "next.bmp", std::ios::binary) << versions[v];
    fs::rename(dir / "next.bmp", dir / "t.bmp");
  };
  install(0);
  std::ofstream(dir / "zk.txt") << "orvane-dictionary 1\nA\t2x1\tc\n";

  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0}, searches{0};
  std::vector<std::thread> threads;
  for (int k = 0; k < 4; ++k)
    threads.emplace_back([&, k] {
      // Odd threads search for exact colours in direction 0, even ones with a tolerance in
      // direction 3. Both pictures come from the screen, so a search must find one of the two
      // places; a miss would mean that a reload was visible half done.
      while (!stop) {
        std::string r = FindPic(screen.View(), 0, 0, dir.string(), "missing.bmp|t.bmp",
                                k % 2 ? "000000" : "050505", 0.9, k % 2 ? 0 : 3);
        if (r != "1|30|40" && r != "1|150|90") ++wrong;
        if (!LoadDictionary(dir.string(), "zk.txt")) ++wrong;
        ++searches;
      }
    });
  // Swaps the pictures 40 times, then waits for 200 searches in total before stopping, so a slow
  // start of the threads cannot leave the test without work.
  for (int i = 0; i < 40; ++i) install(i % 2);
  while (searches < 200) std::this_thread::yield();
  stop = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0);

  SetRecheckInterval(kRecheckMs);
  ClearVisionCaches();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orvane::vision
