#include "panel/settings_files.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <random>
#include <set>

#include "panel/text_codec.h"

namespace orvane {

namespace {

const SettingsFile kFiles[] = {
    {"账密.ini", &FormModel::编辑框1},
    {"游戏.ini", &FormModel::编辑框2},
    {"角色取名.ini", &FormModel::编辑框28},
};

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

std::span<const SettingsFile> SettingsFiles() { return kFiles; }

namespace {

// Settings files that existed but could not be read at loading: never replaced at saving, since
// the box's empty text is not what the operator had there.
std::mutex g_unreadable_mutex;
std::set<std::filesystem::path> g_unreadable;

enum class ReadOutcome { Read, Missing, Unreadable };

ReadOutcome ReadSettingsFile(const std::filesystem::path& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Unreadable;
  bytes.clear();
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return ReadOutcome::Unreadable;  // a folder where the file should be, or an I/O error
    }
    if (n == 0) break;
    bytes.append(buffer, size_t(n));
  }
  ::close(fd);
  return ReadOutcome::Read;
}

}  // namespace

void LoadSettings(Runtime& rt, const std::string& folder) {
  rt.tables.SettingsDirectory.Set(folder);
  for (const SettingsFile& file : kFiles) {
    const std::filesystem::path path = std::filesystem::path(folder) / file.file_name;
    std::string text, bytes;
    const ReadOutcome outcome = ReadSettingsFile(path, bytes);
    {
      std::lock_guard lock(g_unreadable_mutex);
      if (outcome == ReadOutcome::Unreadable) {
        g_unreadable.insert(path);
      } else {
        g_unreadable.erase(path);
      }
    }
    if (outcome == ReadOutcome::Read) {
      // Our own files are UTF-8; one brought over from a Windows installation is GBK.
      DecodedText decoded = DecodeExternalText(bytes);
      if (decoded.invalid > 0) {
        spdlog::error("settings file {} ({}): {} byte sequences cannot be read, the first on line {}; {} shows "
                      "each as U+FFFD",
                      path.string(), EncodingName(decoded.encoding), decoded.invalid,
                      decoded.first_invalid_line, (rt.form.*file.box).name());
      } else if (decoded.encoding != TextEncoding::Utf8) {
        spdlog::info("settings file {} read as {}", path.string(), EncodingName(decoded.encoding));
      }
      text = std::move(decoded.text);
    } else if (outcome == ReadOutcome::Missing) {
      spdlog::info("settings file {} not found: {} starts empty", path.string(),
                   (rt.form.*file.box).name());
    } else {
      spdlog::error("settings file {} cannot be read: {} starts empty and the file will be left as it is",
                    path.string(), (rt.form.*file.box).name());
    }
    (rt.form.*file.box).SetText(std::move(text));
  }
}

void LoadSettings(Runtime& rt) {
  std::error_code ec;
  const std::filesystem::path current = std::filesystem::current_path(ec);
  if (ec) spdlog::error("the current folder cannot be read: {}", ec.message());
  LoadSettings(rt, current.string());
}

int SaveSettings(Runtime& rt) {
  const std::string folder = rt.tables.SettingsDirectory.Get();
  if (folder.empty()) {
    spdlog::warn("settings not saved: the settings folder was never set");
    return 0;
  }
  int written = 0;
  for (const SettingsFile& file : kFiles) {
    const std::filesystem::path path = std::filesystem::path(folder) / file.file_name;
    {
      std::lock_guard lock(g_unreadable_mutex);
      if (g_unreadable.count(path)) {
        spdlog::warn("settings file {} skipped: it could not be read at start-up", path.string());
        continue;
      }
    }
    std::string error;
    if (ReplaceFileAtomically(path, (rt.form.*file.box).Text(), &error)) {
      ++written;
    } else {
      spdlog::warn("settings file {} skipped: {}", path.string(), error);
    }
  }
  return written;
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

}  // namespace orvane
