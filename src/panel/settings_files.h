// The three edit boxes that keep their text between runs, each as the whole content of one small
// file in the settings folder (the current folder when the window was created). Despite the
// extension they are not INI files: the file is the box's text, byte for byte, with nothing added.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "frame/runtime.h"
#include "platform/files.h"

namespace orvane {

struct SettingsFile {
  const char* file_name;
  EditBox FormModel::*box;
};

// "账密.ini" → 编辑框1, "游戏.ini" → 编辑框2, "角色取名.ini" → 编辑框28, in that order.
std::span<const SettingsFile> SettingsFiles();

// SettingsDirectory := `folder`; then each box gets its file's text (a missing or unreadable
// file empties the box; an unreadable one is remembered and never replaced at saving).
void LoadSettings(Runtime& rt, const std::string& folder);
// The same with the process's current folder.
void LoadSettings(Runtime& rt);

// Writes each box's text into its file in SettingsDirectory. A file that cannot be written, that
// the operator made read-only, or that could not be read at loading is skipped (and logged); the
// others are still written. Returns how many were written.
int SaveSettings(Runtime& rt);

// Writes beside the target and renames over it (platform/files.h).
using platform::ReplaceFileAtomically;

}  // namespace orvane
