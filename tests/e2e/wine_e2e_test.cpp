// The Windows build of the simulated launcher and client under Wine, driven by the real panel as an
// operator would drive the game's clients: login, a key loop in the background, capture of covered
// windows. Needs wine and the mingw-w64 build (label wine).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/vision/bmp.h"
#include "plan_harness.h"
#include "x11_harness.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether `wanted` appears in `record` in this order, other lines allowed between.
bool InOrder(const std::string& record, const std::vector<std::string>& wanted) {
  size_t next = 0;
  for (const std::string& line : Lines(record)) {
    if (next < wanted.size() && line == wanted[next]) ++next;
  }
  return next == wanted.size();
}

std::optional<engine::Image> ReadBmp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string data = bytes.str();
  std::string reason;
  return vision::DecodeBmp(reinterpret_cast<const uint8_t*>(data.data()), data.size(), reason);
}

TEST(WineEndToEnd, WindowsClientsLogInTakeEveryKeyInTheBackgroundAndCaptureCovered) {
  testing::PlanHarness harness(3, "login.scn", testing::Clients::kWine);
  const testing::PanelRun run = harness.Run(
      "login 400\n"
      "tick 1,3\n"
      "select 组合框10 F1到F7\n"
      "press 键2\n"
      "sleep 10\n"
      "stop\n"
      "wait rows 1,3 status 停止 20\n"
      "rows\n",
      0.1, 600);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  for (int row = 1; row <= 3; ++row) {
    const std::string line = "row " + std::to_string(row) + " player" + std::to_string(row) + ": ";
    EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
  }
  EXPECT_NE(run.output.find("row 2 player2: 游戏已登录\n"), std::string::npos) << run.output;
  ASSERT_EQ(run.records.size(), 3u);

  // One whole pass of the loop, every key in order (the 2 key types a character: no field has the
  // focus in the game), in both ticked rows' clients; none of its keys in row 2's.
  const std::string two = "text (no field) 1 bytes";
  std::vector<std::string> pass = {"key Tab", two, "key F1", "key F2", "key Tab", two, "key F3"};
  for (const char* f : {"F4", "F5", "F6", "F7"}) {
    pass.insert(pass.end(), {"key Tab", two, std::string("key ") + f});
  }
  pass.insert(pass.end(), {"key Tab", two, "key F8"});
  for (int slot : {1, 3}) EXPECT_TRUE(InOrder(run.Record(slot), pass)) << "slot " << slot << ":\n" << run.Record(slot);
  for (const std::string& line : Lines(run.Record(2))) {
    EXPECT_TRUE(line.rfind("key F", 0) != 0 && line.rfind("key Tab", 0) != 0) << run.Record(2);
  }

  // The clients lie on one another at the same place: each window's own copy shows its bag picture
  // where the game screen draws it, whatever covers it.
  const auto bag = ReadBmp(harness.dir() / "pictures" / "包裹栏.bmp");
  ASSERT_TRUE(bag);
  for (int slot = 1; slot <= 3; ++slot) {
    const std::vector<std::string> lines = Lines(run.Record(slot));
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines[0].rfind("window ", 0), 0u) << lines[0];
    const fs::path out = harness.dir() / ("capture-" + std::to_string(slot) + ".bmp");
    const std::string command = std::string(ORVANE_CAPTURE) + " --id " + lines[0].substr(7) + " -r 700,760," +
                                std::to_string(bag->width) + "," + std::to_string(bag->height) + " " +
                                out.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto captured = ReadBmp(out);
    ASSERT_TRUE(captured);
    ASSERT_EQ(captured->width, bag->width);
    ASSERT_EQ(captured->height, bag->height);
    int wrong = 0;
    for (int y = 0; y < bag->height; ++y)
      for (int x = 0; x < bag->width; ++x) wrong += (captured->At(x, y) & 0xffffff) != (bag->At(x, y) & 0xffffff);
    EXPECT_EQ(wrong, 0) << "slot " << slot;
  }
}

}  // namespace
}  // namespace orvane

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new orvane::testing::XvfbEnvironment);
  return RUN_ALL_TESTS();
}
