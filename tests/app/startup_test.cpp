#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/install.h"
#include "app/sha256.h"
#include "app/startup.h"
#include "frame/timing.h"
#include "frame/ui_hooks.h"
#include "support/panel_fixture.h"
#include "support/scripted_component.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

struct Box {
  MessageIcon icon;
  std::string text, title;
};

class StartUpTest : public ::testing::Test, public testing::PanelFixture {
 protected:
  testing::ScriptedComponent dm{clock};
  fs::path dir;
  std::vector<Box> boxes;
  int windows_shown = 0;
  int objects_created = 0;
  std::vector<unsigned char> carried = {'c', 'o', 'p', 'y', 0, 1, 2, 3};
  InstallPlan plan;

  void SetUp() override {
    dir = fs::temp_directory_path() / ("orvane-startup-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    SetMessageBoxHook([this](MessageIcon icon, const std::string& text, const std::string& title) {
      boxes.push_back({icon, text, title});
    });
    plan = {carried, dir / "component", "/bin/true"};
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    fs::remove_all(dir);
  }
  // Every object reports `version`, except that object number `odd_one` (from 1) reports `other`.
  StartUpPorts Ports(std::string version, int odd_one = 0, std::string other = "") {
    StartUpPorts ports;
    ports.create_object = [=, this]() -> std::unique_ptr<ComponentObject> {
      ++objects_created;
      if (version == "<none>") return nullptr;
      return dm.NewObject(0, objects_created == odd_one ? other : version);
    };
    ports.install = [this] { InstallComponent(plan); };
    ports.run_main_window = [this] {
      ++windows_shown;
      return 0;
    };
    return ports;
  }
};

TEST_F(StartUpTest, NormalStartBuildsTwoHundredAndTwoInstancesAndReleasesAtExit) {
  StartUpPorts ports = Ports(kComponentVersion);
  ports.run_main_window = [this] {
    ++windows_shown;
    // While the window runs: 200 empty statuses, empty lists, every instance in place.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
      EXPECT_EQ(rt.tables.SlotStatus.Get(slot), "");
      EXPECT_NE(rt.tables.SlotAutomation.Get(slot), nullptr);
    }
    EXPECT_TRUE(rt.tables.SlotWindows.Empty());
    EXPECT_TRUE(rt.tables.TaskThreads.Empty());
    EXPECT_TRUE(rt.tables.AccountLines.Empty());
    EXPECT_NE(rt.tables.SetupAutomation.Get(), nullptr);
    EXPECT_NE(rt.tables.ProbeAutomation.Get(), nullptr);
    return 0;
  };
  EXPECT_EQ(StartUp(rt, ports), 0);
  EXPECT_EQ(windows_shown, 1);
  EXPECT_EQ(objects_created, 202);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(rt.tables.SlotAutomation.Get(1), nullptr);  // released at exit
}

TEST_F(StartUpTest, AKeyAWorkerHeldWhenTheWindowClosedIsReleasedBeforeTheTablesGo) {
  StartUpPorts ports = Ports(kComponentVersion);
  ThreadHandle worker;
  ports.run_main_window = [&] {
    rt.tables.SlotAutomation.Get(1)->BindWindowEx(0x5001, "gdi2", "windows", "windows", "", 0);
    // A key loop between its key-down and its key-up when the window closes.
    std::atomic<bool> down{false};
    worker = rt.StartThread([&](int slot) {
      rt.tables.SlotAutomation.Get(slot)->KeyDown(65);
      down = true;
      PreciseDelay(rt.clock);
    }, 1);
    while (!down.load()) std::this_thread::yield();
    return 0;
  };
  EXPECT_EQ(StartUp(rt, ports), 0);
  EXPECT_TRUE(worker->Finished());
  EXPECT_EQ(dm.Calls(0, "Key"), (std::vector<std::string>{"KeyDown(65)", "KeyUp(65)"}));
  EXPECT_EQ(rt.tables.SlotAutomation.Get(1), nullptr);
}

