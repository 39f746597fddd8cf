// The Windows panel end to end under Wine: orvane.exe on plans, against Windows simulated clients
// that its own login starts through the Windows launcher and raises through the Windows taskbar.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "panel_harness.h"
#include "platform/gbk.h"
#include "platform/win32/utf16.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::PanelHarness;
using testing::PanelRun;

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

// Every key of one pass of "F1到F7" in order (the 2 key types a character: no field has the focus).
std::vector<std::string> FunctionKeyPass() {
  const std::string two = "text (no field) 1 bytes";
  std::vector<std::string> pass = {"key Tab", two, "key F1", "key F2", "key Tab", two, "key F3"};
  for (const char* f : {"F4", "F5", "F6", "F7"}) pass.insert(pass.end(), {"key Tab", two, std::string("key ") + f});
  pass.insert(pass.end(), {"key Tab", two, "key F8"});
  return pass;
}

TEST(WindowsPanelEndToEnd, LoginWithACreationKeysOnTwoRowsTheTotemStopAllAndASecondLogin) {
  PanelHarness harness({"player1=pass1", "player2=pass2=new", "player3=pass3"}, "territory.scn");
  const PanelRun run = harness.Run(
      // Three accounts, the second without a character: 选择框7 creates it.
      "check 选择框7 on\n"
      "edit 编辑框28 hero\n"
      "select 组合框6 周国\n"
      "login 400\n"
      "rows\n"
      "check 选择框7 off\n"
      // Key loops on rows 1 and 3.
      "tick 1,3\n"
      "select 组合框10 F1到F7\n"
      "press 键2\n"
      "sleep 12\n"
      "stop\n"
      "wait rows 1,3 status 停止 60\n"
      "wait threads 60\n"
      // Rows 1 and 2 to the totem.
      "tick 1,2\n"
      "select 组合框3 到图腾\n"
      "press 枪王\n"
      "wait workers 600\n"
      "rows\n"
      // 全部停止 on every row: nothing left running, then a second login.
      "tick all\n"
      "stop\n"
      "wait rows all status 停止 60\n"
      "wait threads 60\n"
      "login 400\n"
      "rows\n",
      0.1, 1500);
  ASSERT_EQ(run.exit_code, 0) << run.output << run.errors;
  ASSERT_EQ(run.records.size(), 3u) << run.output;

  // The login found the Windows launcher and taskbar on the desktop and clicked through them.
  EXPECT_NE(harness.TaskbarOutput().find("buttons 3\n"), std::string::npos) << harness.TaskbarOutput();
  EXPECT_NE(harness.TaskbarOutput().find("raised "), std::string::npos) << harness.TaskbarOutput();
  // The new account got its character, named after its slot, in the country chosen.
  EXPECT_NE(run.Record(2).find("created player2 hero2\n"), std::string::npos) << run.Record(2);
  EXPECT_NE(run.Record(2).find("pick countries 周国\n"), std::string::npos) << run.Record(2);
  for (int slot : {1, 3}) EXPECT_EQ(run.Record(slot).find("created "), std::string::npos) << slot;

  // The key loop played in rows 1 and 3's clients only.
  for (int slot : {1, 3}) EXPECT_TRUE(InOrder(run.Record(slot), FunctionKeyPass())) << slot << ":\n" << run.Record(slot);
  for (const std::string& line : Lines(run.Record(2))) {
    EXPECT_TRUE(line.rfind("key F", 0) != 0 && line.rfind("key Tab", 0) != 0) << line;
  }

  // Rows 1 and 2 flew to the royal city, entered the chamber and clicked their own spots on its map.
  const struct {
    int slot;
    const char* spot;
  } walks[] = {{1, "click 402 362\n"}, {2, "click 404 285\n"}};
  for (const auto& w : walks) {
    const std::string record = run.Record(w.slot);
    const size_t inside = record.find("screen chamber\n");
    ASSERT_NE(inside, std::string::npos) << record;
    EXPECT_LT(record.find("screen royal\n"), inside);
    EXPECT_NE(record.find(w.spot, inside), std::string::npos) << record;
  }
  EXPECT_EQ(run.Record(3).find("screen chamber"), std::string::npos);

  // After 全部停止 every row read "停止" and no thread was left; no client holds a key down.
  const std::string after_stop = run.output.substr(run.output.find("wait rows all status 停止"));
  EXPECT_EQ(after_stop.find("failed"), std::string::npos) << after_stop;
  for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(harness.HeldKeys(slot), 0) << slot;
  // The second login bound the running clients again and found every account in the game.
  const std::string second = run.output.substr(run.output.rfind("login 400"));
  for (int row = 1; row <= 3; ++row) {
    const std::string line = "row " + std::to_string(row) + " player" + std::to_string(row) + ": 游戏已登录\n";
    EXPECT_NE(second.find(line), std::string::npos) << second;
  }
}

// What Windows operators bring: an account file saved as "Unicode" (UTF-16) by Notepad, a settings
// file they made read-only, and a folder with blanks and Chinese in its name for everything.
TEST(WindowsPanelEndToEnd, AUtf16AccountFileAndAReadOnlySettingsFileInAFolderWithBlanks) {
  PanelHarness harness({"player1=pass1", "player2=pass2"}, "login.scn");
  const std::wstring accounts = L"\uFEFFplayer1=pass1\r\nplayer2=pass2\r\n";
  std::ofstream(harness.accounts_file(), std::ios::binary)
      .write(reinterpret_cast<const char*>(accounts.data()), std::streamsize(accounts.size() * sizeof(wchar_t)));
  const fs::path names = harness.dir() / L"角色取名.ini";
  const std::string kept = platform::Utf8ToGbk("飞龙");
  std::ofstream(names, std::ios::binary) << kept;
  SetFileAttributesW(names.c_str(), FILE_ATTRIBUTE_READONLY);

  const PanelRun run = harness.Run("edit 编辑框28 别的名字\nlogin 300\nrows\n", 0.1, 600);
  ASSERT_EQ(run.exit_code, 0) << run.output << run.errors;
  // What it prints is the plan's report alone (the component's log lines go to standard error).
  for (const std::string& line : Lines(run.output)) {
    EXPECT_TRUE(line.rfind("plan:", 0) == 0 || line.rfind("row ", 0) == 0) << line;
  }
  EXPECT_NE(run.output.find("row 1 player1: 游戏已登录\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("row 2 player2: 游戏已登录\n"), std::string::npos) << run.output;
  // The read-only file kept what it had; the others were written again, in GBK.
  EXPECT_EQ(testing::ReadText(names), kept);
  EXPECT_NE(run.errors.find("角色取名.ini skipped"), std::string::npos) << run.errors;
  EXPECT_EQ(testing::ReadText(harness.dir() / L"账密.ini"),
            platform::Utf8ToGbk(platform::win32::Utf8(harness.accounts_file().wstring())));
  SetFileAttributesW(names.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace orvane
