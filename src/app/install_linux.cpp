// The installation's Linux parts: the private folder under the user's data folder, POSIX writes,
// and orvane-regsvr's command line.
#include "app/install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

// Writes the copy beside its final name and renames it into place, so a reader never sees half.
bool WriteComponentCopy(const fs::path& target, std::span<const unsigned char> bytes, std::string& reason) {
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

std::vector<std::string> RegistrationArguments(const fs::path& component) { return {component.string(), "-s"}; }

}  // namespace orvane
