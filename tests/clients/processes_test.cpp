#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "clients/processes_windows.h"
#include "clients_test_support.h"
#include "platform/processes.h"
#include "support/panel_fixture.h"

namespace orvane {
namespace {

using testing::PollUntil;
using testing::ProgramLinks;
using testing::TestProgram;

bool Contains(const std::vector<ProcessId>& list, ProcessId pid) {
  return std::find(list.begin(), list.end(), pid) != list.end();
}

TEST(ListProcessesByName, ImageNameIsComparedWithoutLetterCase) {
  ProgramLinks links;
  // The game's own name in every case; other programs may run under it on this machine, so only
  // ours are checked for.
  std::vector<std::unique_ptr<TestProgram>> games;
  for (const std::string name : {"zhengtu.dat", "ZHENGTU.DAT", "Zhengtu.Dat"}) {
    games.push_back(std::make_unique<TestProgram>(std::vector<std::string>{"--headless"}, links.Named(name)));
  }
  TestProgram other({"--headless"}, links.Named("zhengtu.dat.bak"));
  for (const std::string wanted : {"zhengtu.dat", "ZHENGTU.DAT", "zhengTU.dat"}) {
    std::vector<ProcessId> list;
    ASSERT_TRUE(PollUntil([&] {
      ListProcessesByName(wanted, list);
      return std::all_of(games.begin(), games.end(), [&](auto& g) { return Contains(list, g->pid()); });
    })) << wanted;
    EXPECT_FALSE(Contains(list, other.pid())) << wanted;
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
  }
}

TEST(ListProcessesByName, CountsExactlyTheMatchingProcesses) {
  ProgramLinks links;
  const std::string name = ProgramLinks::Unique("game");
  TestProgram first({"--headless"}, links.Named(name));
  TestProgram second({"--headless"}, links.Named(name));
  std::vector<ProcessId> list;
  ASSERT_TRUE(PollUntil([&] { return ListProcessesByName(name, list) == 2; }));
  std::vector<ProcessId> expected = {first.pid(), second.pid()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(list, expected);

  first.Kill();
  EXPECT_EQ(ListProcessesByName(name, list), 1);
  EXPECT_EQ(list, std::vector<ProcessId>{second.pid()});
}

// Another display's clients on this machine (another operator's, a test's) are not ours to count,
// bind or end; a client whose display cannot be told stays ours.
TEST(ListProcessesByName, LeavesOutTheClientsOfAnotherDisplay) {
  const char* before = std::getenv("DISPLAY");
  const std::string saved = before ? before : "";
  ProgramLinks links;
  const std::string name = ProgramLinks::Unique("game");
  auto started_with = [&](const char* display) {
    if (display) ::setenv("DISPLAY", display, 1); else ::unsetenv("DISPLAY");
    return std::make_unique<TestProgram>(std::vector<std::string>{"--headless"}, links.Named(name));
  };
  auto other = started_with(":42");
  auto other_host = started_with("otherhost:41");
  auto ours = started_with(":41.0");
  auto ours_by_socket = started_with("unix:41");
  auto no_display = started_with(nullptr);
  ::setenv("DISPLAY", ":41", 1);
  std::vector<ProcessId> list;
  const bool listed = PollUntil([&] { return ListProcessesByName(name, list) == 3; });
  if (saved.empty()) ::unsetenv("DISPLAY"); else ::setenv("DISPLAY", saved.c_str(), 1);
  ASSERT_TRUE(listed) << list.size();
  for (auto* p : {ours.get(), ours_by_socket.get(), no_display.get()}) EXPECT_TRUE(Contains(list, p->pid()));
}

TEST(ListProcessesByName, NoneRunningEmptiesTheList) {
  std::vector<ProcessId> list = {11, 12};
  EXPECT_EQ(ListProcessesByName(ProgramLinks::Unique("absent"), list), 0);
  EXPECT_TRUE(list.empty());

  GrowingList<ProcessId> table{"SlotProcessIds"};
  table.Append(11);
  EXPECT_EQ(ListProcessesByName(ProgramLinks::Unique("absent"), table), 0);
  EXPECT_EQ(table.Count(), 0);
}

struct CloseCase {
  const char* name;
  int rows;
  int windows;                 // entries of SlotWindows
  std::vector<int> checked;    // rows
  std::vector<int> ended;      // games (1-based) that must end; the others keep running
  std::vector<int> marked;     // rows that show 开始运行
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class CloseCheckedGamesTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseCheckedGamesTest, EndsTheGamesOfCheckedRowsOnly) {
  const CloseCase& c = GetParam();
  testing::PanelFixture f;
  ProgramLinks links;
  constexpr int kGames = 3;
  std::vector<std::unique_ptr<TestProgram>> games;
  for (int i = 0; i < kGames; ++i) {
    games.push_back(std::make_unique<TestProgram>(std::vector<std::string>{"--headless"},
                                                  links.Named(ProgramLinks::Unique("close"))));
    f.rt.tables.SlotProcessIds.Append(games.back()->pid());
  }
  for (auto& g : games) ASSERT_TRUE(PollUntil([&] { return platform::ProcessAlive(g->pid()); }));
  f.AddRows(c.rows);
  f.CheckOnly(c.checked);
  f.AddWindows(c.windows);

  CloseCheckedGames(f.rt);

  for (int i = 1; i <= kGames; ++i) {
    const bool must_end = std::count(c.ended.begin(), c.ended.end(), i) > 0;
    const ProcessId pid = games[i - 1]->pid();
    if (must_end) {
      EXPECT_TRUE(PollUntil([&] { return !platform::ProcessAlive(pid); })) << c.name << ": game " << i;
    } else {
      EXPECT_TRUE(platform::ProcessAlive(pid)) << c.name << ": game " << i;
    }
  }
  for (int row = 1; row <= c.rows; ++row) {
    const bool marked = std::count(c.marked.begin(), c.marked.end(), row) > 0;
    EXPECT_EQ(f.Status(row), marked ? "开始运行" : "未绑定") << c.name << ": row " << row;
  }
  // The tables keep the ended clients until the next login.
  EXPECT_EQ(f.rt.tables.SlotProcessIds.Count(), kGames);
  EXPECT_EQ(f.rt.tables.SlotWindows.Count(), c.windows);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CloseCheckedGamesTest,
    ::testing::Values(
        CloseCase{"first and third checked", 3, 3, {1, 3}, {1, 3}, {1, 3}},
        CloseCase{"none checked", 3, 3, {}, {}, {}},
        // Rows are walked up to the number of windows, not of rows or processes.
        CloseCase{"fewer windows than rows", 3, 2, {1, 2, 3}, {1, 2}, {1, 2}},
        // A row with no process left to end is marked and skipped.
        CloseCase{"more windows than processes", 4, 4, {3, 4}, {3}, {3, 4}},
        CloseCase{"fewer rows than windows", 2, 3, {2}, {2}, {2}}),
    [](const auto& info) {
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST(EndProcess, EndsOneProcess) {
  TestProgram game({"--headless"});
  ASSERT_TRUE(PollUntil([&] { return platform::ProcessAlive(game.pid()); }));
  EXPECT_TRUE(EndProcess(game.pid()));
  EXPECT_TRUE(PollUntil([&] { return !platform::ProcessAlive(game.pid()); }));
  EXPECT_FALSE(EndProcess(0));
  EXPECT_FALSE(EndProcess(-1));
}

}  // namespace
}  // namespace orvane
