#include "win32_test_support.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/install.h"
#include "catalog/catalog.h"
#include "platform/processes.h"
#include "platform/utf8_path.h"
#include "platform/win32/utf16.h"
#include "platform/windows.h"
#include "simclient/art.h"
#include "simclient/client_setup.h"

namespace orvane::testing {

fs::path ProgramFolder() {
  wchar_t self[MAX_PATH * 2];
  const DWORD n = GetModuleFileNameW(nullptr, self, DWORD(std::size(self)));
  return fs::path(std::wstring(self, n)).parent_path();
}

fs::path BinFolder() { return (ProgramFolder() / platform::Utf8Path(ORVANE_PROGRAMS_FROM_TESTS)).lexically_normal(); }

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool PollUntil(const std::function<bool()>& condition, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TempFolder::TempFolder(const std::wstring& name) {
  // A new folder each time: one of an earlier test may stay behind while a DLL in it is loaded.
  static int count = 0;
  path_ = fs::temp_directory_path() /
          (L"orvane-" + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count));
  std::error_code ignored;
  fs::remove_all(path_, ignored);
  fs::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

int Regsvr32(const fs::path& component, bool unregister) {
  std::vector<std::string> args = RegistrationArguments(component);
  if (unregister) args.insert(args.begin(), "/u");
  std::string why;
  const auto code = platform::RunProgramAndWait(platform::win32::Utf8(SystemRegistrationTool().wstring()), args, &why);
  return code.value_or(-1);
}

const fs::path& Pictures() {
  static const fs::path folder = [] {
    const fs::path pictures = fs::temp_directory_path() / (L"orvane-pictures-" + std::to_wstring(GetCurrentProcessId()));
    std::vector<sim::ArtName> names;
    for (const CatalogName& n : CatalogNames()) names.push_back({n.path, n.word});
    fs::create_directories(pictures);
    sim::WriteArt(pictures, names);
    return pictures;
  }();
  return folder;
}

SimClient::SimClient(const fs::path& work, const std::string& name, int x, int y, const std::string& screen)
    : record_(work / platform::win32::Wide("record-" + name + ".txt")) {
  const fs::path accounts = work / L"sim_accounts.txt";
  std::ofstream(accounts, std::ios::binary) << "alice=pw\nbob=pw\n";
  std::vector<std::string> args = {"--templates", platform::win32::Utf8(Pictures().wstring()),
                                   "--accounts", platform::win32::Utf8(accounts.wstring()),
                                   "--record", platform::win32::Utf8(record_.wstring()),
                                   "--pos", std::to_string(x) + "," + std::to_string(y)};
  if (!screen.empty()) args.insert(args.end(), {"--screen", screen});
  std::string why;
  const auto started = platform::StartProgram(platform::win32::Utf8((BinFolder() / L"zhengtu.dat").wstring()), args,
                                              platform::win32::Utf8(BinFolder().wstring()), &why);
  if (started) pid_ = *started;
}

SimClient::~SimClient() {
  if (pid_ > 0) platform::EndProcess(pid_);
  // Gone before the next test counts windows or takes the same record.
  PollUntil([&] { return !platform::ProcessAlive(pid_); }, 10000);
}

HWND SimClient::Window() {
  if (window_) return window_;
  PollUntil(
      [&] {
        for (const auto& w : platform::ListTopLevelWindows()) {
          if (w.process_id == pid_ && w.class_name == "ZhengTu") {
            window_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(w.window));
          }
        }
        // Painted once: its record says so.
        const std::string record = Record();
        return window_ != nullptr && (record.rfind("window ", 0) == 0 || record.find("\nwindow ") != std::string::npos);
      },
      30000);
  return window_;
}

bool SimClient::Recorded(const std::string& line, int timeout_ms) const {
  return PollUntil(
      [&] {
        std::istringstream lines(Record());
        for (std::string l; std::getline(lines, l);) {
          if (l == line) return true;
        }
        return false;
      },
      timeout_ms);
}

int SimClient::HeldKeys() {
  return int(reinterpret_cast<uintptr_t>(GetPropW(Window(), L"OrvaneHeldKeys")));
}

Picture LoginScreen() {
  const fs::path accounts = fs::temp_directory_path() / L"orvane-login-screen-accounts.txt";
  std::ofstream(accounts, std::ios::binary) << "alice=pw\n";
  sim::ClientOptions options;
  options.templates = platform::win32::Utf8(Pictures().wstring());
  options.accounts = platform::win32::Utf8(accounts.wstring());
  std::string error;
  auto play = sim::LoadClientPlay(options, BinFolder(), error);
  Picture picture;
  if (!play) return picture;
  sim::Session session(play->scenario, play->accounts);
  picture.width = 1280;
  picture.height = 800;
  picture.pixels.resize(size_t(picture.width) * picture.height);
  play->art.Paint(session.Visible(), {0, 0, picture.width - 1, picture.height - 1}, picture.pixels.data(),
                  picture.width);
  return picture;
}

}  // namespace orvane::testing
