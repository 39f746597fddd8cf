// The handlers that belong to the control panel itself, written against the form model so they
// run without a window: window creation and destruction, the row clicks, and the file pickers.
// The task, login and stop buttons call the frame's and the tasks' operations directly.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frame/runtime.h"

namespace orvane {

struct Tooltip {
  const char* control;  // form name
  const char* text;
};

// The eleven tooltips, 一键登录 first (it creates the shared tooltip window on Windows).
std::span<const Tooltip> Tooltips();

inline constexpr const char* kDictionaryFile = "zk.txt";

// Window creation: registers the tooltips in order through `register_tooltip`; gives
// SetupAutomation the program's folder and the dictionary (skipped, and logged, when there is no
// SetupAutomation); loads the settings from the current folder.
void OnMainWindowCreated(Runtime& rt, const std::string& program_folder,
                         const std::function<void(const Tooltip&)>& register_tooltip);
// Window destruction: saves the settings.
void OnMainWindowDestroyed(Runtime& rt);

// A click on the list: the highlighted row changes its check state. A click that leaves no row
// highlighted unchecks every row.
void ToggleClickedRow(AccountList& list);
// A click on 选择框1: every row takes its state.
void SetAllRows(FormModel& form);
// 按钮8: every row's check state inverted.
void InvertRows(AccountList& list);

struct FileFilter {
  std::string label;
  std::vector<std::string> patterns;  // "*.txt"
};

struct FileDialogRequest {
  std::string dialog;          // form name of the dialog
  std::string title;           // the dialog's caption
  std::string initial_folder;  // "" for the dialog's own choice
  std::vector<FileFilter> filters;
};

// Shows an open-file dialog; nullopt when the operator cancels it.
using FileDialog = std::function<std::optional<std::string>(const FileDialogRequest&)>;

FileDialogRequest AccountFileDialogRequest(const std::string& program_folder);
FileDialogRequest GameClientDialogRequest(const std::string& current_path);

// 按钮1 and 按钮3: the chosen file's path goes into 编辑框1 or 编辑框2; a cancelled dialog leaves the
// box as it was. Return whether a file was chosen.
bool PickAccountFile(FormModel& form, const std::string& program_folder, const FileDialog& dialog);
bool PickGameClient(FormModel& form, const FileDialog& dialog);

}  // namespace orvane
