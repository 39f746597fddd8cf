// Installing the program's own copy of the automation component when the registered one is missing
// or of another version. The program always ends after it; the operator starts it again.
#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace orvane {

inline constexpr const char* kInstalledText = "初始化完毕,请重新运行程序！";
inline constexpr const char* kInstallFailedText = "未能成功初始化,请关闭杀软或者使用管理员运行程序！";
inline constexpr const char* kInstallTitle = "初始化...";
inline constexpr const char* kComponentFileName = "dm.dll";

// Thrown to end the program at once with `code`, unwinding to the program's entry (nothing is
// saved on the way).
struct ProgramExit {
  int code;
};

struct InstallPlan {
  std::span<const unsigned char> carried;   // the component copy the program carries
  std::filesystem::path folder;             // private per-user folder it is written into
  std::filesystem::path registration_tool;  // started as: <tool> <folder>/dm.dll -s
};

// $XDG_DATA_HOME/orvane/component, else ~/.local/share/orvane/component.
std::filesystem::path DefaultComponentFolder();

// Creates `folder` (owner-only) when missing; refuses one that is a link, is not a directory,
// belongs to someone else, or others may write to.
bool PreparePrivateFolder(const std::filesystem::path& folder, std::string& reason);

// Writes the carried copy into the private folder, checks its digest, starts the registration tool
// with an argument vector, tells the operator, and ends the program: throws ProgramExit{0}.
[[noreturn]] void InstallComponent(const InstallPlan& plan);

}  // namespace orvane