TEST_F(StartUpTest, AWrongOrMissingComponentInstallsAndEndsBeforeAnyWindow) {
  struct Case {
    std::string version;
    int odd_one;  // which construction sees `other`
    std::string other;
    int objects;  // constructions before the program ended
  } cases[] = {
      {"<none>", 0, "", 1},            // nothing registered: the first construction installs
      {"7.2451", 0, "", 1},
      {"7.245", 0, "", 1},
      {"7.2450 ", 0, "", 1},
      {"7.2450", 150, "", 150},        // one slot's object cannot answer
      {"7.2450", 202, "7.2449", 202},  // the probe's object
  };
  for (const Case& c : cases) {
    boxes.clear();
    windows_shown = objects_created = 0;
    EXPECT_EQ(StartUp(rt, Ports(c.version, c.odd_one, c.other)), 0) << c.version;
    EXPECT_EQ(windows_shown, 0) << c.version;
    EXPECT_EQ(objects_created, c.objects) << c.version;
    ASSERT_EQ(boxes.size(), 1u) << c.version;
    EXPECT_EQ(boxes[0].icon, MessageIcon::Information);
    EXPECT_EQ(boxes[0].text, "初始化完毕,请重新运行程序！");
    EXPECT_EQ(boxes[0].title, "初始化...");
  }
  // The copy was written whole into the private folder, readable by its owner only.
  std::ifstream in(plan.folder / "dm.dll", std::ios::binary);
  EXPECT_EQ(std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}), carried);
  struct stat info {};
  ASSERT_EQ(::stat(plan.folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(StartUpTest, ARegistrationToolThatCannotStartShowsTheErrorAndKeepsTheCopy) {
  plan.registration_tool = dir / "no-such-tool";
  EXPECT_EQ(StartUp(rt, Ports("<none>")), 0);
  EXPECT_EQ(windows_shown, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].icon, MessageIcon::Error);
  EXPECT_EQ(boxes[0].text, "未能成功初始化,请关闭杀软或者使用管理员运行程序！");
  EXPECT_EQ(boxes[0].title, "初始化...");
  EXPECT_TRUE(fs::exists(plan.folder / "dm.dll"));
}

TEST_F(StartUpTest, AFolderOthersControlIsRefusedAndNothingIsRegistered) {
  const fs::path marker = dir / "tool-ran";
  const fs::path tool = dir / "tool.sh";
  std::ofstream(tool) << "#!/bin/sh\ntouch " << marker.string() << "\n";
  fs::permissions(tool, fs::perms::owner_all);
  plan.registration_tool = tool;

  const fs::path shared = dir / "shared";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all);  // world-writable
  const fs::path foreign = dir / "foreign";
  fs::create_directories(foreign);
  ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  const fs::path link = dir / "link";
  fs::create_directory_symlink(dir, link);

  for (const fs::path& folder : {shared, foreign, link}) {
    boxes.clear();
    plan.folder = folder;
    EXPECT_EQ(StartUp(rt, Ports("<none>")), 0);
    ASSERT_EQ(boxes.size(), 1u) << folder;
    EXPECT_EQ(boxes[0].icon, MessageIcon::Error) << folder;
    EXPECT_FALSE(fs::exists(folder / "dm.dll")) << folder;
  }
  EXPECT_FALSE(fs::exists(marker));
  // The private folder itself is accepted, and the tool then runs.
  plan.folder = dir / "private";
  StartUp(rt, Ports("<none>"));
  EXPECT_TRUE(fs::exists(marker));
}

TEST(Sha256, KnownDigests) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
  };
  for (const auto& [text, digest] : cases) {
    EXPECT_EQ(Sha256Hex({reinterpret_cast<const unsigned char*>(text.data()), text.size()}), digest);
  }
}

}  // namespace
}  // namespace orvane
