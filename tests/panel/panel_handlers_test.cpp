#include "panel/panel_handlers.h"
#include "panel/window_form.h"

#include <gtest/gtest.h>

#include "automation/instance.h"
#include "panel_test_support.h"
#include "support/panel_fixture.h"
#include "support/quiet_object.h"

namespace orvane {
namespace {

using testing::InFolder;
using testing::PanelFixture;
using testing::TempFolder;

// Records the calls the panel makes; answers nothing else.
class RecordingComponent : public testing::QuietObject {
 public:
  explicit RecordingComponent(std::vector<std::string>& calls) : calls_(calls) {}
  int SetPath(const std::string& folder) override {
    calls_.push_back("SetPath " + folder);
    return 1;
  }
  int SetDict(int index, const std::string& file) override {
    calls_.push_back("SetDict " + std::to_string(index) + " " + file);
    return 1;
  }

 private:
  std::vector<std::string>& calls_;
};

TEST(PanelHandlers, WindowCreationRegistersTooltipsSetsUpTheComponentAndLoadsSettings) {
  TempFolder folder;
  folder.Write("游戏.ini", "/opt/征途/zhengtu.dat");
  PanelFixture p;
  std::vector<std::string> calls;
  p.rt.tables.SetupAutomation.Set(
      std::make_shared<AutomationInstance>(std::make_unique<RecordingComponent>(calls)));
  std::vector<std::string> tips;
  {
    InFolder in(folder.path());
    OnMainWindowCreated(p.rt, "/opt/orvane", [&](const Tooltip& tip) {
      tips.push_back(std::string(tip.control) + ":" + tip.text);
    });
  }
  ASSERT_EQ(tips.size(), 11u);
  EXPECT_EQ(tips.front(), "一键登录:点了就不要动鼠标，看状态栏等到出现：游戏已登录");
  EXPECT_EQ(tips[8], "按钮_tab索人1:辅助按键只按1和2，识无敌技能按7和8");
  EXPECT_EQ(calls, (std::vector<std::string>{"SetPath /opt/orvane", "SetDict 0 zk.txt"}));
  EXPECT_EQ(p.rt.tables.SettingsDirectory.Get(), folder.str());
  EXPECT_EQ(p.form.编辑框2.Text(), "/opt/征途/zhengtu.dat");

  p.form.编辑框28.SetText("飞龙");
  OnMainWindowDestroyed(p.rt);
  EXPECT_EQ(folder.Read("角色取名.ini"), "飞龙");
}

TEST(PanelHandlers, WindowCreationWithoutASetupInstanceStillLoadsSettings) {
  TempFolder folder;
  folder.Write("账密.ini", "accounts.txt");
  PanelFixture p;
  InFolder in(folder.path());
  OnMainWindowCreated(p.rt, "/opt/orvane", nullptr);
  EXPECT_EQ(p.form.编辑框1.Text(), "accounts.txt");
}

TEST(PanelHandlers, RowClicksToggleTheHighlightedRowOrUncheckAll) {
  const struct {
    const char* name;
    std::vector<bool> before;
    int selected;  // 0: the click left no row highlighted
    std::vector<bool> after;
  } cases[] = {
      {"checked row", {true, true, true}, 2, {true, false, true}},
      {"unchecked row", {true, false, true}, 2, {true, true, true}},
      {"below the last row", {true, false, true}, 0, {false, false, false}},
      {"empty list", {}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PanelFixture p;
    AccountList& list = p.form.超级列表框1;
    p.AddRows(static_cast<int>(c.before.size()));
    for (size_t i = 0; i < c.before.size(); ++i) list.SetChecked(static_cast<int>(i) + 1, c.before[i]);
    list.SetSelected(c.selected);
    ToggleClickedRow(list);
    for (size_t i = 0; i < c.after.size(); ++i) {
      EXPECT_EQ(list.IsChecked(static_cast<int>(i) + 1), c.after[i]) << "row " << i + 1;
    }
  }
}

TEST(PanelHandlers, SelectAllFollowsItsBoxAndInvertFlipsEveryRow) {
  PanelFixture p;
  AccountList& list = p.form.超级列表框1;
  p.AddRows(3);
  p.CheckOnly({2});
  InvertRows(list);
  EXPECT_EQ((std::vector<bool>{list.IsChecked(1), list.IsChecked(2), list.IsChecked(3)}),
            (std::vector<bool>{true, false, true}));
  // Clicking 选择框1 twice: checked, then unchecked.
  for (bool state : {true, false}) {
    p.form.选择框1.SetChecked(state);
    SetAllRows(p.form);
  }
  for (int r = 1; r <= 3; ++r) EXPECT_FALSE(list.IsChecked(r)) << r;
}

TEST(PanelHandlers, PickersFillTheirBoxOrLeaveItOnCancel) {
  PanelFixture p;
  p.form.编辑框1.SetText("old accounts");
  p.form.编辑框2.SetText("/opt/game/zhengtu.dat");
  std::vector<FileDialogRequest> requests;
  std::optional<std::string> answer;
  const FileDialog dialog = [&](const FileDialogRequest& request) {
    requests.push_back(request);
    return answer;
  };

  EXPECT_FALSE(PickAccountFile(p.form, "/opt/orvane", dialog));
  EXPECT_FALSE(PickGameClient(p.form, dialog));
  EXPECT_EQ(p.form.编辑框1.Text(), "old accounts");
  EXPECT_EQ(p.form.编辑框2.Text(), "/opt/game/zhengtu.dat");

  answer = "/home/操作员/账号.txt";
  EXPECT_TRUE(PickAccountFile(p.form, "/opt/orvane", dialog));
  EXPECT_EQ(p.form.编辑框1.Text(), "/home/操作员/账号.txt");
  answer = "/opt/other/zhengtu.dat";
  EXPECT_TRUE(PickGameClient(p.form, dialog));
  EXPECT_EQ(p.form.编辑框2.Text(), "/opt/other/zhengtu.dat");

  ASSERT_EQ(requests.size(), 4u);
  const FileDialogRequest& accounts = requests[0];
  EXPECT_EQ(accounts.initial_folder, "/opt/orvane");
  ASSERT_EQ(accounts.filters.size(), 2u);
  EXPECT_EQ(accounts.filters[0].label, "文件夹");
  EXPECT_EQ(accounts.filters[0].patterns, std::vector<std::string>{"*.txt"});
  EXPECT_EQ(accounts.filters[1].patterns, std::vector<std::string>{"*.exe"});
  const FileDialogRequest& client = requests[1];
  EXPECT_EQ(client.initial_folder, "/opt/game");
  ASSERT_EQ(client.filters.size(), 2u);
  EXPECT_EQ(client.filters[0].patterns, std::vector<std::string>{"*.exe"});
  EXPECT_EQ(client.filters[1].patterns, std::vector<std::string>{"*"});
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

// What a window's clicks run, without a window: the Win32 and the Qt window both send theirs here.
TEST(PanelActionsTest, ClicksReachTheirHandlersByFormName) {
  PanelFixture p;
  p.AddRows(2);
  std::vector<std::string> hooked;
  PanelHooks hooks;
  hooks.one_click_login = [&](Runtime&) { hooked.push_back("login"); };
  PanelActions actions(p.rt, "/opt/orvane", hooks, nullptr,
                       [](const FileDialogRequest&) { return std::optional<std::string>("/x/账号.txt"); });
  EXPECT_TRUE(actions.ButtonClicked("一键登录"));
  EXPECT_TRUE(actions.ButtonClicked("按钮2"));  // no hook: logged only
  EXPECT_EQ(hooked, std::vector<std::string>{"login"});
  EXPECT_TRUE(actions.ButtonClicked("按钮1"));
  EXPECT_EQ(p.form.编辑框1.Text(), "/x/账号.txt");
  EXPECT_TRUE(actions.ButtonClicked("停止登录"));
  EXPECT_EQ(p.Status(1), "停止打开");
  EXPECT_TRUE(actions.ButtonClicked("按钮8"));  // both rows were ticked
  EXPECT_FALSE(p.form.超级列表框1.IsChecked(1));
  EXPECT_TRUE(actions.CheckBoxClicked("选择框1", true));
  EXPECT_TRUE(p.form.选择框1.Checked());
  EXPECT_TRUE(p.form.超级列表框1.IsChecked(2));
  EXPECT_TRUE(actions.ListClicked(2));
  EXPECT_FALSE(p.form.超级列表框1.IsChecked(2));
  EXPECT_EQ(p.form.超级列表框1.Selected(), 2);
  for (const char* not_a_button : {"组合框1", "选择框1", "无此按钮"}) {
    EXPECT_FALSE(actions.ButtonClicked(not_a_button)) << not_a_button;
  }
  EXPECT_FALSE(actions.CheckBoxClicked("选择框3", true));  // on the form for its tooltip only
}

}  // namespace
}  // namespace orvane
