#include "app/install.h"

#include <fcntl.h>
#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/sha256.h"
#include "frame/ui_hooks.h"

extern char** environ;

namespace fs = std::filesystem;

namespace orvane {

fs::path DefaultComponentFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return fs::path(xdg) / "orvane" / "component";
  }
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/nonexistent") / ".local" / "share" / "orvane" / "component";
}

bool PreparePrivateFolder(const fs::path& folder, std::string& reason) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(folder, error))) {
    fs::create_directories(folder.parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      reason = "cannot create " + folder.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) {
    reason = "cannot examine " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    reason = folder.string() + " is not a directory of its own";
    return false;
  }
  if (info.st_uid != ::geteuid()) {
    reason = folder.string() + " belongs to another user";
    return false;
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    reason = folder.string() + " may be written by others";
    return false;
  }
  return true;
}

namespace {

// Writes the copy beside its final name and renames it into place, so a reader never sees half.
bool WriteCopy(const fs::path& target, std::span<const unsigned char> bytes, std::string& reason) {
  const fs::path temporary = target.string() + ".new";
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    reason = "cannot create " + temporary.string() + ": " + std::strerror(errno);
    return false;
  }
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      reason = "cannot write " + temporary.string() + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    written += static_cast<size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    reason = "cannot rename " + temporary.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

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
  std::vector<std::string> args = {tool.string(), component.string(), "-s"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    spdlog::error("cannot start the registration tool {}: {}", args[0], std::strerror(error));
    return false;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  spdlog::info("registration tool {} ended with status {}", args[0],
               WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return true;
}

}  // namespace

void InstallComponent(const InstallPlan& plan) {
  const fs::path target = plan.folder / kComponentFileName;
  std::string reason;
  bool started = false;
  if (!PreparePrivateFolder(plan.folder, reason) || !WriteCopy(target, plan.carried, reason) ||
      !DigestMatches(target, plan.carried, reason)) {
    spdlog::error("installing the component failed: {}", reason);
  } else {
    spdlog::info("component copy written to {}", target.string());
    started = RunRegistrationTool(plan.registration_tool, target);
  }
  if (started) {
    ShowMessageBox(MessageIcon::Information, kInstalledText, kInstallTitle);
  } else {
    ShowMessageBox(MessageIcon::Error, kInstallFailedText, kInstallTitle);
  }
  throw ProgramExit{0};
}

}  // namespace orvane
