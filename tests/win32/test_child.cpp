// orvane-test-child REPORT [--handle VALUE] [--wait SECONDS] [ARGS...]: writes into REPORT (UTF-8,
// one line each) every argument after REPORT ("arg …"), its working folder ("folder …"), the value
// of ORVANE_TEST_VALUE ("value …"), and with --handle whether it could write through that handle
// value of its parent's ("handle written" or "handle refused"); then waits SECONDS when asked.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/win32/utf16.h"

namespace {

using orvane::platform::win32::Utf8;

void Line(std::string& report, const std::string& text) { report += text + "\n"; }

}  // namespace

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (count < 2) return 2;
  std::string report;
  int wait_seconds = 0;
  for (int i = 2; i < count; ++i) {
    const std::wstring arg = args[i];
    if (arg == L"--handle" && i + 1 < count) {
      const auto value = static_cast<uintptr_t>(std::wcstoull(args[++i], nullptr, 10));
      DWORD written = 0;
      const char text[] = "written through an inherited handle\n";
      const bool wrote = WriteFile(reinterpret_cast<HANDLE>(value), text, sizeof text - 1, &written, nullptr);
      Line(report, wrote ? "handle written" : "handle refused");
    } else if (arg == L"--wait" && i + 1 < count) {
      wait_seconds = _wtoi(args[++i]);
    } else {
      Line(report, "arg " + Utf8(arg));
    }
  }
  wchar_t folder[MAX_PATH * 2];
  const DWORD n = GetCurrentDirectoryW(DWORD(std::size(folder)), folder);
  Line(report, "folder " + Utf8(std::wstring_view(folder, n)));
  wchar_t value[256];
  const DWORD v = GetEnvironmentVariableW(L"ORVANE_TEST_VALUE", value, DWORD(std::size(value)));
  Line(report, "value " + Utf8(std::wstring_view(value, v < std::size(value) ? v : 0)));
  // Written whole under a new name, then renamed: a reader never sees half a report.
  const std::wstring target = args[1], temporary = target + L".part";
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  WriteFile(file, report.data(), DWORD(report.size()), &written, nullptr);
  CloseHandle(file);
  MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
  LocalFree(args);
  Sleep(DWORD(wait_seconds) * 1000);
  return 0;
}
