// Processes from /proc; starting by a double fork, so a started program is never our zombie.
#include "platform/processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "platform/windows.h"

extern char** environ;

namespace orvane::platform {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The state letter of /proc/<pid>/stat ('R', 'S', 'Z' ...); 0 when the process is not there.
char ProcessState(int64_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const auto paren = stat.rfind(')');  // the command name may itself hold ") "
  if (paren == std::string::npos || paren + 2 >= stat.size()) return 0;
  return stat[paren + 2];
}

// The kernel keeps only 15 bytes of the name in comm; argv[0] has the whole path as it was started
// (a Windows program under Wine shows its Windows path there). Trust argv[0]'s file name when it
// agrees with comm, else comm.
std::string ImageName(const std::string& proc_dir) {
  std::string comm = ReadFile(proc_dir + "/comm");
  if (!comm.empty() && comm.back() == '\n') comm.pop_back();
  const std::string cmdline = ReadFile(proc_dir + "/cmdline");
  const std::string argv0 = BaseName(cmdline.substr(0, cmdline.find('\0')));
  if (!argv0.empty() && !comm.empty() &&
      (argv0 == comm || (comm.size() >= 15 && argv0.compare(0, comm.size(), comm) == 0))) {
    return argv0;
  }
  return comm;
}

bool ReadAll(int fd, void* data, size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= size_t(n);
  }
  return true;
}

void WriteAll(int fd, const void* data, size_t size) {  // async-signal-safe
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= size_t(n);
  }
}

// The started program inherits nothing of ours: its standard streams are /dev/null (a pipe the panel
// writes into, or its run log, would otherwise stay open for as long as the game runs), and every
// other descriptor is closed at exec. `keep` (our status pipe, already close-on-exec) stays usable
// until then. Async-signal-safe: runs between fork and exec.
void DetachDescriptors(int keep) {
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    for (int fd = 0; fd <= 2; ++fd) {
      if (fd != null) dup2(null, fd);
    }
    if (null > 2 && null != keep) close(null);
  }
#ifdef SYS_close_range
  if (syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) == 0) return;
