#include "panel/window_form.h"

#include <spdlog/spdlog.h>

#include <exception>
#include <string_view>

#include "frame/stops.h"
#include "panel/account_file.h"
#include "tasks/task_buttons.h"

namespace orvane {

namespace {

using K = ControlKind;

const FormControl kControls[] = {
    {K::CheckBox, "选择框2", "", -1, 250, 3, 18, 18},
    {K::Button, "一键登录", "一键登录", -1, 10, 259, 60, 28},
    {K::CheckBox, "选择框7", "", -1, 73, 274, 18, 18},
    {K::Button, "按钮_开始游戏", "开始执行", -1, 132, 259, 60, 28},
    {K::Selector, "组合框1", "", -1, 198, 261, 118, 24},
    {K::Button, "全部停止", "停止", -1, 17, 300, 44, 24},
    {K::Button, "段位1", "段位", -1, 89, 296, 44, 24},
    {K::Selector, "组合框2", "", -1, 136, 297, 84, 24},
    {K::Label, "标签2", "全选", -1, 223, 301, 30, 20},
    {K::CheckBox, "选择框1", "", -1, 257, 302, 18, 18},
    {K::Button, "按钮8", "反选", -1, 280, 294, 36, 26},
    {K::Button, "枪王", "枪王", -1, 88, 323, 44, 24},
    {K::Selector, "组合框3", "", -1, 135, 323, 92, 24},
    {K::Button, "开标题序号", "开标题序号", -1, 232, 328, 84, 24},
    {K::CheckBox, "选择框4", "", -1, 136, 351, 18, 18},
    {K::Button, "键2", "按", -1, 8, 352, 36, 24},
    {K::Selector, "组合框10", "", -1, 48, 355, 80, 22},
    {K::Button, "按钮1", "账密路径", -1, 4, 379, 64, 28},
    {K::Edit, "编辑框1", "", -1, 72, 379, 244, 24},
    {K::Button, "按钮_功能1", "砸车", -1, 160, 408, 44, 26},
    {K::Selector, "组合框12", "", -1, 208, 408, 108, 24},
    {K::Button, "按钮3", "游戏路径", -1, 4, 412, 64, 26},
    {K::Edit, "编辑框2", "", -1, 72, 414, 84, 24},
    {K::Button, "按钮2", "关所有游戏", -1, 0, 440, 76, 28},
    {K::Button, "按钮_功能", "功能", -1, 160, 440, 44, 26},
    {K::Selector, "组合框9", "", -1, 208, 440, 108, 24},
    // Beyond the window's 319 pixels, where the form has them; the window can be widened.
    {K::Button, "测试", "测试", -1, 464, 404, 44, 26},
    {K::Button, "按钮_输入账号", "输入账号", -1, 488, 416, 64, 28},
    {K::CheckBox, "选择框3", "", -1, 320, 472, 18, 18},  // for its tooltip only
    {K::Button, "停止登录", "停止登录", -1, 3, 588, 64, 28},
    // Tab "1"
    {K::Button, "一阶装改", "执行", 0, 0, 25, 34, 22},
    {K::Selector, "组合框15", "", 0, 35, 25, 140, 22},
    {K::Edit, "编辑框8", "", 0, 0, 48, 60, 22},
    // Tab "2"
    {K::Button, "起号", "起号", 1, 2, 28, 34, 24},
    {K::Selector, "组合框5", "", 1, 37, 29, 120, 22},
    {K::Edit, "编辑框28", "", 1, 2, 56, 32, 22},
    {K::Selector, "组合框6", "", 1, 36, 56, 72, 22},
    // Tab "3": the form gives this button no place; it exists for its tooltip only.
    {K::Button, "按钮_tab索人1", "tab索人", 2, 0, 25, 60, 24},
    // Tab "4"
    {K::Button, "装改", "装改", 3, 8, 32, 38, 24},
    {K::Selector, "组合框11", "", 3, 48, 32, 150, 22},
};

}  // namespace

std::span<const FormControl> FormControls() { return kControls; }

const FormControl* FindFormControl(const std::string& name) {
  for (const FormControl& control : kControls) {
    if (name == control.name) return &control;
  }
  return nullptr;
}

FormChanges::FormChanges(FormModel& form) : form_(form), marks_(std::make_shared<Marks>()) {
  subscription_ = form_.notifier.Subscribe([marks = marks_](const FormChange& change) {
    switch (change.kind) {
      case FormChangeKind::Rows:
      case FormChangeKind::Cell:
      case FormChangeKind::Check:
      case FormChangeKind::Selection:
        marks->list.store(true);
        break;
      default:
        marks->controls.store(true);
        break;
    }
  });
}

FormChanges::~FormChanges() { form_.notifier.Unsubscribe(subscription_); }

bool FormChanges::TakeList() { return marks_->list.exchange(false); }

bool FormChanges::TakeControls() { return marks_->controls.exchange(false); }

PanelActions::PanelActions(Runtime& rt, std::string program_folder, PanelHooks hooks,
                           std::shared_ptr<WindowThreadState> state, FileDialog dialog)
    : rt_(rt),
      program_folder_(std::move(program_folder)),
      hooks_(std::move(hooks)),
      state_(state ? std::move(state) : std::make_shared<WindowThreadState>()),
      dialog_(std::move(dialog)) {}

bool PanelActions::Run(const char* name, const std::function<void()>& handler) {
  ++state_->handler_depth;
  try {
    handler();
  } catch (const PanelClosing&) {
    spdlog::info("{}: handler ended, the window is closing", name);
  } catch (const std::exception& e) {
    spdlog::error("{}: handler failed: {}", name, e.what());
  }
  --state_->handler_depth;
  return !state_->closing.load();
}

bool PanelActions::ButtonClicked(const std::string& name) {
  const FormControl* control = FindFormControl(name);
  if (control == nullptr || control->kind != ControlKind::Button) return false;
  const char* const id = control->name;
  std::function<void()> handler;
  if (const TaskButton* task = FindTaskButton(name)) {
    handler = [this, task] { PressTaskButton(rt_, *task); };
  } else if (name == "全部停止") {
    handler = [this] { StopAll(rt_); };
  } else if (name == "停止登录") {
    handler = [this] { StopLogin(rt_); };
  } else if (name == "按钮_输入账号") {
    handler = [this] { LoadAccountFile(rt_); };
  } else if (name == "按钮8") {
    handler = [this] { InvertRows(rt_.list()); };
  } else if (name == "按钮1") {
    handler = [this] { PickAccountFile(rt_.form, program_folder_, dialog_); };
  } else if (name == "按钮3") {
    handler = [this] { PickGameClient(rt_.form, dialog_); };
  } else {
    const std::pair<const char*, const std::function<void(Runtime&)>*> hooked[] = {
        {"一键登录", &hooks_.one_click_login},
        {"按钮2", &hooks_.close_games},
        {"开标题序号", &hooks_.number_titles},
    };
    for (const auto& [hook_name, hook] : hooked) {
      if (name != hook_name) continue;
      handler = [this, id, hook = hook] {
        if (*hook) {
          (*hook)(rt_);
        } else {
          spdlog::warn("{}: nothing to run in this build yet", id);
        }
      };
    }
  }
  if (!handler) {
    spdlog::info("{}: the button runs nothing", id);  // 按钮_tab索人1 is there for its tooltip
    return true;
  }
  Run(id, handler);
  return true;
}

bool PanelActions::CheckBoxClicked(const std::string& name, bool checked) {
  CheckBox* box = rt_.form.FindCheckBox(name);
  if (box == nullptr) return false;
  box->SetChecked(checked);
  if (box == &rt_.form.选择框1) Run("选择框1", [this] { SetAllRows(rt_.form); });
  return true;
}

bool PanelActions::ListClicked(int row) {
  // The row under the click holds the selection; a click below the last row leaves none.
  rt_.list().SetSelected(row);
  return Run(kListName, [this] { ToggleClickedRow(rt_.list()); });
}

}  // namespace orvane
