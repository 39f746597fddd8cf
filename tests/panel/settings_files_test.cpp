#include "panel/settings_files.h"

#include <gtest/gtest.h>

#include "panel/text_codec.h"
#include "panel_test_support.h"
#include "support/panel_fixture.h"

namespace orvane {
namespace {

using testing::CapturedLog;
using testing::InFolder;
using testing::PanelFixture;
using testing::TempFolder;

TEST(SettingsFiles, FirstRunStartsEmptyAndLeavesThreeFilesBehind) {
  TempFolder folder;
  PanelFixture p;
  p.form.编辑框2.SetText("left over");
  LoadSettings(p.rt, folder.str());
  EXPECT_EQ(p.rt.tables.SettingsDirectory.Get(), folder.str());
  for (const SettingsFile& file : SettingsFiles()) EXPECT_EQ((p.form.*file.box).Text(), "");

  p.form.编辑框28.SetText("龙");
  EXPECT_EQ(SaveSettings(p.rt), 3);
  EXPECT_EQ(folder.Read("账密.ini"), "");
  EXPECT_EQ(folder.Read("游戏.ini"), "");
  EXPECT_EQ(folder.Read("角色取名.ini"), "龙");
}

TEST(SettingsFiles, ChineseTextSurvivesARestartByteForByte) {
  TempFolder folder;
  const std::string account_path = "/home/操作员/账号 列表.txt";
  const std::string client_path = "/opt/征途/zhengtu.dat";
  {
    PanelFixture first;
    LoadSettings(first.rt, folder.str());
    first.form.编辑框1.SetText(account_path);
    first.form.编辑框2.SetText(client_path);
    first.form.编辑框28.SetText("飞龙");
    EXPECT_EQ(SaveSettings(first.rt), 3);
  }
  // Nothing added: no line end, no terminator.
  EXPECT_EQ(folder.Read("账密.ini"), account_path);
  PanelFixture second;
  LoadSettings(second.rt, folder.str());
  EXPECT_EQ(second.form.编辑框1.Text(), account_path);
  EXPECT_EQ(second.form.编辑框2.Text(), client_path);
  EXPECT_EQ(second.form.编辑框28.Text(), "飞龙");
}

TEST(SettingsFiles, WrittenToTheFolderThatWasCurrentAtLoading) {
  TempFolder first, later;
  PanelFixture p;
  {
    InFolder in(first.path());
    LoadSettings(p.rt);
  }
  p.form.编辑框2.SetText("client");
  InFolder in(later.path());
  SaveSettings(p.rt);
  EXPECT_EQ(first.Read("游戏.ini"), "client");
  EXPECT_FALSE(later.Exists("游戏.ini"));
}

TEST(SettingsFiles, AFileThatCannotBeWrittenIsSkippedAndLogged) {
  TempFolder folder;
  PanelFixture p;
  LoadSettings(p.rt, folder.str());
  // A folder where the file should be: it cannot be replaced.
  std::filesystem::create_directory(folder.path() / "游戏.ini");
  p.form.编辑框1.SetText("accounts");
  p.form.编辑框2.SetText("client");
  p.form.编辑框28.SetText("name");
  CapturedLog log;
  EXPECT_EQ(SaveSettings(p.rt), 2);
  EXPECT_EQ(folder.Read("账密.ini"), "accounts");
  EXPECT_EQ(folder.Read("角色取名.ini"), "name");
  EXPECT_NE(log.Text().find("游戏.ini skipped"), std::string::npos) << log.Text();
  // No half-written file is left beside it.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    ++entries;
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
  }
  EXPECT_EQ(entries, 3);
}

TEST(SettingsFiles, AMissingFolderSkipsEveryFileWithoutFailing) {
  TempFolder folder;
  PanelFixture p;
  LoadSettings(p.rt, (folder.path() / "gone").string());
  EXPECT_EQ(SaveSettings(p.rt), 0);
  PanelFixture never_loaded;
  EXPECT_EQ(SaveSettings(never_loaded.rt), 0);
}

TEST(SettingsFiles, ReadOnlyLinkedAndUnreadableFilesAreNeverReplaced) {
  TempFolder folder, elsewhere;
  // 账密.ini: made read-only by the operator. 游戏.ini: a link to a file kept elsewhere.
  // 角色取名.ini: something that cannot be read as a file.
  folder.Write("账密.ini", "keep me");
  std::filesystem::permissions(folder.path() / "账密.ini", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read);
  elsewhere.Write("game.ini", "old client");
  std::filesystem::permissions(elsewhere.path() / "game.ini", std::filesystem::perms(0640));
  std::filesystem::create_symlink(elsewhere.path() / "game.ini", folder.path() / "游戏.ini");
  std::filesystem::create_directory(folder.path() / "角色取名.ini");
  PanelFixture p;
  LoadSettings(p.rt, folder.str());
  EXPECT_EQ(p.form.编辑框1.Text(), "keep me");
  EXPECT_EQ(p.form.编辑框2.Text(), "old client");
  p.form.编辑框1.SetText("changed");
  p.form.编辑框2.SetText("new client");
  p.form.编辑框28.SetText("name");
  CapturedLog log;
  EXPECT_EQ(SaveSettings(p.rt), 1);
  EXPECT_EQ(folder.Read("账密.ini"), "keep me");
  EXPECT_NE(log.Text().find("is read-only"), std::string::npos) << log.Text();
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "游戏.ini"));
  EXPECT_EQ(elsewhere.Read("game.ini"), "new client");
  EXPECT_EQ(std::filesystem::status(elsewhere.path() / "game.ini").permissions(), std::filesystem::perms(0640));
  EXPECT_NE(log.Text().find("could not be read at start-up"), std::string::npos) << log.Text();
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "角色取名.ini"));
}

TEST(SettingsFiles, ReplacingAFileLeavesNothingOfTheOldContent) {
  TempFolder folder;
  const auto target = folder.path() / "账密.ini";
  folder.Write("账密.ini", "a much longer old path that must disappear");
  std::string error;
  ASSERT_TRUE(ReplaceFileAtomically(target, "short", &error)) << error;
  EXPECT_EQ(folder.Read("账密.ini"), "short");
}

TEST(SettingsFiles, AFileFromAWindowsInstallationIsReadAsGbk) {
  TempFolder folder;
  folder.Write("账密.ini", Utf8ToGbk("D:\\游戏\\账号.txt"));
  PanelFixture p;
  LoadSettings(p.rt, folder.str());
  EXPECT_EQ(p.form.编辑框1.Text(), "D:\\游戏\\账号.txt");
}

TEST(SettingsFiles, BytesOfNoEncodingAreReportedWithTheirLine) {
  TempFolder folder;
  folder.Write("游戏.ini", "/opt/\xFF/zhengtu.dat");
  PanelFixture p;
  CapturedLog log;
  LoadSettings(p.rt, folder.str());
  EXPECT_EQ(p.form.编辑框2.Text(), "/opt/\xEF\xBF\xBD/zhengtu.dat");
  EXPECT_NE(log.Text().find("游戏.ini (GBK): 1 byte sequences cannot be read, the first on line 1"),
            std::string::npos)
      << log.Text();
}

}  // namespace
}  // namespace orvane
