// Whole files read and replaced with POSIX calls.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <random>

namespace orvane::platform {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

FileRead ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
  bytes.clear();
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return FileRead::Unreadable;  // a folder where the file should be, or an I/O error
    }
    if (n == 0) break;
    bytes.append(buffer, size_t(n));
  }
  ::close(fd);
  return FileRead::Read;
}

namespace {

// Where the bytes must go: the file a link points to (followed to its end, so the link stays a
// link), or the path itself.
std::optional<std::filesystem::path> FinalTarget(const std::filesystem::path& target, std::string* error) {
  std::filesystem::path at = target;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
    if (ec) break;
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  if (error) *error = target.string() + " is a link that does not end in a file";
  return std::nullopt;
}

}  // namespace

bool ReplaceFileAtomically(const std::filesystem::path& requested, std::string_view bytes,
                           std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const auto final_target = FinalTarget(requested, error);
  if (!final_target) return false;
  const std::filesystem::path& target = *final_target;

  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists) {
    if (!S_ISREG(existing.st_mode)) return fail(target.string() + " is not a plain file");
    // Made read-only by the operator (or not ours to write): left as it is.
    if ((existing.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
      return fail(target.string() + " is read-only");
    }
  }

  // A new name of our own beside the target: never follows or reuses a file planted there.
  std::filesystem::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target;
    temp += ".tmp" + std::to_string(::getpid()) + "." + std::to_string(std::random_device{}() % 1000000);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail("cannot create " + temp.string() + ": " + std::strerror(errno));
  if (exists) {
    // The replacement keeps the file's mode, and its owner where we may set it.
    ::fchmod(fd, existing.st_mode & 07777);
    if (existing.st_uid != ::geteuid()) (void)::fchown(fd, existing.st_uid, existing.st_gid);
  }
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int saved_errno = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved_errno = errno;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    saved_errno = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return fail(std::string("cannot write: ") + std::strerror(saved_errno));
  }
  return true;
}

}  // namespace orvane::platform
