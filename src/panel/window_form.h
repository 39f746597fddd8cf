// What every window of the panel shows and does, whatever its toolkit: the controls with their form
// names, captions and places, and what a click on each of them runs. The Qt window and the Win32
// window both build themselves from this and send every click here.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "form/form_model.h"
#include "frame/runtime.h"
#include "panel/panel_handlers.h"

namespace orvane {

enum class ControlKind { Button, Selector, CheckBox, Edit, Label };

// One control of the window. `page` is -1 on the window, else the tab page (0 = tab "1"); the
// place is relative to the window or to the tab control. Sizes are ours: the form gives places.
struct FormControl {
  ControlKind kind;
  const char* name;
  const char* caption;
  int page;
  int x, y, w, h;
};

// Every control but the account list and the tab control, in the order the window creates them.
std::span<const FormControl> FormControls();
const FormControl* FindFormControl(const std::string& name);

struct ControlPlace {
  int x, y, w, h;
};

inline constexpr ControlPlace kWindowPlace{50, 50, 319, 641};
inline constexpr const char* kMainWindowName = "主窗口";
inline constexpr const char* kListName = "超级列表框1";
inline constexpr ControlPlace kListPlace{4, 25, 333, 229};
inline constexpr const char* kTabsName = "选择夹1";
inline constexpr ControlPlace kTabsPlace{0, 472, 314, 120};
inline constexpr int kTabPages = 4;  // captioned "1" to "4"
// It overlaps the tab control's lower edge by a few pixels and must stay clickable above it.
inline constexpr const char* kRaisedControl = "停止登录";
inline constexpr const char* kListHeaders[AccountList::kColumns] = {"序号", "账号", "密码", "",
                                                                    "当前状态(注意执行到哪一步)"};
inline constexpr int kListColumnWidths[AccountList::kColumns] = {36, 37, 37, 1, 195};
// How often a window brings its controls up to date with what workers wrote.
inline constexpr int kRefreshMs = 50;
// The font both windows use, at this pixel size.
inline constexpr const char* kPanelFontFamily = "Noto Sans CJK SC";
inline constexpr int kPanelFontPixels = 12;

// What workers and handlers changed in the form since a window last brought its controls up to
// date. The marks are set on the writer's thread (never a widget touched there); the window takes
// them on its own thread, on its refresh timer. Both start set, so a new window shows everything.
class FormChanges {
 public:
  explicit FormChanges(FormModel& form);
  ~FormChanges();
  FormChanges(const FormChanges&) = delete;
  FormChanges& operator=(const FormChanges&) = delete;

  // Rows, cells, check states or the highlighted row changed; the mark is cleared.
  bool TakeList();
  // A selector, check box or edit box changed; the mark is cleared.
  bool TakeControls();

 private:
  struct Marks {
    std::atomic<bool> list{true};
    std::atomic<bool> controls{true};
  };
  FormModel& form_;
  // Shared with the listener, which may still run once unsubscribed.
  std::shared_ptr<Marks> marks_;
  int subscription_;
};

// Buttons whose operations are built elsewhere. An empty hook logs that the button has nothing to
// run yet. Each runs on the window thread like every other handler.
struct PanelHooks {
  std::function<void(Runtime&)> one_click_login;  // 一键登录
  std::function<void(Runtime&)> close_games;      // 按钮2 "关所有游戏"
  std::function<void(Runtime&)> number_titles;    // 开标题序号
};

// Thrown out of a wait on the window thread once the window is closing, so a handler still
// running (a login, a start loop) unwinds instead of waiting on a loop that has ended. Caught by
// PanelActions::Run.
struct PanelClosing {};

struct WindowThreadState {
  std::atomic<int> handler_depth{0};  // handlers of the window on the stack
  std::atomic<bool> closing{false};

  // The operator closes the window. False when no handler runs: the window goes at once. True when
  // one is waiting in a nested loop: `closing` is set, so its wait unwinds it (PanelClosing) and the
  // window's outer loop is to end then; the window goes after that.
  bool CloseWhileHandlerRuns() {
    if (handler_depth.load() == 0) return false;
    closing.store(true);
    return true;
  }
};

// What the window's clicks run, on the window thread.
class PanelActions {
 public:
  PanelActions(Runtime& rt, std::string program_folder, PanelHooks hooks,
               std::shared_ptr<WindowThreadState> state, FileDialog dialog);

  // Runs one handler as the window does: counted while it runs (a close meanwhile unwinds it), its
  // failure logged. False when the window is closing (it is not to be refreshed then).
  bool Run(const char* name, const std::function<void()>& handler);
  // A click on the button of that form name. False when the panel has no such button.
  bool ButtonClicked(const std::string& name);
  // The operator set a check box: the model takes it; 选择框1 also sets every row.
  bool CheckBoxClicked(const std::string& name, bool checked);
  // A click on the account list: `row` is the row under it, 0 below the last row.
  bool ListClicked(int row);

  const std::string& program_folder() const { return program_folder_; }
  WindowThreadState& state() { return *state_; }

 private:
  Runtime& rt_;
  const std::string program_folder_;
  const PanelHooks hooks_;
  std::shared_ptr<WindowThreadState> state_;
  const FileDialog dialog_;
};

}  // namespace orvane
