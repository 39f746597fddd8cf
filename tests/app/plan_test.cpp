// Plans of operator actions, on the form model with a panel that records its button presses.
#include <gtest/gtest.h>

#include <sstream>

#include "app/plan.h"
#include "automation/instance.h"
#include "frame/timing.h"
#include "support/panel_fixture.h"
#include "support/quiet_object.h"

namespace orvane {
namespace {

using namespace std::string_literals;

TEST(PlanFile, BadLinesNameTheirLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"jump 3", "unknown action \"jump\""},
      {"sleep soon", "\"soon\" is not a number of seconds"},
      {"wait rows 1,2 status \"到图腾 120", "a quote is not closed"},
      {"wait rows 1,2 \"到图腾\" 120", "wait takes rows ROWS status \"TEXT\" SECONDS"},
      {"wait rows 0 status x 5", "\"0\" is not all or a list of row numbers"},
      {"tick 1,,3", "\"1,,3\" is not all or a list of row numbers"},
      {"check 选择框4 yes", "check takes CHECKBOX on|off"},
      {"stop now", "stop takes nothing"},
      {"wait threads", "wait takes threads SECONDS"},
      {"place 超级列表框1 1,2", "place takes one row or item, not 1,2"},
      // Once taken as all rows, as none, as row 1, as no time at all: a list has no empty part, and
      // a number ends at the token's end, not at a NUL.
      {"wait rows \"\" status x 5", "\"\" is not all or a list of row numbers"},
      {"tick \"\"", "\"\" is not all or a list of row numbers"},
      {"tick 1,", "\"1,\" is not all or a list of row numbers"},
      {"login \0\0~e3"s, "\"\0\0~e3\" is not a number of seconds"s},
      {"tick 2\0,9"s, "\"2\0,9\" is not all or a list of row numbers"s},
  };
  for (const auto& [line, what] : cases) {
    std::string error;
    EXPECT_FALSE(ParsePlan("# a plan\n\n" + line + "\n", "p.txt", error)) << line;
    EXPECT_EQ(error, "p.txt:3: " + what) << line;
  }
  std::string error;
  const auto plan = ParsePlan("\xEF\xBB\xBFtick all\r\n  # note\r\nwait rows all status \"a b\" 2.5\r\n",
                              "p.txt", error);
  ASSERT_TRUE(plan) << error;
  ASSERT_EQ(plan->size(), 2u);
  EXPECT_EQ((*plan)[1].line, 3);
  EXPECT_EQ((*plan)[1].args, (std::vector<std::string>{"rows", "all", "status", "a b", "2.5"}));
}

class Plans : public ::testing::Test, public testing::PanelFixture {
 protected:
  std::vector<std::string> pressed;
  std::function<void(const std::string&)> on_press;
  PlanPanel panel{[this](const std::string& name) {
                    if (name == "无此按钮") return false;
                    pressed.push_back(name);
                    if (on_press) on_press(name);
                    return true;
                  },
                  [](const std::string&) { return true; },
                  [](const std::string& name, int item) -> std::optional<PlanPlace> {
                    if (name != "超级列表框1") return std::nullopt;
                    return PlanPlace{4, 25 + 20 * item, 333, item ? 18 : 229};
                  }};
  std::ostringstream out;

  int Run(const std::string& text) {
    std::string error;
    auto plan = ParsePlan(text, "plan", error);
    EXPECT_TRUE(plan) << error;
    return plan ? RunPlan(rt, *plan, panel, out) : -1;
  }
};

TEST_F(Plans, SetsTheFormAsAnOperatorWouldAndPressesButtons) {
  AddRows(3);
  EXPECT_EQ(Run("tick 1,3\nselect 组合框3 到图腾\ncheck 选择框4 on\nedit 编辑框8 20\n"
                "press 枪王\nstop\nrows\n"),
            0);
  EXPECT_TRUE(form.超级列表框1.IsChecked(1));
  EXPECT_FALSE(form.超级列表框1.IsChecked(2));
  EXPECT_TRUE(form.超级列表框1.IsChecked(3));
  EXPECT_EQ(form.组合框3.Text(), "到图腾");
  EXPECT_TRUE(form.选择框4.Checked());
  EXPECT_EQ(form.编辑框8.Text(), "20");
  EXPECT_EQ(pressed, (std::vector<std::string>{"枪王", "全部停止"}));
  EXPECT_NE(out.str().find("plan:5: press 枪王\n"), std::string::npos);
  EXPECT_NE(out.str().find("row 2 acct2: 未绑定\n"), std::string::npos);
}

