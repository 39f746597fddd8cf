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

#include "engine/engine_object.h"
#include "engine/vision/bmp.h"
#include "plan_harness.h"
#include "platform/processes.h"
#include "platform/wine_prefixes.h"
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

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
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

  // The X11 taskbar showed a button for each Wine-hosted client, and the login raised them by it.
  const std::string taskbar = ReadText(harness.dir() / "taskbar.out");
  EXPECT_NE(taskbar.find("buttons 3\n"), std::string::npos) << taskbar;
  EXPECT_NE(taskbar.find("raised "), std::string::npos) << taskbar;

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

// One Windows client started as the panel starts it (a Wine prefix of its own), on the login form.
struct WineClient {
  fs::path record;
  int64_t pid = 0;
  WineClient(const fs::path& dir, const std::string& name) : record(dir / ("record-" + name + ".txt")) {
    std::string why;
    const auto prefix = platform::ClientWinePrefix(ORVANE_WINE, ORVANE_TEST_WINE_PREFIXES, &why);
    EXPECT_TRUE(prefix) << why;
    if (!prefix) return;
    const auto started = platform::StartProgram(
        ORVANE_WINE,
        {std::string(ORVANE_SIM_WIN32_DIR) + "/zhengtu.dat", "--templates", (dir / "pictures").string(), "--accounts",
         (dir / "accounts.txt").string(), "--record", record.string()},
        ORVANE_SIM_WIN32_DIR, {"WINEPREFIX=" + prefix->string()}, &why);
    EXPECT_TRUE(started) << why;
    if (started) pid = *started;
  }
  ~WineClient() {
    // The wine program started becomes the client itself.
    if (pid > 0) platform::EndProcess(pid);
  }
  uint64_t Window() const {
    uint64_t window = 0;
    testing::PollUntil(
        [&] {
          const std::string text = ReadText(record);
          if (text.rfind("window ", 0) == 0) window = std::strtoull(text.c_str() + 7, nullptr, 10);
          return window != 0;
        },
        60000);
    return window;
  }
};

TEST(WineEndToEnd, ModifierKeysReachACoveredWineClientAsKeysOfTheirOwn) {
  const fs::path dir = fs::temp_directory_path() / ("orvane-wine-keys-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "pictures");
  ASSERT_EQ(std::system((std::string(ORVANE_SIMGEN) + " " + (dir / "pictures").string() + " > /dev/null").c_str()), 0);
  std::ofstream(dir / "accounts.txt") << "alice=pw\n";
  {
    WineClient behind(dir, "behind");
    const uint64_t window = behind.Window();
    ASSERT_NE(window, 0u) << ReadText(behind.record);
    WineClient front(dir, "front");  // at the same place, over it
    ASSERT_NE(front.Window(), 0u);

    engine::EngineObject dm;
    ASSERT_EQ(dm.BindWindowEx(int64_t(window), "gdi2", "windows", "windows", "", 0), 1);
    dm.MoveTo(861, 278);
    dm.LeftClick();  // the account field takes the focus
    // Shift held types a capital; with Control held the key types nothing (a control character).
    dm.KeyDown(0x10);
    dm.KeyPress('A');
    dm.KeyUp(0x10);
    dm.KeyPress('B');
    dm.KeyDown(0x11);
    dm.KeyPress('C');
    dm.KeyUp(0x11);
    dm.KeyPress(0x0D);
    EXPECT_TRUE(testing::PollUntil([&] { return ReadText(behind.record).find("key Return") != std::string::npos; },
                                   20000));
    const std::string record = ReadText(behind.record);
    EXPECT_TRUE(InOrder(record, {"click 861 278", "key Shift_L", "text account A", "text account Ab",
                                 "key Control_L", "key Return"}))
        << record;
    EXPECT_EQ(record.find("text account Abc"), std::string::npos) << record;
    EXPECT_EQ(ReadText(front.record).find("key "), std::string::npos) << ReadText(front.record);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orvane
