#include "app/install.h"

#include <spdlog/spdlog.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "app/sha256.h"
#include "automation/component_object.h"
#include "frame/ui_hooks.h"
#include "platform/processes.h"

namespace fs = std::filesystem;

namespace orvane {

namespace {

bool DigestMatches(const fs::path& file, std::span<const unsigned char> carried, std::string& reason) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  const std::string expected = Sha256Hex(carried), found = Sha256Hex(bytes);
  if (expected == found) return true;
  reason = file.string() + " has digest " + found + ", the carried copy " + expected;
  return false;
}

// Starts the tool and waits for it. True when it could be started; its own result is only logged.
bool RunRegistrationTool(const fs::path& tool, const fs::path& component) {
  std::string why;
  const auto code = platform::RunProgramAndWait(tool.string(), RegistrationArguments(component), &why);
  if (!code) {
    spdlog::error("cannot start the registration tool {}: {}", tool.string(), why);
    return false;
  }
  spdlog::info("registration tool {} ended with status {}", tool.string(), *code);
  return true;
}

}  // namespace

void InstallComponent(const InstallPlan& plan) {
  const fs::path target = plan.folder / kComponentFileName;
  std::string reason;
  bool installed = false;
  if (!PreparePrivateFolder(plan.folder, reason) || !WriteComponentCopy(target, plan.carried, reason) ||
      !DigestMatches(target, plan.carried, reason)) {
    spdlog::error("installing the component failed: {}", reason);
  } else {
    spdlog::info("component copy written to {}", target.string());
    installed = RunRegistrationTool(plan.registration_tool, target);
    if (installed && plan.version_after) {
      const std::string version = plan.version_after();
      installed = version == kComponentVersion;
      if (!installed) {
        spdlog::error("after its registration the component answers version \"{}\", not {}", version,
                      kComponentVersion);
      }
    }
  }
  if (installed) {
    ShowMessageBox(MessageIcon::Information, kInstalledText, kInstallTitle);
  } else {
    ShowMessageBox(MessageIcon::Error, kInstallFailedText, kInstallTitle);
  }
  throw ProgramExit{0};
}

}  // namespace orvane