#endif
  long last = sysconf(_SC_OPEN_MAX);
  if (last < 0 || last > 65536) last = 65536;
  for (int fd = 3; fd < last; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// "host:N" or "host:N.S" as (host, N), the host "" for the local machine; nullopt when unreadable.
std::optional<std::pair<std::string, std::string>> DisplayId(const std::string& name) {
  const auto colon = name.rfind(':');
  if (colon == std::string::npos || colon + 1 >= name.size()) return std::nullopt;
  std::string host = name.substr(0, colon);
  if (host == "unix" || host == "localhost") host.clear();
  std::string number = name.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::make_pair(host, number);
}

std::optional<std::string> EnvironmentValue(int64_t pid, const std::string& name) {
  const std::string environ_text = ReadFile("/proc/" + std::to_string(pid) + "/environ");
  const std::string wanted = name + "=";
  for (size_t start = 0; start < environ_text.size();) {
    size_t end = environ_text.find('\0', start);
    if (end == std::string::npos) end = environ_text.size();
    if (environ_text.compare(start, wanted.size(), wanted) == 0) {
      return environ_text.substr(start + wanted.size(), end - start - wanted.size());
    }
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

bool OnOurDesktop(int64_t pid) {
  const char* ours = std::getenv("DISPLAY");
  const auto our_id = DisplayId(ours ? ours : "");
  if (!our_id) return true;
  const auto theirs = EnvironmentValue(pid, "DISPLAY");
  const auto their_id = DisplayId(theirs.value_or(""));
  return !their_id || *their_id == *our_id;
}

std::optional<std::vector<ProcessEntry>> ListProcesses() {
  DIR* dir = opendir("/proc");
  if (!dir) {
    spdlog::error("processes: cannot read /proc: {}", std::strerror(errno));
    return std::nullopt;
  }
  std::vector<ProcessEntry> entries;
  while (dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const long long pid = std::strtoll(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    const std::string proc_dir = std::string("/proc/") + entry->d_name;
    const char state = ProcessState(pid);
    if (state == 0 || state == 'Z' || state == 'X') continue;  // gone, or ended and not yet reaped
    entries.push_back({pid, ImageName(proc_dir)});
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
  return entries;
}

bool ProcessAlive(int64_t pid) {
  if (pid <= 0) return false;
  const char state = ProcessState(pid);
  return state != 0 && state != 'Z' && state != 'X';
}

std::optional<int64_t> StartProgram(const std::string& program, const std::vector<std::string>& args,
                                    const std::string& working_folder,
                                    const std::vector<std::string>& environment, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<int64_t> {
    spdlog::warn("processes: cannot start '{}': {}", program, why);
    if (error) *error = why;
    return std::nullopt;
  };
  if (program.empty()) return fail("no program given");

  // Everything the children need is built before forking: after fork only async-signal-safe calls.
  std::vector<std::string> storage;
  storage.push_back(program);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  const char* folder = working_folder.empty() ? nullptr : working_folder.c_str();
  // Our environment less the names `environment` sets, then those.
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry = *e;
    const bool replaced = std::any_of(environment.begin(), environment.end(), [&](const std::string& set) {
      const auto eq = set.find('=');
      return eq != std::string::npos && entry.size() > eq && entry.substr(0, eq + 1) == std::string_view(set).substr(0, eq + 1);
    });
    if (!replaced) variables.emplace_back(entry);
  }
  for (const std::string& set : environment) {
    if (set.find('=') != std::string::npos) variables.push_back(set);
  }
  std::vector<char*> envp;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return fail(std::strerror(errno));

  const pid_t middle = fork();
  if (middle < 0) {
    const int err = errno;
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return fail(std::strerror(err));
  }
  if (middle == 0) {
    close(pipe_fds[0]);
    setsid();
    const pid_t child = fork();
    if (child != 0) {
      const int64_t reported = child > 0 ? int64_t(child) : -int64_t(errno);
      WriteAll(pipe_fds[1], &reported, sizeof reported);
      _exit(0);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    DetachDescriptors(pipe_fds[1]);
    int64_t reported = 0;  // why the program did not run: the folder (1000 + errno) or exec (errno)
    if (folder && chdir(folder) != 0) {
      reported = 1000 + errno;
    } else {
      execve(program.c_str(), argv.data(), envp.data());
      reported = errno;
    }
    WriteAll(pipe_fds[1], &reported, sizeof reported);
    _exit(127);
  }

  close(pipe_fds[1]);
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  int64_t child = 0;
  const bool got_pid = ReadAll(pipe_fds[0], &child, sizeof child);
  int64_t exec_failure = 0;
  const bool failed = got_pid && child > 0 && ReadAll(pipe_fds[0], &exec_failure, sizeof exec_failure);
  close(pipe_fds[0]);
  if (!got_pid) return fail("the starter process ended early");
  if (child <= 0) return fail(std::strerror(int(-child)));
  if (failed) {
    if (exec_failure >= 1000) {
      return fail("working folder '" + working_folder + "': " + std::strerror(int(exec_failure - 1000)));
    }
    return fail(std::strerror(int(exec_failure)));
  }
  spdlog::info("processes: started '{}' as {} in '{}'", program, child, working_folder);
  return child;
}

std::optional<int> RunProgramAndWait(const std::string& program, const std::vector<std::string>& args,
                                     std::string* error) {
  std::vector<std::string> storage = {program};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int failure = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (failure != 0) {
    if (error) *error = std::strerror(failure);
    return std::nullopt;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string FindProgramInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

IdleWait WaitForInputIdle(int64_t pid, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  if (!DisplayAvailable()) return IdleWait::Failed;
  for (;;) {
    if (!ProcessAlive(pid)) return IdleWait::Failed;
    if (ProcessHasWindow(pid) && ProcessState(pid) == 'S') return IdleWait::Idle;
    if (Clock::now() >= deadline) return IdleWait::TimedOut;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool EndProcess(int64_t pid) {
  if (pid <= 1 || pid != int64_t(pid_t(pid))) {
    spdlog::warn("processes: refusing to end process id {}", pid);
    return false;
  }
  if (kill(pid_t(pid), SIGKILL) != 0) {
    spdlog::warn("processes: cannot end {}: {}", pid, std::strerror(errno));
    return false;
  }
  spdlog::info("processes: ended {}", pid);
  return true;
}

}  // namespace orvane::platform
