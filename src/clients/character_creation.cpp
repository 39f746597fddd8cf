#include "clients/character_creation.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "automation/game_steps.h"
#include "clients/login_checks.h"

namespace orvane {

namespace {

// Double-clicks the character entry and settles into the game; no status.
void EnterGame(const Slot& s) {
  s.DoubleClick(kCharacterEntry.x, kCharacterEntry.y);
  for (int i = 0; i < 3; ++i) s.Pause(100, 300);
  ConfirmDialogs(s);
  SettleStep(s);
  CloseDialogs(s);
  ConfirmDialogs(s);
}

constexpr const char* kNoCreationScreen = "没有找到角色创建界面";
constexpr const char* kLoginDone = "账号登录完毕";

}  // namespace

NewLoginEnd NewAccountLoginRoutine(const Slot& s, const std::string& line) {
  s.Reseed();
  s.StatusUnlessStopped("账号登录中");
  const auto [account, password] = SplitAccountLine(line);
  auto done = [&] {
    s.StatusUnlessStopped(kLoginDone);
    return NewLoginEnd::CreationScreen;
  };
  auto enter = [&] {
    EnterGame(s);
    return NewLoginEnd::EnteredGame;
  };
  for (;;) {
    if (CreationCheck(s)) return done();
    s.Status(kNoCreationScreen);
    if (InGameCheck(s)) return enter();
    s.StatusUnlessStopped(kLoginDone);
    if (s.StopRequested()) return NewLoginEnd::Stopped;

    for (;;) {
      if (s.StopRequested()) return NewLoginEnd::Stopped;
      s.Click(kAccountField.x, kAccountField.y);
      s.Pause(100, 300);
      if (CreationCheck(s)) break;
      s.Pause(3000);
      if (!KeypadCheck(s)) {
        s.StatusUnlessStopped("账号框");
        break;
      }
      s.Pause(100, 300);
    }
    ClearAccountField(s);
    s.Pause(100, 300);
    s.SendString(account);
    s.Pause(50);

    for (;;) {
      if (s.StopRequested()) return NewLoginEnd::Stopped;
      s.Click(kPasswordField.x, kPasswordField.y);
      s.Pause(100, 300);
      if (CreationCheck(s)) break;
      s.Pause(3000);
      if (KeypadCheck(s)) {
        s.StatusUnlessStopped("密码框");
        break;
      }
      s.Pause(100, 300);
      if (CreationCheck(s)) break;
      s.Status(kNoCreationScreen);
      if (InGameCheck(s)) return enter();
    }
    ClearPasswordField(s);
    s.SendString(password);
    s.Pause(50);
    s.Click(kLoginButton.x, kLoginButton.y);

    if (InGameCheck(s)) return enter();
    s.Pause(5000);
    s.Pause(50);
    s.KeyPress(kEnter);
    s.Pause(100, 300);
    // One click on the login dialog only.
    if (LoginDialogCheck(s)) {
      s.Click(kLoginDialogButton.x, kLoginDialogButton.y);
      s.Pause(100, 300);
      if (LoginDialogCheck(s)) s.Pause(100, 300);
    }
    s.Pause(100, 300);
    if (CreationCheck(s)) return done();
    s.Status(kNoCreationScreen);
    if (InGameCheck(s)) return enter();
  }
}

void OneClickCreateRoutine(const Slot& s) {
  Runtime& rt = s.rt();
  switch (NewAccountLoginRoutine(s, rt.tables.AccountLines.At(s.number()))) {
    case NewLoginEnd::Stopped:
      return;
    case NewLoginEnd::EnteredGame:
      // A character exists already: the creation screen will not come.
      s.StatusUnlessStopped(kLoginDone);
      return;
    case NewLoginEnd::CreationScreen:
      break;
  }
  rt.tables.NamePrefixText.Set(rt.form.编辑框28.Text());

  FindResult label;
  for (;;) {
    while (!s.Search(kSearchPortrait)) {
      if (s.StopRequested()) return;
      s.PollPause();
    }
    s.Status("进入新输入功能逻辑");
    s.Pause(1000);
    label = s.Search(kSearchCreationNameLabel);
    if (label) break;
    if (s.StopRequested()) return;
  }
  s.Status("点击输入框");
  s.Click(label.x, label.y + 20);
  s.Pause(100, 300);
  s.Pause(1000);

  const int passes = rt.tables.SlotWindows.Count();
  for (int k = 1; k <= passes; ++k) {
    if (k > 1) s.Status("输入角色名称中");
    s.SendString(rt.tables.NamePrefixText.Get() + std::to_string(s.number()));
    s.Pause(1000);
    ConfirmDialogs(s);
    s.Pause(100);
  }
  s.Pause(1000);
  ConfirmDialogs(s);

  CreationScreenRoutine(s);

  if (InGameCheck(s)) {
    s.DoubleClick(kCharacterEntry.x, kCharacterEntry.y);
    s.Pause(100, 300);
    return;
  }
  s.Pause(100, 300);
  s.Pause(100, 300);
  ConfirmDialogs(s);
  SettleStep(s);
  CloseDialogs(s);
  ConfirmDialogs(s);
  s.StatusUnlessStopped(kLoginDone);
}

std::string CountryEntry(const std::string& country, const char* shade) {
  return "新区功能\\\\起号任务\\\\国家\\\\起号" + country + shade + ".bmp";
}

namespace {

// The steps that scroll the country list after the "白" entry was not seen.
enum class Scroll { Wheel, Pause100to300, Pause600to800, Status, Wait1000, Wait2000, MissClick };

struct CountryRule {
  const char* country;
  bool long_wait;  // 2 x 2 s before each look
  std::vector<Scroll> scroll;
};

using enum Scroll;
const CountryRule kCountryRules[] = {
    {"楚国", true, {Wheel, Status, Wait2000, MissClick, Pause100to300}},
    {"吴国", true, {Wheel, Status, Wait2000, MissClick, Pause100to300}},
    {"魏国", true, {Wheel, Status, Wait2000, MissClick, Pause100to300}},
    {"燕国", true, {Wheel, Status, Wait2000, MissClick, Pause100to300}},
    {"齐国", true, {Wheel, Pause100to300, Wheel, Status, Wait2000, MissClick, Pause100to300}},
    {"宋国", true, {Wheel, Pause100to300, Wheel, Status, Wait2000, MissClick, Pause100to300}},
    {"周国", false, {Status, Wheel, Pause100to300, Wheel, Wait2000, MissClick, Pause100to300}},
    {"唐国", false, {Wheel, Pause100to300, Wheel, Status, Wait2000, MissClick, Pause100to300}},
    {"赵国", false, {Wheel, Pause100to300, Wheel, Status, Wait2000, Wait1000, MissClick, Pause600to800}},
    {"汉国", false, {Wheel, Pause100to300, Wheel, Status, Wait2000, MissClick, Wait1000}},
};

FindResult SearchCountryList(const Slot& s, const std::string& file) {
  return s.Search(CountryListSearch(file.c_str()));
}

void OpenCountrySelector(const Slot& s) {
  s.MoveTo(219, 648);
  s.Pause(1000);
  s.Click(219, 648);
}

void CountryLoop(const Slot& s, const CountryRule& rule) {
  const std::string country = rule.country;
  const std::string initial = country.substr(0, std::string_view(country).find("国"));
  const std::string blue = CountryEntry(country, "蓝"), white = CountryEntry(country, "白");
  for (;;) {
    if (rule.long_wait) {
      s.Pause(2000);
      s.Pause(2000);
    }
    if (SearchCountryList(s, blue)) {
      s.Status("找到" + country + "蓝，准备点击完成");
      s.Pause(2000);
      return;
    }
    if (const FindResult hit = SearchCountryList(s, white)) {
      s.MoveTo(hit.x, hit.y);
      s.Pause(1000);
      s.Click(hit.x, hit.y);
      s.Status(initial + "字x=" + hit.x_text + initial + "字y=" + hit.y_text);
      s.Pause(2000);
      s.Pause(100, 300);
    } else {
      for (Scroll step : rule.scroll) {
        switch (step) {
          case Wheel: s.WheelDown(); break;
          case Pause100to300: s.Pause(100, 300); break;
          case Pause600to800: s.Pause(600, 800); break;
          case Status: s.Status("没找到" + country + "白"); break;
          case Wait1000: s.Pause(1000); break;
          case Wait2000: s.Pause(2000); break;
          case MissClick:  // where the missed search left its place: outside the window
            s.MoveTo(-1, -1);
            s.Pause(1000);
            s.Click(-1, -1);
            break;
        }
      }
      OpenCountrySelector(s);
    }
    if (s.StopRequested()) return;
  }
}

void GenderStep(const Slot& s) {
  s.Status("执行测试完毕");
  std::string label;
  if (s.number() % 2 == 1) {
    s.Status("选择角色男完成");
    label = "男完成";
  } else {
    const FindResult female = s.Search(kSearchFemale);
    if (!female) {
      s.Status("没有找到选择女性的图标");
      return;
    }
    s.Pause(100, 300);
    s.Pause(100, 300);
    s.Click(female.x, female.y - 20);
    s.Pause(100, 300);
    s.Status("女x:" + female.x_text + "女y:" + female.y_text);
    s.Pause(2000);
    s.Status("选择角色女完成");
    label = "女完成";
  }
  const FindResult finish = s.Search(kSearchFinishButton);
  if (!finish) return;
  s.Click(finish.x, finish.y);
  s.Pause(100, 300);
  s.Status(label + "x:" + finish.x_text + label + "y:" + finish.y_text);
  s.Pause(2000);
  const FindResult enter = s.Search(kSearchCreationEnter);
  if (!enter) return;
  s.Click(enter.x, enter.y);
  s.Pause(100, 300);
}

}  // namespace

void CreationScreenRoutine(const Slot& s) {
  if (!s.StopRequested()) {
    OpenCountrySelector(s);
    s.Pause(100);
    if (SearchCountryList(s, kCountryFrameList)) {
      const std::string chosen = s.rt().form.组合框6.Text();
      const auto rule = std::find_if(std::begin(kCountryRules), std::end(kCountryRules),
                                     [&](const CountryRule& r) { return chosen == r.country; });
      if (rule != std::end(kCountryRules)) CountryLoop(s, *rule);
    }
  }
  GenderStep(s);
}

}  // namespace orvane
