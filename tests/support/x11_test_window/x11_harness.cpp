/*
 * Starts and ends the child processes of the X tests: a server whose display number goes into
 * DISPLAY, and programs whose standard output goes to a temporary file. Both kinds pass through
 * Spawn and EndChild, and a pid of -1 means nothing is running. A program that needs the display
 * must start after SetUp, because Spawn hands on the environment as it is at that moment. Output
 * is awaited by polling, with the whole file read again on each try.
 */
#include "x11_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace orvane::testing {
namespace {

pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            posix_spawn_file_actions_t* actions) {
  // The strings are all in place before their pointers are taken; a later insertion could move
  // them and leave `argv` dangling.
  std::vector<std::string> storage{program};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), actions, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

void EndChild(pid_t& pid, int signal_number) {
  // With 0 or -1, kill would signal a whole process group or every process it may reach. The reset
  // to -1 below makes a second call do nothing, as when TearDown follows StopServer.
  if (pid <= 0) return;
  kill(pid, signal_number);
  int status = 0;
  waitpid(pid, &status, 0);
  pid = -1;
}

}  // namespace

void XvfbEnvironment::SetUp() {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The server gets only the pipe it reports on: were it to hold a pipe of gtest's (a death test's)
  // or ctest's (standard output), whoever reads that pipe would wait for as long as the server
  // lives, and it outlives a test binary that ends without its tear-down.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  // Must follow the dup2: with a pipe on 5 and 6, 6 is first copied to 3, then everything from 4
  // up is closed, both originals included.
  posix_spawn_file_actions_addclosefrom_np(&actions, 4);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {"-displayfd", "3", "-screen", "0", screen_,
                                   "+extension", "Composite", "-nolisten", "tcp", "-noreset"};
  if (const char* extra = std::getenv("ORVANE_TEST_XVFB_OPTIONS")) {
    std::istringstream words(extra);
    for (std::string word; words >> word;) args.push_back(word);
  }
  pid_ = Spawn("/usr/bin/Xvfb", args, &actions);
  posix_spawn_file_actions_destroy(&actions);
  // Without this the parent would hold a write end itself, and a server that dies early would
  // never show as end of file below.
  close(fds[1]);
  ASSERT_GT(pid_, 0) << "cannot start Xvfb";
  std::string number;
  pollfd pfd{fds[0], POLLIN, 0};
  // The 10 seconds apply to each byte, not to the whole number. Reading "12" and a newline gives
  // DISPLAY ":12".
  while (poll(&pfd, 1, 10000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not report its display";
  setenv("DISPLAY", (":" + number).c_str(), 1);
}

void XvfbEnvironment::TearDown() { EndChild(pid_, SIGTERM); }

void XvfbEnvironment::StopServer() { EndChild(pid_, SIGKILL); }

bool PollUntil(const std::function<bool()>& condition, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Tested before the deadline, so the condition is tried at least once even with a timeout of
    // 0.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string TestProgram::TestWindowPath() { return ORVANE_X11_TEST_WINDOW; }

TestProgram::TestProgram(std::vector<std::string> args, std::string program) {
  char path[] = "/tmp/orvane-test-program-XXXXXX";
  const int fd = mkstemp(path);
  // Leaves the pid at -1 and the path empty, so Kill and the destructor have nothing to do.
  if (fd < 0) return;
  output_path_ = path;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, 1);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_ = Spawn(program, args, &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(fd);
}

TestProgram::~TestProgram() {
  Kill();
  if (!output_path_.empty()) unlink(output_path_.c_str());
}

void TestProgram::Kill() { EndChild(pid_, SIGKILL); }

std::vector<std::string> TestProgram::Lines() const {
  std::vector<std::string> lines;
  std::ifstream in(output_path_);
  std::string line;
  while (std::getline(in, line)) {
    // End of file is set here only if the text stopped without a newline: "a\nb" yields just "a".
    if (in.eof()) break;  // a line still being written
    lines.push_back(line);
  }
  return lines;
}

std::string TestProgram::WaitForLine(const std::string& prefix, int timeout_ms) const {
  std::string found;
  PollUntil(
      [&] {
        for (const auto& line : Lines()) {
          if (line.rfind(prefix, 0) == 0) {
            found = line;
            return true;
          }
        }
        return false;
      },
      timeout_ms);
  return found;
}

uint64_t TestProgram::WaitForWindow(const std::string& which) const {
  const std::string line = WaitForLine(which + " 0x");
  // Skips the word and the space: for "window 0x1a" parsing starts at "0x1a" and gives 26.
  return line.empty() ? 0 : std::strtoull(line.c_str() + which.size() + 1, nullptr, 16);
}

}  // namespace orvane::testing
