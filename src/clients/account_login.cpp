/*
 * Takes a slot from the login screen into the game by clicking fields, typing and checking the
 * screen after each stage. PostLoginStep chooses between character creation and the account login.
 * The login repeats the whole entry until the in-game check succeeds, then enters with the
 * character and clears the dialogs. A stop request is honoured at the head of both field loops.
 */
#include "clients/account_login.h"

#include "automation/game_steps.h"
#include "clients/character_creation.h"
#include "clients/login_checks.h"

namespace orvane {

// Cuts at the first two "=" and drops what follows the second: "ann=pw=note" gives "ann" and "pw".
// Without any "=" the whole line is the account and the password is empty.
std::pair<std::string, std::string> SplitAccountLine(const std::string& line) {
  const auto eq = line.find('=');
  if (eq == std::string::npos) return {line, ""};
  const auto next = line.find('=', eq + 1);
  return {line.substr(0, eq), line.substr(eq + 1, next == std::string::npos ? next : next - eq - 1)};
}

// Uses both keys because the click may put the caret anywhere in the text: up to 25 characters go
// on each side of it.
void ClearAccountField(const Slot& s) {
  for (int i = 0; i < 25; ++i) {
    s.KeyPress(kBackspace);
    s.Pause(10);
    s.KeyPress(kDelete);
  }
}

void ClearPasswordField(const Slot& s) {
  for (int i = 0; i < 20; ++i) {
    s.KeyPress(kBackspace);
    s.Pause(10);
  }
}

void PostLoginStep(const Slot& s) {
  if (s.rt().form.选择框7.Checked()) {
    OneClickCreateRoutine(s);
    return;
  }
  if (!BagCheck(s)) {
    AccountLoginRoutine(s, s.rt().tables.AccountLines.At(s.number()));
    s.Pause(200);
  }
  // Also reached when the login returned early on a stop; the conditional write then leaves the
  // status column alone.
  s.StatusUnlessStopped("游戏已登录");
}

void AccountLoginRoutine(const Slot& s, const std::string& line) {
  s.Reseed();
  s.StatusUnlessStopped("账号登录中");
  const auto [account, password] = SplitAccountLine(line);
  for (;;) {
    // The account field wants the keypad away: click it until the keypad is gone or the game shows.
    for (;;) {
      if (s.StopRequested()) return;
      s.Click(kAccountField.x, kAccountField.y);
      s.Pause(100, 300);
      if (!KeypadCheck(s)) {
        s.StatusUnlessStopped("账号框");
        break;
      }
      s.Pause(100, 300);
      if (InGameCheck(s)) break;
      s.Pause(100, 300);
    }
    ClearAccountField(s);
    s.Pause(100, 300);
    s.SendString(account);
    s.Pause(50);

    // The password field brings the keypad up.
    for (;;) {
      if (s.StopRequested()) return;
      s.Click(kPasswordField.x, kPasswordField.y);
      s.Pause(100, 300);
      if (KeypadCheck(s)) {
        s.StatusUnlessStopped("密码框");
        break;
      }
      s.Pause(100, 300);
      if (InGameCheck(s)) break;
      s.Pause(100, 300);
    }
    ClearPasswordField(s);
    s.SendString(password);
    s.Pause(50);
    s.Click(kLoginButton.x, kLoginButton.y);
    s.Pause(50);
    s.KeyPress(kEnter);
    s.Pause(100, 300);

    if (LoginDialogCheck(s)) {
      for (;;) {
        s.Click(kLoginDialogButton.x, kLoginDialogButton.y);
        s.Pause(100, 300);
        // A stop ends only this loop. If the game does not show afterwards, the next pass returns
        // at the first check of the account loop.
        if (!LoginDialogCheck(s) || s.StopRequested()) break;
        s.Pause(100, 300);
      }
    }

    s.Pause(100, 300);
    if (InGameCheck(s)) break;
    s.Pause(100, 300);
  }
  s.DoubleClick(kCharacterEntry.x, kCharacterEntry.y);
  s.Pause(100, 300);
  s.Pause(100, 300);
  ConfirmDialogs(s);
  SettleStep(s);
  CloseDialogs(s);
  ConfirmDialogs(s);
  s.StatusUnlessStopped("账号登录完毕");
}

}  // namespace orvane
