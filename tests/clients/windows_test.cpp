// Game windows found from their processes, numbered and closed, under an Xvfb of our own.
#include <gtest/gtest.h>

#include <algorithm>

#include "clients/processes_windows.h"
#include "clients_test_support.h"
#include "platform/processes.h"
#include "platform/windows.h"
#include "support/panel_fixture.h"

namespace orvane {
namespace {

using testing::PollUntil;
using testing::ProgramLinks;
using testing::TestProgram;

const auto* const kXvfb = ::testing::AddGlobalTestEnvironment(new testing::XvfbEnvironment);

bool Listed(uint64_t window) {
  std::vector<WindowRecord> records;
  EnumerateWindows(records);
  return std::any_of(records.begin(), records.end(), [&](auto& r) { return r.window == window; });
}

TEST(FindProcessWindow, FindsTheWindowOfAProcess) {
  // With and without _NET_WM_PID on the window.
  for (const bool set_pid : {true, false}) {
    std::vector<std::string> args;
    if (!set_pid) args.push_back("--no-pid");
    TestProgram other({});
    TestProgram game(args);
    const uint64_t window = game.WaitForWindow();
    ASSERT_NE(other.WaitForWindow(), 0u);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(FindProcessWindow(game.pid()), window) << "set_pid " << set_pid;
  }
}

TEST(FindProcessWindow, GivesTheRootOwnerOfAnOwnedToolWindow) {
  TestProgram game({"--owned"});
  const uint64_t main_window = game.WaitForWindow();
  const uint64_t owned = game.WaitForWindow("owned");
  ASSERT_NE(owned, 0u);
  // The tool window is above its owner, so it is the first of the process's windows enumerated.
  std::vector<WindowRecord> records;
  EnumerateWindows(records);
  const auto first = std::find_if(records.begin(), records.end(), [&](auto& r) { return r.process_id == game.pid(); });
  ASSERT_NE(first, records.end());
  EXPECT_EQ(first->window, owned);
  EXPECT_EQ(FindProcessWindow(game.pid()), main_window);
}

TEST(FindProcessWindow, ProcessWithoutAWindowGivesZero) {
  TestProgram game({"--headless"});
  ASSERT_TRUE(PollUntil([&] { return platform::ProcessAlive(game.pid()); }));
  EXPECT_EQ(FindProcessWindow(game.pid()), 0u);
  EXPECT_EQ(FindProcessWindow(0), 0u);
}

// The login looks up every client's window from one enumeration: the same windows, in the order of
// the processes given, whatever the stacking order.
TEST(FindProcessWindow, ManyAtOnceGiveWhatOneByOneGives) {
  TestProgram with_pid({});
  TestProgram without_pid({"--no-pid"});
  TestProgram owner({"--owned"});
  TestProgram headless({"--headless"});
  ASSERT_NE(with_pid.WaitForWindow(), 0u);
  ASSERT_NE(without_pid.WaitForWindow(), 0u);
  ASSERT_NE(owner.WaitForWindow("owned"), 0u);
  ASSERT_TRUE(PollUntil([&] { return platform::ProcessAlive(headless.pid()); }));
  const std::vector<ProcessId> pids = {owner.pid(), 0, headless.pid(), with_pid.pid(), without_pid.pid(),
                                       with_pid.pid()};
  std::vector<WindowHandle> one_by_one;
  for (ProcessId pid : pids) one_by_one.push_back(FindProcessWindow(pid));
  EXPECT_EQ(FindProcessWindows(pids), one_by_one);
  EXPECT_EQ(one_by_one[0], owner.WaitForWindow());
  EXPECT_EQ(one_by_one[1], 0u);
  EXPECT_EQ(one_by_one[2], 0u);
  EXPECT_NE(one_by_one[3], 0u);
  EXPECT_TRUE(FindProcessWindows({}).empty());
}

TEST(EnumerateWindows, AppendsToWhatTheListHolds) {
  TestProgram game({"--title", "征途"});
  const uint64_t window = game.WaitForWindow();
  std::vector<WindowRecord> records = {WindowRecord{1, 2, 3, "kept", "kept"}};
  const int count = EnumerateWindows(records);
  ASSERT_EQ(int(records.size()), count + 1);
  EXPECT_EQ(records[0].title, "kept");
  const auto it = std::find_if(records.begin(), records.end(), [&](auto& r) { return r.window == window; });
  ASSERT_NE(it, records.end());
  EXPECT_EQ(it->process_id, game.pid());
  EXPECT_EQ(it->thread_id, game.pid());
  EXPECT_EQ(it->title, "征途");
  EXPECT_EQ(it->class_name, "OrvaneTestWindow");
}

// The flow the panel runs: list the games, find their windows, number them, close the checked ones.
TEST(GameWindows, NumberedInSlotOrderAndClosedForCheckedRows) {
  testing::PanelFixture f;
  ProgramLinks links;
  const std::string image = ProgramLinks::Unique("ZHENGTU");
  std::vector<std::unique_ptr<TestProgram>> games;
  for (int i = 0; i < 3; ++i) {
    games.push_back(std::make_unique<TestProgram>(std::vector<std::string>{"--pos", std::to_string(100 * i) + ",0"},
                                                  links.Named(image)));
  }
  for (auto& g : games) ASSERT_NE(g->WaitForWindow(), 0u);

  ASSERT_EQ(ListProcessesByName(image, f.rt.tables.SlotProcessIds), 3);
  for (ProcessId pid : f.rt.tables.SlotProcessIds.Snapshot()) {
    f.rt.tables.SlotWindows.Append(FindProcessWindow(pid));
  }
  const auto windows = f.rt.tables.SlotWindows.Snapshot();
  ASSERT_EQ(windows.size(), 3u);
  for (WindowHandle w : windows) ASSERT_NE(w, 0u);

  NumberGameWindows(f.rt);
  for (size_t i = 0; i < windows.size(); ++i) {
    EXPECT_EQ(platform::WindowTitle(windows[i]), std::to_string(i + 1));
  }

  f.AddRows(3);
  f.CheckOnly({1, 3});
  CloseCheckedGames(f.rt);
  EXPECT_TRUE(PollUntil([&] { return !Listed(windows[0]) && !Listed(windows[2]); }));
  EXPECT_TRUE(Listed(windows[1]));
  EXPECT_EQ(f.Status(1), "开始运行");
  EXPECT_EQ(f.Status(2), "未绑定");
  EXPECT_EQ(f.Status(3), "开始运行");
}

TEST(NumberGameWindows, SkipsWindowsThatAreGone) {
  testing::PanelFixture f;
  TestProgram game({});
  const uint64_t window = game.WaitForWindow();
  f.rt.tables.SlotWindows.Replace({0, 0x7fffff0, window});
  NumberGameWindows(f.rt);
  EXPECT_EQ(platform::WindowTitle(window), "3");
}

}  // namespace
}  // namespace orvane
