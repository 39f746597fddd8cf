#include "panel/panel_handlers.h"

#include <spdlog/spdlog.h>

#include <filesystem>

#include "automation/instance.h"
#include "panel/settings_files.h"
#include "platform/utf8_path.h"

namespace orvane {

namespace {

const Tooltip kTooltips[] = {
    {"一键登录", "点了就不要动鼠标，看状态栏等到出现：游戏已登录"},
    {"选择框2", "隐藏账密，一键登录之前设置"},
    {"选择框7", "一键创号"},
    {"编辑框8", "换多少数量写在这"},
    {"编辑框28", "角色取名"},
    {"开标题序号", "游戏标题显示数字"},
    {"选择框1", "全部打对钩"},
    {"选择框3", "使用自设按键"},
    {"按钮_tab索人1", "辅助按键只按1和2，识无敌技能按7和8"},
    {"枪王", "有无敌就无限占领"},
    {"选择框4", "无限原地"},
};

}  // namespace

std::span<const Tooltip> Tooltips() { return kTooltips; }

void OnMainWindowCreated(Runtime& rt, const std::string& program_folder,
                         const std::function<void(const Tooltip&)>& register_tooltip) {
  for (const Tooltip& tip : kTooltips) {
    if (register_tooltip) register_tooltip(tip);
  }
  if (AutomationRef setup = rt.tables.SetupAutomation.Get()) {
    setup->SetPath(program_folder);
    setup->SetDict(0, kDictionaryFile);
  } else {
    spdlog::warn("no SetupAutomation: template folder and dictionary not set");
  }
  LoadSettings(rt);
}

void OnMainWindowDestroyed(Runtime& rt) { SaveSettings(rt); }

void ToggleClickedRow(AccountList& list) {
  const int row = list.Selected();
  if (row == 0) {
    list.SetAllChecked(false);
    return;
  }
  list.SetChecked(row, !list.IsChecked(row));
}

void SetAllRows(FormModel& form) { form.超级列表框1.SetAllChecked(form.选择框1.Checked()); }

void InvertRows(AccountList& list) { list.InvertAll(); }

FileDialogRequest AccountFileDialogRequest(const std::string& program_folder) {
  return {"通用对话框1", "选择账号文件", program_folder, {{"文件夹", {"*.txt"}}, {"程序", {"*.exe"}}}};
}

FileDialogRequest GameClientDialogRequest(const std::string& current_path) {
  std::string folder;
  if (!current_path.empty()) folder = platform::Utf8Path(current_path).parent_path().string();
  // A Linux game client has no .exe ending, so every file is offered as well.
  return {"通用对话框2", "选择游戏程序", folder, {{"程序", {"*.exe"}}, {"所有文件", {"*"}}}};
}

namespace {

bool Pick(EditBox& box, const FileDialogRequest& request, const FileDialog& dialog) {
  std::optional<std::string> chosen = dialog ? dialog(request) : std::nullopt;
  if (!chosen) {
    spdlog::info("{}: cancelled, {} unchanged", request.dialog, box.name());
    return false;
  }
  spdlog::info("{}: {} = {}", request.dialog, box.name(), *chosen);
  box.SetText(std::move(*chosen));
  return true;
}

}  // namespace

bool PickAccountFile(FormModel& form, const std::string& program_folder, const FileDialog& dialog) {
  return Pick(form.编辑框1, AccountFileDialogRequest(program_folder), dialog);
}

bool PickGameClient(FormModel& form, const FileDialog& dialog) {
  return Pick(form.编辑框2, GameClientDialogRequest(form.编辑框2.Text()), dialog);
}

}  // namespace orvane
