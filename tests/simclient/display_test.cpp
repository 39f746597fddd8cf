// The client, launcher and taskbar on a real X server (an Xvfb of our own, the demo's 1920x1080),
// seen and driven by our engine and by the login's own launcher and taskbar steps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "automation/component_library.h"
#include "automation/instance.h"
#include "clients/login_checks.h"
#include "clients/one_click_login.h"
#include "engine/engine_object.h"
#include "engine/x11/x11_backend.h"
#include "platform/processes.h"
#include "platform/windows.h"
#include "sim_test_support.h"
#include "simclient/render.h"
#include "simclient/session.h"
#include "support/panel_fixture.h"
#include "x11_harness.h"
#include "x_property.h"

extern char** environ;

namespace orvane::testing {
namespace {

// Xvfb at the demo's size (the launcher and taskbar places need 1920x1080), started before the
// first test and ended after the last.
const auto* const kXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment("1920x1080x24"));

class SimDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(accounts_ / "sim_accounts.txt") << "alice=secret\nnewbie=pw=new\n";
    setenv("ORVANE_SIM_TEMPLATES", ArtFolder().c_str(), 1);
    setenv("ORVANE_SIM_ACCOUNTS", (accounts_ / "sim_accounts.txt").c_str(), 1);
    unsetenv("ORVANE_SIM_RECORD");
    unsetenv("ORVANE_DESKTOP_PLACES");
  }
  // A client started by the test; its window once painted.
  std::unique_ptr<TestProgram> Client(std::vector<std::string> args, uint64_t& window) {
    auto program = std::make_unique<TestProgram>(std::move(args), ORVANE_SIM_CLIENT);
    window = program->WaitForWindow();
    return program;
  }
  static std::unique_ptr<engine::EngineObject> Bound(uint64_t window) {
    auto dm = std::make_unique<engine::EngineObject>();
    dm->SetPath(ArtFolder());
    dm->SetDict(0, "zk.txt");
    EXPECT_EQ(dm->BindWindowEx(int64_t(window), "gdi2", kBindMouse, "windows", "dx.public.active.api", 0), 1);
    return dm;
  }
  static std::string Record(const std::string& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  TempFolder accounts_;
};

std::string At(int x, int y) { return "0|" + std::to_string(x) + "|" + std::to_string(y); }

