#include "panel_harness.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "catalog/catalog.h"
#include "platform/gbk.h"
#include "platform/processes.h"
#include "platform/win32/command_line.h"
#include "platform/win32/utf16.h"
#include "platform/windows.h"
#include "simclient/art.h"

namespace orvane::testing {

namespace {

using platform::win32::Utf8;
using platform::win32::Wide;

std::string Text(const fs::path& path) { return Utf8(path.wstring()); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

std::string WithoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

bool ChildProgram::Start(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder,
                         const fs::path& output) {
  End();
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE out = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE err = CreateFileW((output.wstring() + L".err").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = out;
  startup.hStdError = err;
  std::wstring line = platform::win32::CommandLineOf(program.wstring(), args);
  PROCESS_INFORMATION started{};
  const BOOL ok = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 folder.c_str(), &startup, &started);
  CloseHandle(out);
  CloseHandle(err);
  if (!ok) return false;
  CloseHandle(started.hThread);
  process_ = started.hProcess;
  pid_ = started.dwProcessId;
  return true;
}

std::optional<int> ChildProgram::Wait(int timeout_ms) {
  if (!process_ || WaitForSingleObject(process_, DWORD(timeout_ms)) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return int(code);
}

void ChildProgram::End() {
  if (!process_) return;
  if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) {
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, 5000);
  }
  CloseHandle(process_);
  process_ = nullptr;
}

std::string PanelRun::Record(int slot) const {
  const std::string login = "login player" + std::to_string(slot) + " accepted";
  for (const std::string& record : records) {
    for (const std::string& line : Lines(record))
      if (line == login) return record;
  }
  return {};
}

PanelHarness::PanelHarness(const std::vector<std::string>& accounts, const std::string& scenario)
    : folder_(L"panel e2e 运行") {
  std::vector<sim::ArtName> names;
  for (const CatalogName& n : CatalogNames()) names.push_back({n.path, n.word});
  fs::create_directories(pictures());
  sim::WriteArt(pictures(), names);
  std::string panel_accounts, client_accounts;
  for (const std::string& line : accounts) {
    const size_t second = line.find('=', line.find('=') + 1);
    panel_accounts += line.substr(0, second) + "\r\n";
    client_accounts += line + "\n";
  }
  std::ofstream(accounts_file(), std::ios::binary) << platform::Utf8ToGbk(panel_accounts);
  std::ofstream(dir() / L"sim_accounts.txt", std::ios::binary) << client_accounts;
  // The panel's settings files as a Windows installation leaves them: GBK.
  std::ofstream(dir() / L"账密.ini", std::ios::binary) << platform::Utf8ToGbk(Text(accounts_file()));
  std::ofstream(dir() / L"游戏.ini", std::ios::binary)
      << platform::Utf8ToGbk(Text(BinFolder() / L"zhengtu-launcher.exe"));
  // The build's component, whatever an earlier test left registered.
  Regsvr32(BinFolder() / L"dm.dll");
  // The clients are started by the launcher the panel starts: they inherit these.
  SetEnvironmentVariableW(L"ORVANE_SIM_TEMPLATES", pictures().c_str());
  SetEnvironmentVariableW(L"ORVANE_SIM_ACCOUNTS", (dir() / L"sim_accounts.txt").c_str());
  SetEnvironmentVariableW(L"ORVANE_SIM_RECORD", (dir() / L"record-{pid}.txt").c_str());
  SetEnvironmentVariableW(L"ORVANE_SIM_SCENARIO", (BinFolder() / L"scenarios" / Wide(scenario)).c_str());
  taskbar_.Start(BinFolder() / L"zhengtu-taskbar.exe", {"--templates", Text(pictures())}, dir(),
                 dir() / L"taskbar.out");
}

PanelHarness::~PanelHarness() {
  panel_.End();
  for (const char* name : {"zhengtu.dat", "zhengtu-launcher.exe"}) {
    if (const auto processes = platform::ListProcesses()) {
      for (const auto& p : *processes)
        if (_stricmp(p.image_name.c_str(), name) == 0) platform::EndProcess(p.pid);
    }
  }
  taskbar_.End();
  // Their files are closed once they have gone; then the folder can go.
  PollUntil(
      [] {
        const auto processes = platform::ListProcesses();
        return !processes || std::none_of(processes->begin(), processes->end(), [](const platform::ProcessEntry& p) {
          return _stricmp(p.image_name.c_str(), "zhengtu.dat") == 0;
        });
      },
      5000);
}

bool PanelHarness::Start(const std::string& plan, double time_scale) {
  std::ofstream(dir() / L"plan.txt", std::ios::binary) << plan;
  std::ostringstream scale;
  scale << time_scale;
  return panel_.Start(BinFolder() / L"orvane.exe",
                      {"--folder", Text(pictures()), "--time-scale", scale.str(), "--run", Text(dir() / L"plan.txt")},
                      dir(), dir() / L"panel.out");
}

PanelRun PanelHarness::Finish(int timeout_s) {
  PanelRun run;
  run.exit_code = panel_.Wait(timeout_s * 1000).value_or(-1);
  panel_.End();
  // A Windows program's text output ends its lines with CR LF.
  run.output = WithoutCarriageReturns(ReadText(dir() / L"panel.out"));
  run.errors = WithoutCarriageReturns(ReadText(dir() / L"panel.out.err"));
  for (const auto& entry : fs::directory_iterator(dir())) {
    if (entry.path().filename().wstring().rfind(L"record-", 0) == 0) run.records.push_back(ReadText(entry.path()));
  }
  return run;
}

int PanelHarness::HeldKeys(int slot) const {
  // The client's record starts with the window it shows ("window ID", the X window under Wine).
  std::string record;
  for (const auto& entry : fs::directory_iterator(dir())) {
    if (entry.path().filename().wstring().rfind(L"record-", 0) != 0) continue;
    const std::string text = ReadText(entry.path());
    for (const std::string& line : Lines(text))
      if (line == "login player" + std::to_string(slot) + " accepted") record = text;
  }
  const std::vector<std::string> lines = Lines(record);
  if (lines.empty() || lines[0].rfind("window ", 0) != 0) return -1;
  const uint64_t shown = std::stoull(lines[0].substr(7));
  for (const auto& w : platform::ListTopLevelWindows()) {
    if (w.class_name != "ZhengTu") continue;
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(w.window));
    const auto x11 = reinterpret_cast<uintptr_t>(GetPropW(window, L"__wine_x11_whole_window"));
    if (x11 != shown && w.window != shown) continue;
    return int(reinterpret_cast<uintptr_t>(GetPropW(window, L"OrvaneHeldKeys")));
  }
  return -1;
}

}  // namespace orvane::testing
