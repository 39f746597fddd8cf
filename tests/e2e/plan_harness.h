// End-to-end runs of the real panel on a plan (orvane --run) against simulated clients: an Xvfb of
// the test program's own (register testing::XvfbEnvironment in main), the simulated taskbar, the
// generated pictures, N accounts, and the clients playing a scenario of the build's scenarios folder.
//
//   PlanHarness h(2, "territory.scn");
//   PanelRun run = h.Run("login 120\ntick all\nselect 组合框3 到图腾\npress 枪王\nwait workers 120\n");
//   EXPECT_EQ(run.exit_code, 0) << run.output;
//   EXPECT_NE(run.Record(1).find("click 312,440"), std::string::npos);
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace orvane::testing {

struct PanelRun {
  int exit_code = -1;                // -1: the panel did not end within the time-out and was killed
  std::string output;                // what it printed: the plan's lines, rows, failures
  std::vector<std::string> records;  // each client's record, in process order
  // What the client of slot `slot` recorded (the login binds slot j to the j-th client in process
  // order); "" when there is no such client.
  std::string Record(int slot) const;
};

// Which build of the simulated launcher and client the panel starts: the X11 programs, or the
// Windows programs under Wine (each client in a Wine prefix of its own, as the panel makes them).
enum class Clients { kNative, kWine };

class PlanHarness {
 public:
  // Accounts "player1=pass1" … "playerN=passN", known to the clients; the clients play `scenario`.
  explicit PlanHarness(int accounts, std::string scenario = "login.scn", Clients clients = Clients::kNative);
  // Ends every client and the taskbar and removes the run's folder.
  ~PlanHarness();
  PlanHarness(const PlanHarness&) = delete;
  PlanHarness& operator=(const PlanHarness&) = delete;

  // Runs the panel on `plan` with that time scale and waits for it (at most `timeout_s`).
  PanelRun Run(const std::string& plan, double time_scale = 0.05, int timeout_s = 240) const;
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  pid_t taskbar_ = -1;
};

}  // namespace orvane::testing
