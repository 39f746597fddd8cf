// A client's session on the shipped login scenario: fields, login outcomes, the country list.
#include "simclient/session.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "sim_test_support.h"

namespace orvane::sim {
namespace {

using testing::LoginScenario;

bool Shows(const Session& s, const std::string& path) {
  const auto v = s.Visible();
  return std::any_of(v.begin(), v.end(),
                     [&](const Shown& e) { return e.kind == Shown::kSprite && e.name == path; });
}

const Shown* FieldShown(const std::vector<Shown>& v, const std::string& name) {
  for (const Shown& e : v)
    if (e.kind == Shown::kField && e.name == name) return &e;
  return nullptr;
}

TEST(Session, FieldsTakeTypedTextBackspaceAndALimit) {
  Session s(LoginScenario(), ParseAccounts("a=b\n"));
  s.Type("ignored");  // no field has the focus yet
  s.Click(861, 278);
  s.Type("ab征途");
  s.Key("BackSpace");  // removes one whole character
  EXPECT_EQ(s.FieldText("account"), "ab征");
  s.Key("Delete");  // the caret is at the end: nothing after it
  EXPECT_EQ(s.FieldText("account"), "ab征");
  s.Type(std::string(40, 'x'));
  EXPECT_EQ(s.FieldText("account"), "ab征" + std::string(kFieldLimit - 3, 'x'));
  s.Click(882, 304);
  s.Type("pw");
  const auto v = s.Visible();
  EXPECT_EQ(FieldShown(v, "password")->text, "**");
  EXPECT_TRUE(FieldShown(v, "password")->focused);
  EXPECT_FALSE(FieldShown(v, "account")->focused);
}

TEST(Session, RightClicksAndLetterKeysOutsideFieldsReachTheirHandlers) {
  std::string error;
  const auto scenario = Scenario::Parse(
      "start a\nscreen a\nrclick 10 10 20 20 : set menu\nkey m : set map\n"
      "field f 50 50 90 60\nclick 50 50 90 60 : focus f\n",
      "t.scn", error);
  ASSERT_TRUE(scenario) << error;
  Session s(*scenario, {});
  s.Click(15, 15);
  EXPECT_FALSE(s.Flag("menu"));
  s.RightClick(15, 15);
  EXPECT_TRUE(s.Flag("menu"));
  s.Type("m");
  EXPECT_TRUE(s.Flag("map"));
  s.Click(60, 55);
  s.Type("m");  // into the field now
  EXPECT_EQ(s.FieldText("f"), "m");
}

TEST(Session, KeypadShowsOnlyWhileThePasswordFieldHasFocus) {
  Session s(LoginScenario(), {});
  const std::pair<int, int> clicks[] = {{882, 304}, {861, 278}, {882, 304}, {100, 100}};
  const bool expected[] = {true, false, true, true};  // a click elsewhere keeps the focus
  for (size_t i = 0; i < std::size(clicks); ++i) {
    s.Click(clicks[i].first, clicks[i].second);
    EXPECT_EQ(Shows(s, "小键盘回车.bmp"), expected[i]) << i;
  }
}

TEST(Session, LoginOutcomes) {
  const struct {
    const char* account;
    const char* password;
    const char* dialog;
    const char* after;  // after the dialog's button
  } cases[] = {
      {"alice", "secret", "dialog_select", "select"}, {"newbie", "pw", "dialog_create", "create"},
      {"alice", "Secret", "dialog_refused", "login"}, {"nobody", "secret", "dialog_refused", "login"},
      {"alice", "", "dialog_refused", "login"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.account) + "/" + c.password);
    Session s(LoginScenario(), ParseAccounts("# accounts\r\nalice=secret\r\nnewbie=pw=new\r\n"));
    s.Click(861, 278);
    s.Type(c.account);
    s.Click(882, 304);
    s.Type(c.password);
    s.Key("Return");
    EXPECT_EQ(s.screen(), c.dialog);
    EXPECT_TRUE(Shows(s, "登录确定.bmp"));
    EXPECT_FALSE(Shows(s, "小键盘回车.bmp"));  // the dialog took the focus
    s.Click(514, 399);
    EXPECT_EQ(s.screen(), c.after);
  }
}

TEST(Session, CountryListScrollsWithinItsItemsAndShowsTheChoiceBlue) {
  Session s(LoginScenario(), {});
  s.Goto("create");
  s.WheelDown(219, 648);  // closed: nothing to scroll
  EXPECT_EQ(s.ListOffset("countries"), 0);
  s.Click(219, 648);
  EXPECT_TRUE(Shows(s, "新区功能/起号任务/国家/起号楚国白.bmp"));
  EXPECT_FALSE(Shows(s, "新区功能/起号任务/国家/起号宋国白.bmp"));
  for (int i = 0; i < 20; ++i) s.WheelDown(219, 648);
  EXPECT_EQ(s.ListOffset("countries"), 6);  // ten items, four rows
  s.Click(80, 522 + 3 * 30 + 5);            // the fourth row: 汉国
  EXPECT_EQ(s.ListChoice("countries"), "汉国");
  EXPECT_TRUE(Shows(s, "新区功能/起号任务/国家/起号汉国蓝.bmp"));
  EXPECT_FALSE(Shows(s, "新区功能/起号任务/国家/起号汉国白.bmp"));
  EXPECT_TRUE(Shows(s, "新区功能/起号任务/国家/起号赵国白.bmp"));
}

TEST(Session, FinishWantsAConfirmedName) {
  Session s(LoginScenario(), {});
  s.Goto("create");
  s.Click(410, 705);
  EXPECT_FALSE(Shows(s, "新区功能/起号任务/国家/进入游戏.bmp"));
  s.Click(60, 254);
  s.Type("hero");
  EXPECT_TRUE(Shows(s, "确定起号名字.bmp"));
  s.Click(610, 425);
  EXPECT_FALSE(Shows(s, "确定起号名字.bmp"));
  s.Click(410, 705);
  EXPECT_TRUE(Shows(s, "新区功能/起号任务/国家/进入游戏.bmp"));
}

TEST(Session, ARightClickRunsOnlyRightClickHandlers) {
  std::string error;
  const auto scenario = Scenario::Parse(
      "start a\nscreen a\nsprite x.bmp 10 10 if !used\nclick 10 10 49 27 : set clicked\n"
      "rclick 10 10 49 27 if !used : set used\n",
      "r.scn", error);
  ASSERT_TRUE(scenario) << error;
  Session s(*scenario, {});
  s.RightClick(60, 60);  // outside
  EXPECT_FALSE(s.Flag("used"));
  s.RightClick(12, 12);
  EXPECT_TRUE(s.Flag("used"));
  EXPECT_FALSE(s.Flag("clicked"));
  EXPECT_FALSE(Shows(s, "x.bmp"));
}

}  // namespace
}  // namespace orvane::sim
