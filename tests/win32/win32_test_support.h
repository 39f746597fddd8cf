// What the Windows build's tests share: where the built programs are, temporary folders, the
// simulated client's pictures, and Windows simulated clients started for a test.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace orvane::testing {

namespace fs = std::filesystem;

// The folder of this test program, and the build's program folder (dm.dll, zhengtu.dat).
fs::path ProgramFolder();
fs::path BinFolder();

std::string ReadText(const fs::path& file);
bool PollUntil(const std::function<bool()>& condition, int timeout_ms);

// A new folder under the temporary folder (its name may hold any characters), removed at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::wstring& name);
  ~TempFolder();
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Runs the system's regsvr32 on `component` as the installation does ("/u" first when
// `unregister`); its exit code, -1 when it could not run.
int Regsvr32(const fs::path& component, bool unregister = false);

// The simulated client's pictures and dictionary, written once per test program.
const fs::path& Pictures();

// One Windows simulated client (zhengtu.dat) on its login screen (or `screen`), its top-left corner
// at (x, y), recording what it is sent into a file of its own; ended at the end of the test.
class SimClient {
 public:
  SimClient(const fs::path& work, const std::string& name, int x = 0, int y = 0, const std::string& screen = "");
  ~SimClient();
  SimClient(const SimClient&) = delete;
  SimClient& operator=(const SimClient&) = delete;

  int64_t pid() const { return pid_; }
  // Its window, once it has painted (null when it did not show one within 30 s).
  HWND Window();
  std::string Record() const { return ReadText(record_); }
  // Whether its record has `line`, waiting up to `timeout_ms` for it.
  bool Recorded(const std::string& line, int timeout_ms = 10000) const;
  // How many keys it holds down now (its window property "OrvaneHeldKeys").
  int HeldKeys();

 private:
  fs::path record_;
  int64_t pid_ = 0;
  HWND window_ = nullptr;
};

// The client area of the simulated client's login screen as the client paints it.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
};
Picture LoginScreen();

}  // namespace orvane::testing
