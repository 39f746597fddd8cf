/*
 * Runs the panel program as a child process on a written plan and gathers what it and the
 * simulated clients leave behind. The run folder links all the steps: the constructor fills it
 * with pictures, accounts and settings, Run adds the plan and reads back the output and records,
 * and the destructor removes it. Paths reach the clients through environment variables, which
 * belong to the whole test program, so the harness built last decides them. The constructor
 * therefore sets them before it starts a child.
 */
#include "plan_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "clients/processes_windows.h"

extern char** environ;

namespace fs = std::filesystem;

namespace orvane::testing {

namespace {

// A file that cannot be opened reads as empty text, the same as an empty file.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Starts args[0], which must be a path because PATH is not searched, with this program's
// environment. Standard output goes to `output` and standard error to the same name plus ".err".
// An empty `folder` keeps the current one, and -1 means the start failed.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& folder, const fs::path& output) {
  // The argument array needs writable, null-terminated strings, so the copy must outlive the
  // posix_spawn call.
  std::vector<std::string> storage = args;
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (output.string() + ".err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Keeps descriptors the test program has open, such as sockets or files, from staying open in
  // the child.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // Actions run in the order added, so the output files are opened before the folder changes.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  if (posix_spawn(&pid, storage[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The guard matters because kill with 0 or -1 would signal a whole group of processes. Waiting
// after the kill leaves no zombie, and resetting the pid makes a second call do nothing.
void EndAndReap(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace

std::string PanelRun::Record(int slot) const {
  return slot >= 1 && size_t(slot) <= records.size() ? records[size_t(slot) - 1] : std::string();
}

namespace {

// A folder of the run's own: two runs in PID namespaces of their own share process ids.
fs::path NewRunFolder() {
  // mkdtemp replaces the X characters inside this buffer, so the string afterwards holds the real
  // folder name.
  std::string pattern = (fs::temp_directory_path() / "orvane-plan-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    // The fallback name can be left over from an earlier process with the same id, so it is
    // emptied. The constructor creates the folder along with its pictures subfolder.
    pattern = (fs::temp_directory_path() / ("orvane-plan-" + std::to_string(::getpid()))).string();
    fs::remove_all(pattern);
  }
  return pattern;
}

}  // namespace

PlanHarness::PlanHarness(int accounts, std::string scenario, Clients clients) : dir_(NewRunFolder()) {
  fs::create_directories(dir_ / "pictures");
  const std::string simgen = std::string(ORVANE_SIMGEN) + " " + (dir_ / "pictures").string() + " > /dev/null";
  if (std::system(simgen.c_str()) != 0) std::fprintf(stderr, "cannot generate the pictures\n");
  // Both streams stay open until the constructor returns, which is still before Run can start the
  // panel. For i = 2 each file gets player2=pass2, differing only in the line ending.
  std::ofstream panel_accounts(dir_ / "accounts.txt", std::ios::binary);
  std::ofstream client_accounts(dir_ / "sim_accounts.txt", std::ios::binary);
  for (int i = 1; i <= accounts; ++i) {
    panel_accounts << "player" << i << "=pass" << i << "\r\n";
    client_accounts << "player" << i << "=pass" << i << "\n";
  }
  // The panel's settings files: the account file and the game client (the simulated launcher).
  std::ofstream(dir_ / "账密.ini", std::ios::binary) << (dir_ / "accounts.txt").string();
  std::ofstream(dir_ / "游戏.ini", std::ios::binary)
      << (clients == Clients::kWine ? std::string(ORVANE_SIM_WIN32_DIR) + "/zhengtu-launcher.exe"
                                    : std::string(ORVANE_SIM_LAUNCHER));
  // The panel's Wine prefixes: kept in the build folder, so only the first run prepares one.
  if (clients == Clients::kWine) ::setenv("ORVANE_WINE_PREFIXES", ORVANE_TEST_WINE_PREFIXES, 1);
  // The panel loads the component built beside it, whatever another build registered for the user.
  {
    std::ofstream(dir_ / "components", std::ios::binary)
        << "dm.dmsoft=" << (fs::path(ORVANE_PROGRAM).parent_path() / "dm.dll").string() << "\n";
    // Replaces the whole mode, so the file ends up as 0600 whatever the umask.
    fs::permissions(dir_ / "components", fs::perms::owner_read | fs::perms::owner_write);
    ::setenv("ORVANE_REGISTRY", (dir_ / "components").c_str(), 1);
  }
  // The clients are started by the launcher the panel starts: they inherit these.
  ::setenv("ORVANE_SIM_TEMPLATES", (dir_ / "pictures").c_str(), 1);
  ::setenv("ORVANE_SIM_ACCOUNTS", (dir_ / "sim_accounts.txt").c_str(), 1);
  ::setenv("ORVANE_SIM_RECORD", (dir_ / "record-{pid}.txt").c_str(), 1);
  ::setenv("ORVANE_SIM_SCENARIO", (fs::path(ORVANE_SIM_SCENARIOS) / scenario).c_str(), 1);
  taskbar_ = Spawn({ORVANE_SIM_TASKBAR}, {}, dir_ / "taskbar.out");
}

PlanHarness::~PlanHarness() {
  // The clients are not children of this program, so they are found by image name instead of a
  // kept pid.
  std::vector<ProcessId> clients;
  ListProcessesByName(kGameImageName, clients);
  for (ProcessId pid : clients) EndProcess(pid);
  EndAndReap(taskbar_);
  // Setting the variable to any value, even an empty one, keeps the folder for inspection.
  if (!std::getenv("ORVANE_KEEP_E2E")) fs::remove_all(dir_);
}

PanelRun PlanHarness::Run(const std::string& plan, double time_scale, int timeout_s) const {
  std::ofstream(dir_ / "plan.txt", std::ios::binary) << plan;
  std::ostringstream scale;
  scale << time_scale;
  pid_t panel = Spawn({ORVANE_PROGRAM, "--folder", (dir_ / "pictures").string(), "--time-scale",
                       scale.str(), "--run", (dir_ / "plan.txt").string()},
                      dir_, dir_ / "panel.out");
  PanelRun run;
  if (panel <= 0) {
    run.output = "cannot start " + std::string(ORVANE_PROGRAM);
    return run;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  for (;;) {
    int status = 0;
    // With WNOHANG this returns 0 while the panel runs. It comes before the deadline check, so a
    // panel that ended during the last sleep still reports its own code.
    const pid_t done = waitpid(panel, &status, WNOHANG);
    if (done == panel) {
      // A panel ended by a signal gives 128 plus its number, as shells do: signal 9 becomes 137.
      run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      // exit_code keeps its initial -1 here, which tells a time-out from a real exit.
      EndAndReap(panel);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  run.output = ReadFile(dir_ / "panel.out");
  // Warnings and errors the panel wrote, for the failure messages of the tests.
  const std::string errors = ReadFile(dir_ / "panel.out.err");
  // Added only on failure, so searches in a successful run's output see standard output alone.
  if (run.exit_code != 0 && !errors.empty()) run.output += "--- stderr ---\n" + errors;

  std::vector<std::pair<long, fs::path>> records;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    // The number starts after the 7 characters of "record-" and atol stops at the dot. Sorting by
    // number puts 999 before 1000, which sorting by name would reverse.
    if (name.rfind("record-", 0) == 0) records.emplace_back(std::atol(name.c_str() + 7), entry.path());
  }
  std::sort(records.begin(), records.end());
  // The clients end only in the destructor, so each record holds what was written up to this
  // moment.
  for (const auto& [pid, path] : records) run.records.push_back(ReadFile(path));
  return run;
}

}  // namespace orvane::testing