TEST_F(SimDisplay, EngineFindsEverySpriteTheClientShowsAndNothingElse) {
  std::string error;
  const auto art = sim::Artwork::Load(LoginScenario(), ArtFolder(), error);
  ASSERT_TRUE(art) << error;
  std::vector<std::string> templates;
  for (const CatalogName& n : CatalogNames())
    if (!n.word) templates.push_back(n.path);

  // Each screen, with the clicks that bring out what shows only on a click.
  const struct {
    const char* screen;
    std::vector<std::pair<int, int>> clicks;
  } cases[] = {
      {"login", {{882, 304}}}, {"dialog_select", {}}, {"select", {}}, {"create", {{219, 648}}}, {"game", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    uint64_t window = 0;
    auto client = Client({"--screen", c.screen}, window);
    ASSERT_NE(window, 0u);
    auto dm = Bound(window);
    sim::Session expected(LoginScenario(), {});
    expected.Goto(c.screen);
    for (auto [x, y] : c.clicks) {
      dm->MoveTo(x, y);
      dm->LeftClick();
      expected.Click(x, y);
    }
    std::vector<std::string> absent;
    for (const std::string& path : templates) {
      const auto shown = expected.Visible();
      const auto it = std::find_if(shown.begin(), shown.end(), [&](const sim::Shown& s) {
        return s.kind == sim::Shown::kSprite && s.name == path;
      });
      if (it == shown.end()) {
        absent.push_back(path);
        continue;
      }
      // Clicks reach the client in the background: wait for its repaint, then the place must be exact.
      const std::string want = At(it->x, it->y);
      std::string got;
      PollUntil([&] { return (got = dm->FindPicE(0, 0, 1279, 799, path, "000000", 0.9, 0)) == want; }, 3000);
      EXPECT_EQ(got, want) << path;
    }
    std::string list;
    for (const auto& path : absent) list += (list.empty() ? "" : "|") + path;
    EXPECT_EQ(dm->FindPicE(0, 0, 1279, 799, list, "505050", 0.9, 0), engine::kNotFound);
    const std::string word = dm->FindStrE(547, 260, 733, 360, "角色选择", "ffc800-303030", 0.9);
    EXPECT_EQ(word, std::string(c.screen) == "select" ? At(600, 300) : engine::kNotFound);
  }
}

TEST_F(SimDisplay, BackgroundClicksAndTypedTextChangeTheScreenAsTheScenarioSays) {
  TempFolder records;
  const std::string record = (records / "client.txt").string(),
                    cover_record = (records / "cover.txt").string();
  uint64_t window = 0, cover = 0;
  auto client = Client({"--pos", "0,0", "--record", record}, window);
  // A second client on top of the first covers it whole.
  auto covering = Client({"--pos", "0,0", "--record", cover_record}, cover);
  ASSERT_NE(window, 0u);
  ASSERT_NE(cover, 0u);
  auto dm = Bound(window);
  auto click = [&](int x, int y) {
    dm->MoveTo(x, y);
    dm->LeftClick();
  };
  auto keypad = [&] {
    return dm->FindPicE(74, 204, 941, 690, kKeypadList, "000000", 0.9, 0) != engine::kNotFound;
  };

  click(861, 278);
  dm->SendString(int64_t(window), "alice");
  ASSERT_TRUE(PollUntil([&] { return Record(record).find("text account alice\n") != std::string::npos; }));
  EXPECT_FALSE(keypad());
  click(882, 304);
  EXPECT_TRUE(PollUntil(keypad));
  dm->SendString(int64_t(window), "secret");
  dm->KeyPress(kEnter);
  EXPECT_TRUE(PollUntil(
      [&] { return dm->FindPicE(394, 301, 624, 462, kLoginDialogList, "000000", 0.9, 0) == At(494, 390); }));
  click(514, 399);
  EXPECT_TRUE(PollUntil(
      [&] { return dm->FindPicE(410, 697, 862, 796, kInGameList, "000000", 0.9, 0) == At(616, 740); }));
  dm->LeftDoubleClick();  // still at 514,399: outside the character entry
  dm->MoveTo(262, 363);
  dm->LeftDoubleClick();
  EXPECT_TRUE(PollUntil(
      [&] { return dm->FindPicE(410, 697, 862, 796, kInGameList, "000000", 0.9, 0) == "1|700|760"; }));
  dm->KeyPress(27);
  EXPECT_TRUE(PollUntil(
      [&] { return dm->FindPicE(3, 2, 1272, 795, "关闭.bmp", "000000", 0.9, 0) == engine::kNotFound; }));

  const std::string lines = Record(record);
  EXPECT_NE(lines.find("text password ******\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("login alice accepted\nscreen dialog_select\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("dclick 262 363\nscreen game\n"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("secret"), std::string::npos);  // a password is never written out
  // The covering client saw none of it.
  EXPECT_EQ(Record(cover_record).find("click"), std::string::npos);
}

// 200 clients must fit on one machine: a client's own memory stays small (its pictures are few and
// it paints in strips, keeping no copy of its window).
TEST_F(SimDisplay, ClientKeepsLittleMemoryOfItsOwn) {
  uint64_t window = 0;
  auto client = Client({"--screen", "create"}, window);
  ASSERT_NE(window, 0u);
  std::ifstream status("/proc/" + std::to_string(client->pid()) + "/status");
  long anonymous_kb = -1;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("RssAnon:", 0) == 0) anonymous_kb = std::atol(line.c_str() + 8);
  }
  EXPECT_GT(anonymous_kb, 0);
  EXPECT_LT(anonymous_kb, 4 * 1024);
}

TEST_F(SimDisplay, WrongPasswordShowsTheRefusalAndBackToTheForm) {
  TempFolder records;
  const std::string record = (records / "client.txt").string();
  uint64_t window = 0;
  auto client = Client({"--record", record}, window);
  auto dm = Bound(window);
  dm->MoveTo(861, 278);
  dm->LeftClick();
  dm->SendString(int64_t(window), "alice");
  dm->MoveTo(882, 304);
  dm->LeftClick();
  dm->SendString(int64_t(window), "Secret");
  dm->KeyPress(kEnter);
  EXPECT_TRUE(PollUntil([&] { return Record(record).find("screen dialog_refused\n") != std::string::npos; }));
  dm->KeyPress(kEnter);
  EXPECT_TRUE(PollUntil([&] { return Record(record).find("screen login\n") != std::string::npos; }));
  EXPECT_EQ(dm->FindPicE(410, 697, 862, 796, kInGameList, "000000", 0.9, 0), engine::kNotFound);
}

// The login's own launcher and taskbar steps, on the real screen.
class DesktopLogin : public SimDisplay, public PanelFixture {
 protected:
  void SetUp() override {
    SimDisplay::SetUp();
    AddRows(2);
    // As the main window sets it up: the whole screen, templates from the program folder.
    auto screen = std::make_shared<AutomationInstance>(std::make_unique<engine::EngineObject>());
    screen->SetPath(ArtFolder());
    rt.tables.SetupAutomation.Set(screen);
    // The launcher waits without a time-out: stop the row if nothing came within 20 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    clock.OnWait([this, deadline](const WaitRecord&) {
      if (std::chrono::steady_clock::now() > deadline) {
        for (int row = 1; row <= 2; ++row) rt.tables.SlotStatus.Set(row, kStopText);
      }
    });
  }
  void TearDown() override {
    for (int64_t pid : ClientPids()) platform::EndProcess(pid);
  }
  // The clients on our display: other people's tests may run clients of their own.
  static std::vector<int64_t> ClientPids() {
    std::vector<int64_t> pids;
    const std::string ours = std::string("DISPLAY=") + std::getenv("DISPLAY");
    for (const auto& p : platform::ListProcesses().value_or(std::vector<platform::ProcessEntry>{})) {
      if (p.image_name != "zhengtu.dat") continue;
      std::ifstream in("/proc/" + std::to_string(p.pid) + "/environ", std::ios::binary);
      for (std::string entry; std::getline(in, entry, '\0');) {
        if (entry == ours) pids.push_back(p.pid);
      }
    }
    return pids;
  }
  static uint64_t WindowOf(int64_t pid) {
    for (const auto& w : platform::ListTopLevelWindows())
      if (w.process_id == pid) return w.window;
    return 0;
  }
};

