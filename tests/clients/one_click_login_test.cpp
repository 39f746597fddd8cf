#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "clients/one_click_login.h"
#include "clients/processes_windows.h"
#include "frame/stops.h"
#include "panel/program_end.h"
#include "platform/processes.h"
#include "support/panel_fixture.h"
#include "support/scripted_component.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

using testing::Points;
using testing::World;

class OneClick : public ::testing::Test, public testing::PanelFixture {
 protected:
  testing::ScriptedComponent dm{clock};
  fs::path dir = fs::temp_directory_path() / ("orvane-login-" + std::to_string(::getpid()));
  std::vector<int64_t> fake_clients;
  LoginSetup setup;

  void SetUp() override {
    std::vector<ProcessId> running;
    ListProcessesByName(kGameImageName, running);
    if (!running.empty()) GTEST_SKIP() << "game clients of another run are present";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "accounts.txt") << "a=1\r\nb=2\r\nc=3\r\n";
    form.编辑框1.SetText((dir / "accounts.txt").string());
    dm.InstallInto(rt, 3);
    rt.tables.SlotWindows.Clear();
    setup.program_folder = dir.string();
    // Every client that gets a thread is already in the game, so its thread ends at once.
    for (int slot = 1; slot <= 3; ++slot) dm.Window(slot).Show("包裹栏.bmp", 600, 750);
  }
  void TearDown() override {
    for (int64_t pid : fake_clients) ::kill(static_cast<pid_t>(pid), SIGKILL);
    fs::remove_all(dir);
  }
  // A process whose image name is the game client's, doing nothing.
  void StartFakeClients(int count) {
    fs::copy_file("/bin/sleep", dir / "zhengtu.dat", fs::copy_options::overwrite_existing);
    for (int i = 0; i < count; ++i) {
      auto pid = platform::StartProgram((dir / "zhengtu.dat").string(), {"60"}, dir.string());
      ASSERT_TRUE(pid);
      fake_clients.push_back(*pid);
    }
  }
  // The launcher of the screen: "陆.bmp" leads to "密码陆.bmp", whose click opens the account form.
  void LauncherAppears() {
    World& screen = dm.Screen();
    screen.Show("陆.bmp", 1300, 700);
    screen.OnClickAt(1482, 716, 1482, 716, [](World& w) {
      w.Hide("陆.bmp");
      w.Show("密码陆.bmp", 1130, 440);
    });
    screen.OnClickAt(1356, 119, 1356, 119, [](World& w) { w.Hide("密码陆.bmp"); });
  }
  void AwaitThreads() {
    for (const ThreadHandle& t : rt.tables.TaskThreads.Snapshot()) ASSERT_TRUE(t->WaitFinished(5'000));
  }
};

TEST_F(OneClick, NoClientPathWaitsForTheLauncherUntilStopAll) {
  dm.After(10'000, [&] { StopAll(rt); });
  OneClickLogin(rt, setup);
  rt.WaitForBackground();
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(Status(r), "停止") << r;
  EXPECT_TRUE(rt.tables.TaskThreads.Empty());  // the login ended before starting any worker
  EXPECT_TRUE(dm.Calls(1, "BindWindowEx").empty());
}

TEST_F(OneClick, ClicksThroughTheLauncherAndTheTaskbarThenStartsEveryRow) {
  StartFakeClients(2);
  LauncherAppears();
  dm.Screen().Show("工具栏征途.bmp", 100, 1050);
  dm.Screen().Show("工具栏征途.bmp", 300, 1050);
  // Check boxes play no part: unchecking every row once the list is loaded changes nothing.
  dm.After(100, [&] { form.超级列表框1.SetAllChecked(false); });

  std::vector<std::string> row1, row3;
  form.notifier.Subscribe([&](const FormChange& c) {
    if (c.kind != FormChangeKind::Cell || c.column != 4) return;
    if (c.row == 1) row1.push_back(Status(1));
    if (c.row == 3) row3.push_back(Status(3));
  });
  OneClickLogin(rt, setup);
  AwaitThreads();

  // Two clients run for three rows: one is started, for row 1.
  EXPECT_EQ(row1, (std::vector<std::string>{"正在打开窗口", "账密界面", "游戏已登录"}));
  // The last row is marked started once.
  EXPECT_EQ(row3, (std::vector<std::string>{"开始运行", "游戏已登录"}));
  // Each taskbar button is clicked once, left to right, then the mouse is parked.
  EXPECT_EQ(dm.Clicks(0), (Points{{1482, 716}, {1356, 119}, {100, 1050}, {300, 1050}}));
  EXPECT_EQ(dm.Calls(0, "MoveTo").back(), "MoveTo(1643,323)");
  // Without a display the clients have no windows: binding stops at slot 1, after its folder.
  EXPECT_EQ(dm.Calls(1, "SetPath"), (std::vector<std::string>{"SetPath(" + dir.string() + ")"}));
  EXPECT_TRUE(dm.Calls(2, "SetPath").empty());
  // Every row gets its post-login thread.
  EXPECT_EQ(rt.tables.TaskThreads.Count(), 3);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(Status(r), "游戏已登录") << r;
  EXPECT_EQ(rt.tables.AccountLines.Snapshot(), (std::vector<std::string>{"a=1", "b=2", "c=3"}));
}

TEST_F(OneClick, EnoughClientsRunningStartsNoneAndASecondPressIsRefused) {
  StartFakeClients(3);
  bool nested_done = false;
  dm.After(1, [&] {
    OneClickLogin(rt, setup);  // pressed again from inside the running login's wait
    nested_done = true;
  });
  OneClickLogin(rt, setup);
  AwaitThreads();
  EXPECT_TRUE(nested_done);
  // The refused press did nothing: slot 1 got its folder from one login only.
  EXPECT_EQ(dm.Calls(1, "SetPath").size(), 1u);
  EXPECT_TRUE(dm.Calls(0, "FindPicE(1292").empty());  // no launcher was waited for
  EXPECT_EQ(rt.tables.SlotProcessIds.Count(), 3);
  EXPECT_EQ(rt.tables.TaskThreads.Count(), 3);  // one login's threads only
}

TEST_F(OneClick, ALoginAfterStopAllIsNotEndedByTheOldStop) {
  StartFakeClients(3);
  // What an earlier 全部停止 leaves behind in every row it stopped.
  for (int slot = 1; slot <= 3; ++slot) rt.tables.SlotStatus.Set(slot, "停止");
  OneClickLogin(rt, setup);
  AwaitThreads();
  EXPECT_EQ(rt.tables.TaskThreads.Count(), 3);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(Status(r), "游戏已登录") << r;
}

TEST(DesktopPlaces, ASettingsFileMovesOnlyWhatItNames) {
  const fs::path file = fs::temp_directory_path() / ("orvane-places-" + std::to_string(::getpid()));
  std::ofstream(file) << "taskbar_y1=700\nlauncher_click_x=10\nnonsense=3\n";
  const DesktopPlaces places = DesktopPlaces::Load(file);
  EXPECT_EQ(places.taskbar_y1, 700);
  EXPECT_EQ(places.launcher_click_x, 10);
  EXPECT_EQ(places.taskbar_y2, 1079);
  EXPECT_EQ(DesktopPlaces::Load(file.string() + ".missing").launcher_x1, 1292);
  fs::remove(file);
}

TEST(DesktopPlaces, AWrongLineChangesNothingAndIsReportedWithItsNumber) {
  const DesktopPlaces built_in;
  auto with = [&](int DesktopPlaces::*field, int value) {
    DesktopPlaces p = built_in;
    p.*field = value;
    return p;
  };
  const struct {
    std::string text;
    DesktopPlaces places;
    std::string problem;  // empty: none
  } cases[] = {
      // A value that is not a whole number was read as what its digits said, or as 0.
      {"park_y=abc\n", built_in, "places:1: park_y: \"abc\" is not a whole number"},
      {"\npassword_click_x= 12px\n", built_in, "places:2: password_click_x: \"12px\" is not a whole number"},
      {"taskbar_y1=99999999999\n", built_in, "places:1: taskbar_y1: \"99999999999\" is not a whole number"},
      {"launcher_x 1=5\n", built_in, "places:1: \"launcher_x 1\" is not the name of a place"},
      {"taskbar_y1=5\r\nnot a line\r\n", with(&DesktopPlaces::taskbar_y1, 5), "places:2: not name=value"},
      // What an operator writes by hand is read as meant, without a word.
      {" taskbar_left = +40 \r\n", with(&DesktopPlaces::taskbar_left, 40), ""},
      {"\xEF\xBB\xBFlauncher_x1=7", with(&DesktopPlaces::launcher_x1, 7), ""},
      {"launcher_click_y=-5\n", with(&DesktopPlaces::launcher_click_y, -5), ""},
      {"# moved for the second screen\n; old: 1292\n\n \t\n", built_in, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> problems;
    EXPECT_TRUE(DesktopPlaces::Parse(c.text, "places", &problems) == c.places) << c.text;
    EXPECT_EQ(problems, c.problem.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.problem})
        << c.text;
  }
}

}  // namespace
}  // namespace orvane
