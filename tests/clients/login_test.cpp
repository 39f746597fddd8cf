#include <gtest/gtest.h>

#include <memory>

#include "clients/account_login.h"
#include "clients/character_creation.h"
#include "clients/login_checks.h"
#include "support/panel_fixture.h"
#include "support/scripted_component.h"

namespace orvane {
namespace {

using testing::Points;
using testing::World;

// The game's login form: the keypad shows while the password field has focus; the login button
// lets a right password through to the character selection; the character entry enters the game.
struct LoginForm {
  std::string focus, account, password;
  int logins = 0;

  void Attach(World& w, const std::string& right_password) {
    w.OnClickAt(851, 268, 871, 288, [this](World& world) {
      focus = "account";
      world.Hide("小键盘回车.bmp");
    });
    w.OnClickAt(872, 294, 892, 314, [this](World& world) {
      focus = "password";
      if (!world.Visible("小键盘回车.bmp")) world.Show("小键盘回车.bmp", 300, 400);
    });
    w.OnText([this](World&, const std::string& text) { Field() += text; });
    w.OnKey(kBackspace, [this](World&) {
      if (!Field().empty()) Field().pop_back();
    });
    w.OnClickAt(762, 365, 782, 385, [this, right_password](World& world) {
      ++logins;
      if (password == right_password) world.Show("进入游戏.bmp", 500, 720);
    });
    w.OnClickAt(252, 353, 272, 373, [](World& world) {
      world.Hide("进入游戏.bmp");
      world.Show("包裹栏.bmp", 600, 750);
    }, World::Button::Double);
  }
  std::string& Field() { return focus == "password" ? password : account; }
};

class Login : public ::testing::Test, public testing::PanelFixture {
 protected:
  testing::ScriptedComponent dm{clock};
  LoginForm form1;
  void SetUp() override {
    AddRows(2);
    dm.InstallInto(rt, 2);
    rt.tables.AccountLines.Replace({"alice=pw1", "bob=pw2=extra"});
  }
  std::vector<std::string> StatusesOf(int row) {
    std::vector<std::string> out;
    form.notifier.Subscribe([this, row, &out](const FormChange& c) {
      if (c.kind == FormChangeKind::Cell && c.row == row) out.push_back(Status(row));
    });
    return out;
  }
  int Count(int window, const std::string& call) {
    int n = 0;
    for (const auto& c : dm.Calls(window)) n += c == call;
    return n;
  }
};

TEST(AccountLine, SplitsAtEveryEqualsSign) {
  const std::pair<std::string, std::pair<std::string, std::string>> cases[] = {
      {"a=1", {"a", "1"}}, {"x=y=z", {"x", "y"}}, {"=p", {"", "p"}}, {"lonely", {"lonely", ""}}};
  for (const auto& [line, parts] : cases) EXPECT_EQ(SplitAccountLine(line), parts) << line;
}

TEST_F(Login, AnAccountInTheGameIsOnlyMarked) {
  dm.Window(1).Show("包裹栏.bmp", 600, 750);
  PostLoginStep(rt, 1);
  EXPECT_EQ(Status(1), "游戏已登录");
  EXPECT_TRUE(dm.Calls(1, "SendString").empty());
  EXPECT_TRUE(dm.Clicks(1).empty());
}

TEST_F(Login, TypesAccountAndPasswordAndEntersTheGame) {
  form1.Attach(dm.Window(1), "pw1");
  PostLoginStep(rt, 1);
  EXPECT_EQ(form1.account, "alice");
  EXPECT_EQ(form1.password, "pw1");
  EXPECT_EQ(Status(1), "游戏已登录");
  // The account field is cleared with 25 Backspace/Delete pairs, the password with 20 Backspaces.
  EXPECT_EQ(Count(1, "KeyPress(8)"), 45);
  EXPECT_EQ(Count(1, "KeyPress(46)"), 25);
  EXPECT_EQ(dm.Clicks(1, World::Button::Double), (Points{{262, 363}}));
  EXPECT_EQ(dm.Calls(1, "SendString"),
            (std::vector<std::string>{"SendString(20481,alice)", "SendString(20481,pw1)"}));
}

TEST_F(Login, TheAccountFieldIsClickedAgainWhileTheKeypadShows) {
  form1.Attach(dm.Window(1), "pw1");
  // The keypad stays up through two clicks of the account field.
  int clicks = 0;
  dm.Window(1).Show("小键盘回车.bmp", 300, 400);
  dm.Window(1).OnClickAt(851, 268, 871, 288, [&](World& w) {
    if (++clicks < 3) w.Show("小键盘回车.bmp", 300, 400);
  });
  PostLoginStep(rt, 1);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(form1.account, "alice");
}

TEST_F(Login, AWrongPasswordRetriesTheWholeEntryUntilStopped) {
  form1.Attach(dm.Window(2), "right");
  dm.After(60'000, [&] { rt.tables.SlotStatus.Set(2, "停止"); });
  PostLoginStep(rt, 2);
  EXPECT_GE(form1.logins, 3);
  EXPECT_EQ(form1.password, "pw2");  // only the second part of "bob=pw2=extra"
  EXPECT_NE(Status(2), "游戏已登录");
}

// The creation screen: a scenario shared by the creation tests.
struct CreationScreen {
  void Attach(World& w) {
    w.Show("新区功能\\\\一键创号\\\\荐字.bmp", 100, 100);
    w.Show("新区功能\\\\一键创号\\\\起号名字.bmp", 60, 240);
    w.Show("新区功能\\\\起号任务\\\\国家\\\\起号国家框.bmp", 100, 600);
    w.Show("新区功能\\\\一键创号\\\\选择女.bmp", 170, 470);
    w.Show("新区功能\\\\起号任务\\\\国家\\\\起号界面完成.bmp", 500, 700);
  }
};

TEST_F(Login, CreationTypesTheNameOncePerWindowAndPicksTheGenderBySlot) {
  form.编辑框28.SetText("abc");
  form.选择框7.SetChecked(true);
  for (int i = 3; i <= 5; ++i) rt.tables.SlotWindows.Append(0x5000 + i);  // five windows
  for (int slot : {1, 2}) CreationScreen().Attach(dm.Window(slot));
  rt.tables.AccountLines.Replace({"a=1", "b=2"});

  std::vector<std::string> statuses2;
  form.notifier.Subscribe([&](const FormChange& c) {
    if (c.kind == FormChangeKind::Cell && c.row == 2) statuses2.push_back(Status(2));
  });
  PostLoginStep(rt, 1);
  PostLoginStep(rt, 2);

  EXPECT_EQ(rt.tables.NamePrefixText.Get(), "abc");
  EXPECT_EQ(dm.Calls(2, "SendString(20482,abc2)").size(), 5u);
  int naming = 0;
  for (const auto& s : statuses2) naming += s == "输入角色名称中";
  EXPECT_EQ(naming, 4);
  // The name field lies 20 px below its label.
  EXPECT_EQ(dm.Clicks(2)[0], (testing::Point{60, 260}));
  // Slot 2 is even: the female icon is clicked 20 px above its match; slot 1 searches for none.
  const Points clicks2 = dm.Clicks(2);
  EXPECT_NE(std::find(clicks2.begin(), clicks2.end(), testing::Point{170, 450}), clicks2.end());
  EXPECT_NE(std::find(statuses2.begin(), statuses2.end(), "女x:170女y:470"), statuses2.end());
  EXPECT_NE(std::find(statuses2.begin(), statuses2.end(), "女完成x:500女完成y:700"), statuses2.end());
  for (const auto& call : dm.Calls(1, "FindPicE")) EXPECT_EQ(call.find("选择女"), std::string::npos);
  EXPECT_EQ(Status(1), "账号登录完毕");
}

TEST_F(Login, TheCountryLoopScrollsUntilTheChosenCountryIsBlue) {
  CreationScreen().Attach(dm.Window(1));
  form.组合框6.SelectText("周国");
  // Two scrolls bring "周国白"; clicking it turns it blue.
  int wheels = 0;
  dm.Window(1).OnWheel([&](World& w) {
    if (++wheels == 4) w.Show(CountryEntry("周国", "白"), 120, 640);
  });
  dm.Window(1).OnClick(CountryEntry("周国", "白"), [](World& w) {
    w.Hide(CountryEntry("周国", "白"));
    w.Show(CountryEntry("周国", "蓝"), 120, 640);
  });
  std::vector<std::string> statuses;
  std::vector<int> wheels_at_miss;  // wheel turns made when each "没找到周国白" was written
  form.notifier.Subscribe([&](const FormChange& c) {
    if (c.kind != FormChangeKind::Cell || c.row != 1) return;
    statuses.push_back(Status(1));
    if (statuses.back() == "没找到周国白") wheels_at_miss.push_back(wheels);
  });
  CreationScreenRoutine(Slot(rt, 1));

  EXPECT_EQ(wheels, 4);
  // "周国" says so before each of its two-turn scrolls (the other countries after the first turn).
  EXPECT_EQ(wheels_at_miss, (std::vector<int>{0, 2}));
  const std::vector<std::string> expected_start = {"没找到周国白", "没找到周国白", "周字x=120周字y=640",
                                                   "找到周国蓝，准备点击完成"};
  ASSERT_GE(statuses.size(), expected_start.size());
  EXPECT_EQ(std::vector<std::string>(statuses.begin(), statuses.begin() + 4), expected_start);
  // "周国" has no 2-second pauses before each look, and says so before turning the wheel.
  const auto lines = dm.Lines(1);
  const auto first_status_wheel = std::find(lines.begin(), lines.end(), "WheelDown");
  const auto first_look = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("起号周国蓝") != std::string::npos;
  });
  ASSERT_NE(first_look, lines.end());
  EXPECT_NE(*(first_look - 1), "Wait(2000)");
  EXPECT_LT(first_look, first_status_wheel);
}

TEST_F(Login, NewAccountLoginThatEntersTheGameEndsTheCreation) {
  form.选择框7.SetChecked(true);
  dm.Window(1).Show("进入游戏.bmp", 500, 720);
  PostLoginStep(rt, 1);
  EXPECT_EQ(Status(1), "账号登录完毕");
  EXPECT_EQ(dm.Clicks(1, World::Button::Double), (Points{{262, 363}}));
  EXPECT_EQ(rt.tables.NamePrefixText.Get(), "");  // no creation was attempted
}

}  // namespace
}  // namespace orvane
