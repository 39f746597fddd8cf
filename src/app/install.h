// Installing the program's own copy of the automation component when the registered one is missing
// or of another version. The program always ends after it; the operator starts it again.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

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
  std::filesystem::path registration_tool;  // started with RegistrationArguments(<folder>/dm.dll)
  // When set, asked once the registration tool has run: the version text of a newly created object
  // ("" when none can be created). The installation has worked only when it is the contract's.
  std::function<std::string()> version_after;
};

// Linux: $XDG_DATA_HOME/orvane/component, else ~/.local/share/orvane/component.
// Windows: %LOCALAPPDATA%\Orvane\component.
std::filesystem::path DefaultComponentFolder();

// Creates `folder` (owner-only) when missing; refuses one that is a link, is not a directory,
// belongs to someone else, or others may write to. On Windows "owner-only" is an access list of
// its own granting the user, the system and the administrators, and nobody else, any access.
bool PreparePrivateFolder(const std::filesystem::path& folder, std::string& reason);

// Writes `bytes` beside `target` and renames the file into place, so a reader never sees half.
bool WriteComponentCopy(const std::filesystem::path& target, std::span<const unsigned char> bytes,
                        std::string& reason);

// The registration tool's arguments after its own name, for component file `component`:
// "<component> -s" for orvane-regsvr on Linux, "/s <component>" for the system's regsvr32 on
// Windows.
std::vector<std::string> RegistrationArguments(const std::filesystem::path& component);

#ifdef _WIN32
// The system's regsvr32 (in the system folder: never one found on PATH or in the current folder).
std::filesystem::path SystemRegistrationTool();
#endif

// Writes the carried copy into the private folder, checks its digest, starts the registration tool
// with an argument vector, checks the version again when the plan says how, tells the operator, and
// ends the program: throws ProgramExit{0}.
[[noreturn]] void InstallComponent(const InstallPlan& plan);

}  // namespace orvane
