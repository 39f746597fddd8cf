// End-to-end runs of the Windows panel (orvane.exe --run PLAN) against Windows simulated clients,
// under Wine in the tests' Wine session: a work folder of the run's own (its name with a blank and
// Chinese, as operators' folders have), the generated pictures, the accounts, the panel's settings
// files, the Windows taskbar, and the clients its login starts through the Windows launcher.
//
//   PanelHarness h({"player1=pass1", "player2=pass2=new"}, "territory.scn");
//   PanelRun run = h.Run("login 300\ntick all\nselect 组合框3 到图腾\npress 枪王\nwait workers 300\n", 0.1, 600);
//   EXPECT_EQ(run.exit_code, 0) << run.output;
//   EXPECT_NE(run.Record(1).find("screen chamber"), std::string::npos);
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "win32_test_support.h"

namespace orvane::testing {

std::string WithoutCarriageReturns(std::string text);

// A program of the tests' own, its standard output and error sent into files.
class ChildProgram {
 public:
  ChildProgram() = default;
  ~ChildProgram() { End(); }
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  bool Start(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder,
             const fs::path& output);
  // Its exit code once it ended within `timeout_ms`; nothing when it still runs.
  std::optional<int> Wait(int timeout_ms);
  void End();
  DWORD pid() const { return pid_; }

 private:
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

struct PanelRun {
  int exit_code = -1;  // -1: the panel did not end within the time-out and was ended
  std::string output;  // what it printed: the plan's lines, rows, places, failures
  std::string errors;  // its standard error: warnings and errors of its log
  std::vector<std::string> records;  // every client's record
  // The record of the client the slot's account logged into ("login playerN accepted"); the login
  // binds slot N's instance to that client's window. "" when there is none.
  std::string Record(int slot) const;
};

class PanelHarness {
 public:
  // `accounts` are the clients' account lines ("player1=pass1", "player2=pass2=new" for one without
  // a character); the panel's account file holds their first two parts, in GBK. The clients play
  // `scenario` of the build's scenarios folder.
  PanelHarness(const std::vector<std::string>& accounts, const std::string& scenario);
  // Ends every client, launcher and the taskbar; the folder goes with it.
  ~PanelHarness();
  PanelHarness(const PanelHarness&) = delete;
  PanelHarness& operator=(const PanelHarness&) = delete;

  // Starts the panel on `plan` with that time scale, in the work folder.
  bool Start(const std::string& plan, double time_scale);
  // Waits for the panel to end (at most `timeout_s`, then it is ended) and gathers what it left.
  PanelRun Finish(int timeout_s);
  PanelRun Run(const std::string& plan, double time_scale, int timeout_s) {
    Start(plan, time_scale);
    return Finish(timeout_s);
  }
  // What the panel printed so far.
  std::string OutputSoFar() const { return WithoutCarriageReturns(ReadText(dir() / L"panel.out")); }
  // The keys the client of that slot holds down now; -1 when it shows no window.
  int HeldKeys(int slot) const;

  const fs::path& dir() const { return folder_.path(); }
  fs::path pictures() const { return dir() / L"模板 图片"; }
  // The panel's account file (its 编辑框1), GBK unless a test writes it otherwise.
  fs::path accounts_file() const { return dir() / L"账号 列表.txt"; }
  std::string TaskbarOutput() const { return WithoutCarriageReturns(ReadText(dir() / L"taskbar.out")); }

 private:
  TempFolder folder_;
  ChildProgram taskbar_;
  ChildProgram panel_;
};

}  // namespace orvane::testing
