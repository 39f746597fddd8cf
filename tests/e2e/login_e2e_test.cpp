// The one-click login end to end: our component, the simulated launcher, taskbar and clients, under
// an Xvfb of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "automation/instance.h"
#include "clients/one_click_login.h"
#include "clients/processes_windows.h"
#include "engine/engine_object.h"
#include "frame/stops.h"
#include "tasks/task_buttons.h"
#include "form/form_model.h"
#include "x11_harness.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

using testing::PollUntil;
using testing::TestProgram;

// The folder name depends on the process id alone, so the tests of one program run share a path;
// both SetUp and TearDown clear it, and no record of an earlier test can satisfy a later search.
class LoginEndToEnd : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("orvane-e2e-" + std::to_string(::getpid()));
  FormModel form;
  RealClock clock;
  // Declared after form and clock, so it is destroyed before them.
  std::unique_ptr<Runtime> rt;
  std::unique_ptr<TestProgram> taskbar;
  LoginSetup setup;

  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir / "pictures");
    ASSERT_EQ(std::system((std::string(ORVANE_SIMGEN) + " " + (dir / "pictures").string() + " > /dev/null").c_str()), 0);
    ::setenv("ORVANE_SIM_TEMPLATES", (dir / "pictures").c_str(), 1);
    ::setenv("ORVANE_SIM_ACCOUNTS", (dir / "sim_accounts.txt").c_str(), 1);
    ::setenv("ORVANE_SIM_RECORD", (dir / "record-{pid}.txt").c_str(), 1);
    // These are the passwords the clients accept, while Accounts writes what the panel will use.
    // The two files may therefore disagree: bob is pw2 here and "wrong" in the first test.
    std::ofstream(dir / "sim_accounts.txt") << "alice=pw1\nbob=pw2\ncarol=pw3\nnew1=n1=new\nnew2=n2=new\n";

    rt = std::make_unique<Runtime>(form, clock);
    // Only slots 1 to 3 get an automation object here, which covers the longest account list used
    // below.
    for (int slot = 1; slot <= 3; ++slot) {
      rt->tables.SlotAutomation.Set(slot, std::make_shared<AutomationInstance>(
                                              std::make_unique<engine::EngineObject>()));
    }
    // As the window's creation does for the screen instance.
    auto screen = std::make_shared<AutomationInstance>(std::make_unique<engine::EngineObject>());
    screen->SetPath((dir / "pictures").string());
    screen->SetDict(0, "zk.txt");
    rt->tables.SetupAutomation.Set(screen);
    // Only the path is set here. The file itself appears when a test calls Accounts, which has to
    // come before OneClickLogin.
    form.编辑框1.SetText((dir / "accounts.txt").string());
    form.编辑框2.SetText(ORVANE_SIM_LAUNCHER);
    setup.program_folder = (dir / "pictures").string();
    taskbar = std::make_unique<TestProgram>(std::vector<std::string>{}, ORVANE_SIM_TASKBAR);
  }

  // Stopping and waiting come first, so the background work has ended before the runtime is
  // released and the clients disappear. The clients are then looked up by image name, since the
  // fixture holds no handle to them.
  void TearDown() override {
    StopAll(*rt);
    rt->WaitForBackground();
    rt.reset();
    std::vector<ProcessId> clients;
    ListProcessesByName(kGameImageName, clients);
    for (ProcessId pid : clients) EndProcess(pid);
    taskbar.reset();
    fs::remove_all(dir);
  }

  // The temporary stream closes at the end of the statement, so the text is completely written
  // before the login reads it.
  void Accounts(const std::string& text) { std::ofstream(dir / "accounts.txt") << text; }
  // Rows count from 1, so wanted[0] is compared with row 1. Rows beyond the end of `wanted` are
  // not looked at.
  bool RowsShow(const std::vector<std::string>& wanted) {
    for (size_t r = 0; r < wanted.size(); ++r) {
      if (form.超级列表框1.Status(static_cast<int>(r + 1)) != wanted[r]) return false;
    }
    return true;
  }
  // What the client of process `pid` recorded; every client's record when `pid` is 0.
  std::string Record(ProcessId pid = 0) {
    std::stringstream text;
    // Directory order is unspecified, so with pid 0 the records join in no fixed order; callers
    // then search for single lines only. If no file matches, the result is empty and searches in
    // it find nothing.
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("record-", 0) != 0) continue;
      if (pid != 0 && name != "record-" + std::to_string(pid) + ".txt") continue;
      std::ifstream in(entry.path());
      text << in.rdbuf();
    }
    return text.str();
  }
};

