// Unattended runs: a plain-text plan of operator actions, played on the panel one line at a time as
// an operator would do them by hand (docs/plans.md).
//
//   login [SECONDS]                     press 一键登录, wait until every row's post-login step ended
//   tick all|none|1,3,5                 exactly these rows ticked
//   select 组合框3 到图腾               choose an item
//   check 选择框4 on|off
//   edit 编辑框8 20                     an edit box's text (the rest of the line; quotes allowed)
//   press 枪王                          press a button by its form name
//   wait rows all|1,2 status "TEXT" SECONDS
//   wait workers SECONDS                until every worker the last task button started has ended
//   wait threads SECONDS                until no worker or companion thread of any button runs
//   sleep SECONDS
//   stop                                press 全部停止
//   screenshot FILE                     the panel's picture (PNG)
//   place NAME [N]                      where a control lies in the window (row N's tick box of the
//                                       list, item N of a selector's open list): "x y w h"
//   rows                                one line per row: number, account as shown, status
//
// Every wait has a time-out in real seconds (whatever the clock's time scale); blank lines and
// lines starting with "#" are skipped.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "frame/runtime.h"

namespace orvane {

inline constexpr const char* kLoggedInText = "游戏已登录";
// A row whose status holds it after the login failed (its window could not be bound, say).
inline constexpr const char* kFailedWord = "失败";

struct PlanStep {
  int line = 0;
  std::string text;                // the line as written, for the report
  std::string verb;
  std::vector<std::string> args;   // quotes removed
};

// Nothing, with "SOURCE:LINE: what is wrong" in `error`, when a line is not a plan step.
std::optional<std::vector<PlanStep>> ParsePlan(const std::string& text, const std::string& source,
                                               std::string& error);

// A rectangle in the main window's client pixels.
struct PlanPlace {
  int x, y, w, h;
};

// What only the window can do.
struct PlanPanel {
  // Presses the button of that form name as a click would; false when there is no such button.
  std::function<bool(const std::string& name)> press;
  std::function<bool(const std::string& path)> screenshot;
  // Where the control of that form name lies (item 0), or row `item`'s tick box of the list, or
  // item `item` of a selector's list when it is open; nothing when the window has no such thing.
  std::function<std::optional<PlanPlace>(const std::string& name, int item)> place;
};

// Plays the steps on the window thread, writing each as it runs ("plan:LINE: text") to `out`.
// 0 when the plan ran to its end; 1 at the first failed wait or action (the rows are printed);
// 2 at a step naming a control, item or button that does not exist.
int RunPlan(Runtime& rt, const std::vector<PlanStep>& steps, const PlanPanel& panel, std::ostream& out);

// The plan of --autologin: log in, print the rows, save the picture when asked.
std::string AutoLoginPlan(int64_t seconds, const std::string& screenshot);

}  // namespace orvane
