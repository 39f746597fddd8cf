// Wine prefixes per client: hard-linked from one prepared prefix; "in use" is asked of /proc (a
// wineserver works in its server folder, named after the prefix folder's device and inode).
#include "platform/wine_prefixes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace orvane::platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kPrepared = "prepared";
constexpr const char* kReadyMark = ".orvane-prepared";
// A prefix just handed out counts as in use this long, until its wineserver is up.
constexpr auto kHandedOutFor = std::chrono::seconds(60);
constexpr auto kPrepareLimit = std::chrono::seconds(180);

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What the prepared prefix was made with: the Wine program and its setup file, by path and time.
std::string WineStamp(const std::string& wine) {
  std::error_code ec;
  const fs::path program = fs::canonical(wine, ec);
  std::ostringstream stamp;
  stamp << (ec ? fs::path(wine) : program).string();
  struct stat st;
  if (::stat(wine.c_str(), &st) == 0) stamp << ' ' << st.st_mtime << ' ' << st.st_size;
  const fs::path inf = (ec ? fs::path(wine) : program).parent_path() / ".." / "share" / "wine" / "wine.inf";
  if (::stat(inf.c_str(), &st) == 0) stamp << " inf " << st.st_mtime;
  return stamp.str();
}

// Runs `args` with WINEPREFIX set and waits for it, at most until `deadline`.
bool RunWine(const std::vector<std::string>& args, const fs::path& prefix, Clock::time_point deadline,
             std::string& why) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("WINEPREFIX=", 0) == 0 || entry.rfind("WINEDLLOVERRIDES=", 0) == 0 ||
        entry.rfind("WINEDEBUG=", 0) == 0)
      continue;
    env.push_back(entry);
  }
  env.push_back("WINEPREFIX=" + prefix.string());
  // No prompts to fetch Mono or Gecko: nothing could answer them, and the game needs neither.
  env.push_back("WINEDLLOVERRIDES=mscoree,mshtml=");
  env.push_back("WINEDEBUG=-all");
  std::vector<char*> envp, argv;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> storage = args;
  for (auto& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Nothing else of ours: the wineserver it starts lives on and would hold our descriptors.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, storage[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed) {
    why = "cannot run " + storage[0] + ": " + std::strerror(failed);
    return false;
  }
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
      why = storage[0] + " " + storage[1] + " failed";
      return false;
    }
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      why = storage[0] + " " + storage[1] + " did not end in time";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Copies the prefix `from` to `to`: hard links, except the files Wine writes in place (the registry
// at the top, which wineserver rewrites through every link, and the other top-level files), which
// are copied; symbolic links (the drive letters) stay links.
bool LinkPrefix(const fs::path& from, const fs::path& to, std::string& why) {
  std::error_code ec;
  fs::create_directories(to, ec);
  for (const fs::directory_entry& top : fs::directory_iterator(from, ec)) {
    const fs::path target = to / top.path().filename();
    if (top.is_symlink(ec)) {
      fs::copy_symlink(top.path(), target, ec);
    } else if (top.is_directory(ec)) {
      fs::copy(top.path(), target,
               fs::copy_options::recursive | fs::copy_options::create_hard_links | fs::copy_options::copy_symlinks,
               ec);
    } else if (top.path().filename() != kReadyMark) {
      fs::copy_file(top.path(), target, ec);
    }
    if (ec) {
      why = "cannot make " + target.string() + ": " + ec.message();
      return false;
    }
  }
  if (ec) {
    why = "cannot read " + from.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// Holds an exclusive lock on the folder's lock file while it lives.
class FolderLock {
 public:
  explicit FolderLock(const fs::path& folder) {
    fd_ = ::open((folder / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

bool Prepare(const std::string& wine, const fs::path& folder, std::string& why) {
  const fs::path prepared = folder / kPrepared;
  const std::string stamp = WineStamp(wine);
  if (ReadText(prepared / kReadyMark) == stamp) return true;
  spdlog::info("wine: preparing the prefix {} (once)", prepared.string());
  std::error_code ec;
  // A prefix of another Wine build: it and the client prefixes made from it go (those not in use).
  fs::remove_all(prepared, ec);
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    if (e.path().filename().string().rfind("client-", 0) == 0 && !WinePrefixInUse(e.path())) {
      fs::remove_all(e.path(), ec);
    }
  }
  const auto deadline = Clock::now() + kPrepareLimit;
  if (!RunWine({wine, "wineboot", "--init"}, prepared, deadline, why)) return false;
  // The registry is on disk once the prefix's wineserver has ended.
  while (WinePrefixInUse(prepared)) {
    if (Clock::now() >= deadline) {
      why = "the wineserver of " + prepared.string() + " did not end";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::ofstream(prepared / kReadyMark, std::ios::binary) << stamp;
  return true;
}

}  // namespace

fs::path WinePrefixesFolder() {
  if (const char* own = std::getenv("ORVANE_WINE_PREFIXES"); own && *own) return own;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return fs::path(data) / "orvane" / "wine";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/tmp") / ".local" / "share" / "orvane" / "wine";
}

bool WinePrefixInUse(const fs::path& prefix) {
  struct stat st;
  if (::stat(prefix.c_str(), &st) != 0) return false;
  char name[64];
  std::snprintf(name, sizeof name, "server-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator("/proc", ec)) {
    const std::string pid = e.path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (ReadText(e.path() / "comm").rfind("wineserver", 0) != 0) continue;
    std::error_code link_ec;
    if (fs::read_symlink(e.path() / "cwd", link_ec).filename() == name) return true;
  }
  return false;
}

std::optional<fs::path> ClientWinePrefix(const std::string& wine, const fs::path& folder, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<fs::path> {
    spdlog::error("wine: no prefix for a client: {}", why);
    if (error) *error = why;
    return std::nullopt;
  };
  static std::mutex mutex;
  static std::map<fs::path, Clock::time_point> handed_out;
  const std::lock_guard<std::mutex> hold(mutex);

  std::error_code ec;
  // Nobody else needs to read the prefixes (a folder that was already there is left as it is).
  if (!fs::exists(folder, ec) && fs::create_directories(folder, ec)) ::chmod(folder.c_str(), 0700);
  const FolderLock lock(folder);
  if (!lock.held()) return fail("cannot lock " + (folder / ".lock").string());
  std::string why;
  if (!Prepare(wine, folder, why)) return fail(why);

  const auto now = Clock::now();
  for (int n = 1;; ++n) {
    const fs::path prefix = folder / ("client-" + std::to_string(n));
    const auto handed = handed_out.find(prefix);
    if (handed != handed_out.end() && now - handed->second < kHandedOutFor) continue;
    if (fs::exists(prefix / "system.reg", ec)) {
      if (WinePrefixInUse(prefix)) continue;
    } else {
      fs::remove_all(prefix, ec);  // half made: made again
      if (!LinkPrefix(folder / kPrepared, prefix, why)) {
        fs::remove_all(prefix, ec);
        return fail(why);
      }
    }
    handed_out[prefix] = now;
    return prefix;
  }
}

}  // namespace orvane::platform