TEST_F(DesktopLogin, LauncherClicksStartAClientWhoseWindowAppears) {
  form.编辑框2.SetText(ORVANE_SIM_LAUNCHER);
  const DesktopPlaces places;
  for (int row = 1; row <= 2; ++row) {
    LaunchClient(rt, row, places);
    EXPECT_EQ(Status(row), "账密界面");
    std::vector<int64_t> pids;
    ASSERT_TRUE(PollUntil([&] { return (pids = ClientPids()).size() == size_t(row); }, 10000));
    EXPECT_TRUE(PollUntil([&] { return WindowOf(pids.back()) != 0; }, 10000));
    EXPECT_EQ(platform::WindowTitle(WindowOf(pids.back())), "征途");
  }
}

TEST_F(DesktopLogin, LauncherAndTaskbarFollowTheDesktopPlacesFile) {
  TempFolder settings;
  const std::string file = (settings / "desktop_places.ini").string();
  std::ofstream(file)
      << "launcher_x1=200\nlauncher_y1=200\nlauncher_x2=400\nlauncher_y2=260\n"
         "launcher_click_x=420\nlauncher_click_y=230\npassword_click_x=900\npassword_click_y=150\n"
         "taskbar_left=300\ntaskbar_y1=1000\ntaskbar_y2=1040\n";
  setenv("ORVANE_DESKTOP_PLACES", file.c_str(), 1);
  const DesktopPlaces places = DesktopPlaces::Load(file);
  TestProgram taskbar({}, ORVANE_SIM_TASKBAR);
  form.编辑框2.SetText(ORVANE_SIM_LAUNCHER);
  LaunchClient(rt, 1, places);
  EXPECT_EQ(Status(1), "账密界面");
  ASSERT_TRUE(PollUntil([&] { return ClientPids().size() == 1; }, 10000));
  ASSERT_FALSE(taskbar.WaitForLine("buttons 1", 5000).empty());
  ActivateTaskbarButtons(rt, places);
  EXPECT_FALSE(taskbar.WaitForLine("raised ").empty());
}