TEST_F(Plans, PlacesArePrintedAsTheWindowGivesThem) {
  AddRows(2);
  EXPECT_EQ(Run("place 超级列表框1\nplace 超级列表框1 2\nplace 组合框3\nrows\n"), 2);
  EXPECT_NE(out.str().find("place 超级列表框1: 4 25 333 229\nplan:2: place 超级列表框1 2\n"
                           "place 超级列表框1 2: 4 65 333 18\n"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("plan:3: the window has no place for 组合框3\n"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("row 1"), std::string::npos);
}

TEST_F(Plans, ANameThatDoesNotExistEndsThePlanWithTwo) {
  AddRows(2);
  for (const char* line : {"select 组合框3 到天涯", "select 组合框99 到图腾", "press 无此按钮",
                           "tick 1,3", "check 选择框9 on"}) {
    EXPECT_EQ(Run(std::string(line) + "\nrows\n"), 2) << line;
  }
  EXPECT_EQ(out.str().find("row 1"), std::string::npos);  // nothing after the bad line ran
}

TEST_F(Plans, AWaitEndsAtItsTimeOutWithTheRowsPrinted) {
  AddRows(2);
  const uint64_t start = clock.Now();
  EXPECT_EQ(Run("wait rows 1,2 status \"到图腾\" 30\nrows\n"), 1);
  EXPECT_GE(clock.Now() - start, 30'000u);
  EXPECT_LE(clock.Now() - start, 30'200u);
  EXPECT_NE(out.str().find("plan:1: failed: rows 1,2 did not read \"到图腾\" within 30 s\nrow 1 acct1: 未绑定\n"),
            std::string::npos);
}

TEST_F(Plans, AWaitEndsAsSoonAsTheRowsReadTheText) {
  AddRows(2);
  clock.OnWait([&](const testing::WaitRecord&) {
    if (clock.Now() > 1'005'000) form.超级列表框1.SetStatus(2, "到图腾");
  });
  EXPECT_EQ(Run("wait rows 2 status 到图腾 60\n"), 0);
  clock.OnWait(nullptr);
  EXPECT_LT(clock.Now(), 1'006'000u);
}

// The login as the handler leaves it: rows bound (or not) and a post-login step per row that
// ends on whatever text it ends on, after `step_ms` of waits (-1: never, until stopped).
struct LoginOutcome {
  const char* name;
  std::vector<bool> bound;
  std::vector<std::string> last_text;
  int64_t step_ms;
  int code;
  std::string printed;
};

TEST_F(Plans, LoginWaitsForEveryPostLoginStepWhateverTextItEndsOn) {
  const LoginOutcome cases[] = {
      {"logged in", {true, true}, {"游戏已登录", "游戏已登录"}, 20'000, 0, "row 2 acct2: 游戏已登录\n"},
      // A creation ends on its own texts, never on the logged-in one.
      {"created", {true, true}, {"男完成1:1", "账号登录完毕"}, 90'000, 0, "row 1 acct1: 男完成1:1\n"},
      {"a row without a window", {true, false}, {"游戏已登录", ""}, 20'000, 1,
       "failed: rows 2 got no game window"},
      {"a failed row", {true, true}, {"游戏已登录", "绑定失败"}, 20'000, 1, "failed: rows 2 show \"失败\""},
      {"steps that never end", {true, true}, {"", ""}, -1, 1,
       "failed: the post-login steps did not end within 60 s"},
  };
  for (const LoginOutcome& c : cases) {
    SCOPED_TRACE(c.name);
    form.超级列表框1.DeleteAllRows();
    pressed.clear();
    out.str("");
    on_press = [&](const std::string& name) {
      if (name != "一键登录") return;
      AddRows(2);
      rt.ClearLastStarted();
      for (int r : {1, 2}) {
        auto dm = std::make_shared<AutomationInstance>(std::make_unique<testing::QuietObject>());
        dm->RequireBinding("slot " + std::to_string(r));
        if (c.bound[r - 1]) dm->BindWindowEx(0x5000 + r, "gdi2", "windows", "windows", "", 0);
        rt.tables.SlotAutomation.Set(r, dm);
        rt.NoteStarted(rt.StartThread([&, r](int) {
          c.step_ms < 0 ? PreciseDelay(rt.clock) : PreciseDelay(rt.clock, c.step_ms);
          form.超级列表框1.SetStatus(r, c.last_text[r - 1]);
        }, r));
      }
      // Steps that end have ended before the plan looks (virtual time would outrun them).
      if (c.step_ms >= 0) {
        for (const ThreadHandle& t : rt.LastStarted()) ASSERT_TRUE(t->WaitFinished(10'000));
      }
    };
    EXPECT_EQ(Run("login 60\nrows\n"), c.code);
    EXPECT_EQ(pressed, std::vector<std::string>{"一键登录"});
    EXPECT_NE(out.str().find(c.printed), std::string::npos) << out.str();
    rt.EndAllThreads();
  }
}

TEST_F(Plans, WaitingForThreadsEndsOnlyOnceNoWorkerOrCompanionRuns) {
  AddRows(1);
  // A companion the last start loop knows nothing of, as a routine starts one.
  const ThreadHandle companion = rt.StartThread([&](int) { PreciseDelay(rt.clock); }, 1);
  ASSERT_NE(companion, nullptr);
  EXPECT_EQ(Run("wait workers 5\nwait threads 5\n"), 1);
  EXPECT_NE(out.str().find("plan:2: failed: 1 worker or companion threads still running after 5 s"),
            std::string::npos)
      << out.str();
  rt.EndAllThreads();
  EXPECT_EQ(Run("wait threads 5\n"), 0);
}

TEST_F(Plans, LoginWithAnEmptyAccountListFails) {
  EXPECT_EQ(Run("login 5\n"), 1);
  EXPECT_NE(out.str().find("failed: the account list is empty"), std::string::npos);
}

}  // namespace
}  // namespace orvane
