#include "platform/processes.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "x11_harness.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;
using orvane::testing::PollUntil;
using orvane::testing::TestProgram;

std::optional<std::string> ImageNameOf(int64_t pid) {
  auto processes = ListProcesses();
  if (!processes) return std::nullopt;
  for (const auto& p : *processes) {
    if (p.pid == pid) return p.image_name;
  }
  return std::nullopt;
}

// A scratch folder holding links to the headless test program under chosen names.
struct ScratchFolder {
  fs::path path = fs::temp_directory_path() / ("orvane-processes-" + std::to_string(getpid()));
  ScratchFolder() { fs::create_directories(path); }
  ~ScratchFolder() { fs::remove_all(path); }
  std::string Link(const std::string& name) {
    const fs::path link = path / name;
    fs::create_symlink(TestProgram::TestWindowPath(), link);
    return link.string();
  }
};

struct Started {
  int64_t pid = 0;
  ~Started() {
    if (pid > 0) kill(pid_t(pid), SIGKILL);
  }
};

TEST(Processes, ListsOurselvesWithOurImageName) {
  const auto name = ImageNameOf(getpid());
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(*name, fs::read_symlink("/proc/self/exe").filename().string());
}

TEST(Processes, ImageNameIsTheWholeFileNameAsStarted) {
  // The kernel keeps 15 bytes of a name; the image name must not be cut, nor lose its letter case.
  ScratchFolder folder;
  for (const std::string name : {"ZHENGTU.DAT", "zhengtu.dat", "a_very_long_program_name.dat"}) {
    Started started;
    auto pid = StartProgram(folder.Link(name), {"--headless"}, "");
    ASSERT_TRUE(pid.has_value()) << name;
    started.pid = *pid;
    EXPECT_TRUE(PollUntil([&] { return ImageNameOf(*pid) == name; })) << name;
    fs::remove(folder.path / name);
  }
}

// Starts the headless test program, which writes its folder, arguments and open descriptors into
// `report`, and returns those lines once it has.
std::vector<std::string> StartAndReport(const std::vector<std::string>& args, const std::string& folder,
                                        const std::string& report, Started& started) {
  setenv("ORVANE_TEST_REPORT", report.c_str(), 1);
  auto pid = StartProgram(TestProgram::TestWindowPath(), args, folder);
  unsetenv("ORVANE_TEST_REPORT");
  if (!pid) return {};
  started.pid = *pid;
  std::vector<std::string> lines;
  PollUntil([&] {
    lines.clear();
    std::ifstream in(report);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return !lines.empty() && lines.back().rfind("fd ", 0) == 0;
  });
  return lines;
}

TEST(Processes, StartPassesArgumentsVerbatimInTheWorkingFolder) {
  ScratchFolder folder;
  const std::vector<std::string> args = {"--headless", "two words", "$HOME", "a;b|c", "", "\"q\""};
  Started started;
  const auto lines = StartAndReport(args, folder.path.string(), (folder.path / "out.txt").string(), started);
  ASSERT_GE(lines.size(), 1 + args.size());
  EXPECT_EQ(lines[0], "cwd " + fs::canonical(folder.path).string());
  for (size_t i = 0; i < args.size(); ++i) EXPECT_EQ(lines[1 + i], "arg " + args[i]);
}

TEST(Processes, AStartedProgramHoldsNoneOfOurDescriptors) {
  // A game client holding the panel's stdout pipe or its run log keeps whoever reads them waiting.
  ScratchFolder folder;
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);  // inheritable, like a shell's pipe on our stdout
  const int log = open((folder.path / "run.log").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(log, 0);
  Started started;
  const auto lines =
      StartAndReport({"--headless"}, "", (folder.path / "out.txt").string(), started);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
  close(log);
  std::vector<std::string> fds;
  for (const auto& line : lines) {
    if (line.rfind("fd ", 0) == 0) fds.push_back(line);
  }
  EXPECT_EQ(fds, (std::vector<std::string>{"fd 0 /dev/null", "fd 1 /dev/null", "fd 2 /dev/null"}));
}

TEST(Processes, StartFailuresAreReported) {
  struct Case {
    std::string program, folder, why;
  };
  const std::vector<Case> cases = {
      {"/nonexistent/zhengtu.dat", "", "missing program"},
      {TestProgram::TestWindowPath(), "/nonexistent-folder", "missing working folder"},
      {"/etc/hostname", "", "not executable"},
      {"", "", "no program"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(StartProgram(c.program, {"--headless"}, c.folder, &error).has_value()) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }
}

TEST(Processes, StartedProgramGetsTheGivenVariablesOverOurs) {
  // A Wine client gets its own WINEPREFIX this way, whatever the panel's environment holds.
  setenv("ORVANE_TEST_SET", "ours", 1);
  setenv("ORVANE_TEST_KEPT", "kept", 1);
  auto pid = StartProgram(TestProgram::TestWindowPath(), {"--headless"}, "",
                          {"ORVANE_TEST_SET=theirs", "ORVANE_TEST_NEW=new"}, nullptr);
  unsetenv("ORVANE_TEST_SET");
  unsetenv("ORVANE_TEST_KEPT");
  ASSERT_TRUE(pid.has_value());
  Started started{*pid};
  std::vector<std::string> variables;
  ASSERT_TRUE(PollUntil([&] {
    variables.clear();
    std::ifstream in("/proc/" + std::to_string(*pid) + "/environ", std::ios::binary);
    for (std::string v; std::getline(in, v, '\0');) {
      if (v.rfind("ORVANE_TEST_", 0) == 0) variables.push_back(v);
    }
    return !variables.empty();
  }));
  std::sort(variables.begin(), variables.end());
  EXPECT_EQ(variables, (std::vector<std::string>{"ORVANE_TEST_KEPT=kept", "ORVANE_TEST_NEW=new",
                                                 "ORVANE_TEST_SET=theirs"}));
}

TEST(Processes, EndProcessEndsItAndItLeavesTheList) {
  auto pid = StartProgram(TestProgram::TestWindowPath(), {"--headless"}, "");
  ASSERT_TRUE(pid.has_value());
  Started started{*pid};
  ASSERT_TRUE(ProcessAlive(*pid));
  EXPECT_TRUE(EndProcess(*pid));
  EXPECT_TRUE(PollUntil([&] { return !ImageNameOf(*pid).has_value(); }));
  EXPECT_FALSE(ProcessAlive(*pid));
}

TEST(Processes, EndProcessRefusesIdsThatAreNotOneProcess) {
  // kill(0) and kill(-1) would hit our process group or every process we may signal.
  for (int64_t pid : {int64_t(0), int64_t(-1), int64_t(1), -int64_t(getpid()), int64_t(1) << 40}) {
    EXPECT_FALSE(EndProcess(pid)) << pid;
  }
  EXPECT_TRUE(ProcessAlive(getpid()));
}

TEST(Processes, ZombiesAreNotListed) {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  // Not reaped yet: it stays a zombie until waitpid.
  EXPECT_TRUE(PollUntil([&] { return !ImageNameOf(child).has_value(); }));
  EXPECT_FALSE(ProcessAlive(child));
  waitpid(child, nullptr, 0);
}

TEST(Processes, StartedProgramIsNotOurChild) {
  // The game clients outlive the panel and must not be left as our zombies when they end.
  auto pid = StartProgram(TestProgram::TestWindowPath(), {"--headless"}, "");
  ASSERT_TRUE(pid.has_value());
  Started started{*pid};
  EXPECT_EQ(waitpid(pid_t(*pid), nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace orvane::platform