TEST_F(LoginEndToEnd, EveryRowReachesTheGameAndAWrongPasswordRetriesUntilStopped) {
  Accounts("alice=pw1\r\nbob=wrong\r\ncarol=pw3\r\n");
  OneClickLogin(*rt, setup);
  // Row 2 is left out of the wait because bob's password never matches, so his row cannot reach
  // this status.
  ASSERT_TRUE(PollUntil([&] {
    return form.超级列表框1.Status(1) == "游戏已登录" && form.超级列表框1.Status(3) == "游戏已登录";
  }, 90'000)) << form.超级列表框1.Status(1) << " / " << form.超级列表框1.Status(3);
  // The refused client counts too: its window is in the table although its login failed.
  EXPECT_EQ(rt->tables.SlotWindows.Count(), 3);
  // Bob keeps retrying: his thread is still running.
  const ThreadHandle bob = rt->tables.TaskThreads.At(2);
  ASSERT_NE(bob, nullptr);
  EXPECT_FALSE(bob->Finished());
  // Shows that bob's thread is running because of a refusal, not merely because his login is slow.
  EXPECT_NE(Record().find("login bob refused"), std::string::npos);

  // With only row 2 checked, the stop is expected to write its status there and leave row 1's text
  // alone.
  form.超级列表框1.SetAllChecked(false);
  form.超级列表框1.SetChecked(2, true);
  StopAll(*rt);
  // The thread is certain to have ended only after this wait, so Finished is checked after it.
  rt->WaitForBackground();
  EXPECT_TRUE(bob->Finished());
  EXPECT_EQ(form.超级列表框1.Status(2), "停止");
  EXPECT_EQ(form.超级列表框1.Status(1), "游戏已登录");
}

TEST_F(LoginEndToEnd, KeyLoopsPlayInTheCheckedRowsClientsOnlyAndStopAllEndsThem) {
  Accounts("alice=pw1\r\nbob=pw2\r\ncarol=pw3\r\n");
  OneClickLogin(*rt, setup);
  ASSERT_TRUE(PollUntil([&] { return RowsShow({"游戏已登录", "游戏已登录", "游戏已登录"}); }, 90'000));
  // Slot j plays in the client of the j-th process the login listed.
  const std::vector<ProcessId> clients = rt->tables.SlotProcessIds.Snapshot();
  // Guards the indexing below, where clients[0] belongs to row 1 and clients[2] to row 3.
  ASSERT_EQ(clients.size(), 3u);

  form.超级列表框1.SetAllChecked(false);
  form.超级列表框1.SetChecked(1, true);
  form.超级列表框1.SetChecked(3, true);
  form.组合框10.SelectText("F1到F7");
  PressTaskButton(*rt, *FindTaskButton("键2"));
  // A whole pass ends with F8; every key of it arrives in order (the client records the key "2"
  // as a typed character outside any field).
  const std::string two = "text (no field) 1 bytes\n";
  // The text is searched as one piece, so a missing, swapped or extra key among these first seven
  // makes the search fail.
  const std::string pass = "key Tab\n" + two + "key F1\nkey F2\nkey Tab\n" + two + "key F3\n";
  // F8 closes a pass, so once both records show it, the opening keys must already be there.
  ASSERT_TRUE(PollUntil([&] {
    return Record(clients[0]).find("key F8") != std::string::npos &&
           Record(clients[2]).find("key F8") != std::string::npos;
  }, 90'000));
  EXPECT_NE(Record(clients[0]).find(pass), std::string::npos) << Record(clients[0]);
  EXPECT_NE(Record(clients[2]).find(pass), std::string::npos);
  // Checked after both ticked clients have played a whole pass, so a loop wrongly reaching row 2
  // has had time to show.
  EXPECT_EQ(Record(clients[1]).find("key F1"), std::string::npos);

  StopAll(*rt);
  rt->WaitForBackground();
  for (const ThreadHandle& t : rt->tables.TaskThreads.Snapshot()) EXPECT_TRUE(t->Finished());
  EXPECT_EQ(form.超级列表框1.Status(1), "停止");
  EXPECT_EQ(form.超级列表框1.Status(3), "停止");
}

TEST_F(LoginEndToEnd, NewAccountsGetCharactersNamedAfterTheirSlots) {
  Accounts("new1=n1\r\nnew2=n2\r\n");
  form.选择框7.SetChecked(true);
  // The text is a prefix to which the slot number is added: slot 1 creates hero1 and slot 2
  // creates hero2.
  form.编辑框28.SetText("hero");
  form.组合框6.SelectText("周国");
  OneClickLogin(*rt, setup);
  ASSERT_TRUE(PollUntil([&] {
    // Read once per poll, so both searches look at the same text; the two characters may be
    // created in either order.
    const std::string record = Record();
    return record.find("created new1 hero1") != std::string::npos &&
           record.find("created new2 hero2") != std::string::npos;
  }, 120'000)) << Record();
  EXPECT_NE(Record().find("pick countries 周国"), std::string::npos);
}

}  // namespace
}  // namespace orvane