TEST_F(DesktopLogin, TaskbarShowsOneButtonPerClientLeftToRight) {
  TestProgram taskbar({}, ORVANE_SIM_TASKBAR);
  uint64_t w1 = 0, w2 = 0, w3 = 0;
  auto c1 = Client({}, w1), c2 = Client({}, w2), c3 = Client({}, w3);
  ASSERT_FALSE(taskbar.WaitForLine("buttons 3").empty());
  // Walk the strip as the login does.
  engine::EngineObject screen;
  screen.SetPath(ArtFolder());
  std::vector<int> xs;
  for (int left = 30;;) {
    const std::string hit = screen.FindPicE(left, 1045, 1669, 1079, kTaskbarTemplate, "505050", 0.9, 0);
    if (hit == engine::kNotFound) break;
    xs.push_back(std::atoi(hit.c_str() + 2));
    left = xs.back() + 20;
  }
  EXPECT_EQ(xs.size(), 3u);
  EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
  // The login's own pass clicks every button once; each raises its client.
  ActivateTaskbarButtons(rt, DesktopPlaces{});
  for (pid_t pid : {c1->pid(), c2->pid()}) {
    EXPECT_FALSE(taskbar.WaitForLine("raised " + std::to_string(pid)).empty()) << pid;
  }
  c3->Kill();
  EXPECT_FALSE(taskbar.WaitForLine("buttons 2").empty());
}

TEST_F(SimDisplay, CaptureToolSavesAWindowRegion) {
  uint64_t window = 0;
  auto client = Client({"--screen", "select"}, window);
  TempFolder out;
  const std::string file = (out / "enter.bmp").string();
  char id[32];
  std::snprintf(id, sizeof id, "0x%llx", static_cast<unsigned long long>(window));
  const RunResult r = RunProgram(ORVANE_CAPTURE, {"--id", id, "-r", "616,740,40,18", file});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::ifstream a(file, std::ios::binary),
      b(std::filesystem::path(ArtFolder()) / "进入游戏.bmp", std::ios::binary);
  std::ostringstream sa, sb;
  sa << a.rdbuf();
  sb << b.rdbuf();
  EXPECT_EQ(sa.str(), sb.str());
  EXPECT_EQ(RunProgram(ORVANE_CAPTURE, {"--title", "征途", file}).exit_code, 0);
  EXPECT_EQ(RunProgram(ORVANE_CAPTURE, {"--title", "没有这个窗口", file}).exit_code, 1);
  EXPECT_EQ(RunProgram(ORVANE_CAPTURE, {"--id", id, "-r", "1270,790,40,18", file}).exit_code, 1);

  // By name: the picture lands where the engine looks for it, and the engine finds it there.
  TempFolder kit;
  const RunResult named = RunProgram(
      ORVANE_CAPTURE, {"--id", id, "-r", "616,740,40,18", "--name", "新区功能\\\\起号任务\\\\国家\\\\进入游戏.bmp",
                       "--folder", kit.str()});
  ASSERT_EQ(named.exit_code, 0) << named.err;
  auto dm = Bound(window);
  dm->SetPath(kit.str());
  EXPECT_EQ(dm->FindPicE(0, 0, 1279, 799, "新区功能/起号任务/国家/进入游戏.bmp", "000000", 1.0, 0), At(616, 740));
  // A name no routine uses needs --any; a way out of the folder is refused even then.
  EXPECT_EQ(RunProgram(ORVANE_CAPTURE, {"--id", id, "--name", "别的\\图.bmp", "--folder", kit.str()}).exit_code, 1);
  EXPECT_EQ(RunProgram(ORVANE_CAPTURE, {"--id", id, "--name", "别的\\图.bmp", "--folder", kit.str(), "--any"})
                .exit_code,
            0);
  EXPECT_TRUE(std::filesystem::is_regular_file(kit / "别的/图.bmp"));
  EXPECT_EQ(RunProgram(ORVANE_CAPTURE, {"--id", id, "--name", "..\\图.bmp", "--folder", kit.str(), "--any"})
                .exit_code,
            1);
}

