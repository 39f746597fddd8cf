// What the tests that need an X server share: an Xvfb of their own, and programs they start and
// read the output of (the test window above all).
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvane::testing {

// Starts Xvfb on a free display (1600x1200, 24 bits, Composite) before the first test of the
// program and points DISPLAY at it; ends it after the last. Register it with
// `::testing::AddGlobalTestEnvironment(new XvfbEnvironment)`. $ORVANE_TEST_XVFB_OPTIONS adds
// server options (a test run in a process of its own can take an extension away).
class XvfbEnvironment : public ::testing::Environment {
 public:
  // "WIDTHxHEIGHTxDEPTH" of the server's screen.
  explicit XvfbEnvironment(std::string screen = "1600x1200x24") : screen_(std::move(screen)) {}
  void SetUp() override;
  void TearDown() override;
  // Ends the server now, as a crash of the X server would.
  void StopServer();

 private:
  std::string screen_;
  pid_t pid_ = -1;
};

// Polls `condition` every 10 ms until it holds or `timeout_ms` has passed.
bool PollUntil(const std::function<bool()>& condition, int timeout_ms = 20000);

// A program started by a test (our child), its stdout collected in a file; killed and reaped when
// it goes out of scope.
class TestProgram {
 public:
  static std::string TestWindowPath();

  explicit TestProgram(std::vector<std::string> args, std::string program = TestWindowPath());
  ~TestProgram();
  TestProgram(const TestProgram&) = delete;
  TestProgram& operator=(const TestProgram&) = delete;

  pid_t pid() const { return pid_; }
  std::vector<std::string> Lines() const;
  // The first line starting with `prefix`, waiting for it at most `timeout_ms`; "" when none came.
  std::string WaitForLine(const std::string& prefix, int timeout_ms = 20000) const;
  // A window of the test window program ("window": the main one) once it is shown, maybe not yet
  // painted; 0 when it did not show.
  uint64_t WaitForWindow(const std::string& which = "window") const;
  void Kill();

 private:
  pid_t pid_ = -1;
  std::string output_path_;
};

}  // namespace orvane::testing