TEST_F(SimDisplay, SearchTryOutAnswersAsTheComponentDoes) {
  uint64_t window = 0;
  auto client = Client({"--screen", "select"}, window);
  // The component this build made, through a registry of the test's own.
  TempFolder config;
  std::string reason;
  ASSERT_TRUE(ComponentRegistry(config / "components").Register(kComponentProgId, ORVANE_COMPONENT_PATH, reason))
      << reason;
  char id[32];
  std::snprintf(id, sizeof id, "0x%llx", static_cast<unsigned long long>(window));
  const std::map<std::string, std::string> env = {{"ORVANE_REGISTRY", (config / "components").string()}};
  auto dm = Bound(window);

  const RunResult hit = RunProgram(
      ORVANE_FINDPIC, {"--id", id, "--region", "0,0,1279,799", "--list", "没有.bmp|进入游戏.bmp", "--delta", "000000",
                       "--sim", "1", "--folder", ArtFolder()}, env);
  ASSERT_EQ(hit.exit_code, 0) << hit.err;
  EXPECT_EQ(hit.out.rfind("result " + dm->FindPicE(0, 0, 1279, 799, "没有.bmp|进入游戏.bmp", "000000", 1.0, 0) + "\n", 0),
            0u)
      << hit.out;
  EXPECT_NE(hit.out.find("result 1|616|740\n"), std::string::npos) << hit.out;

  // A region that holds only part of the button: a miss, with the button's best place inside it.
  TempFolder shots;
  const RunResult miss = RunProgram(ORVANE_FINDPIC,
                                    {"--id", id, "--region", "600,730,640,760", "--list", "进入游戏.bmp", "--folder",
                                     ArtFolder(), "--out", (shots / "miss.png").string()},
                                    env);
  EXPECT_EQ(miss.exit_code, 1) << miss.err;
  EXPECT_EQ(miss.out.rfind("result -1|-1|-1\n", 0), 0u) << miss.out;
  EXPECT_NE(miss.out.find("0 进入游戏.bmp: "), std::string::npos) << miss.out;
  EXPECT_TRUE(std::filesystem::is_regular_file(shots / "miss.png"));
}

// The client shows the keys it holds down on its window, so a run can tell that an ended worker left
// no key held in the game.
TEST_F(SimDisplay, ClientShowsTheKeysItHoldsDown) {
  uint64_t window = 0;
  auto client = Client({"--screen", "game"}, window);
  ASSERT_NE(window, 0u);
  auto dm = Bound(window);
  auto held = [&] { return StringProperty(window, "_ORVANE_HELD_KEYS").value_or("unset"); };
  EXPECT_EQ(held(), "");
  dm->KeyDown('A');
  EXPECT_TRUE(PollUntil([&] { return held() == "a"; })) << held();
  dm->KeyPress(112);  // F1, down and up, while A stays down
  dm->KeyDown(112);
  EXPECT_TRUE(PollUntil([&] { return held() == "a F1" || held() == "F1 a"; })) << held();
  dm->KeyUp('A');
  dm->KeyUp(112);
  EXPECT_TRUE(PollUntil([&] { return held().empty(); })) << held();
}

}  // namespace
}  // namespace orvane::testing
