// Window services over EnumWindows. Windows are HWND values; threads are the windows' own threads.
#include "platform/windows.h"

#include <windows.h>

#include <spdlog/spdlog.h>

#include <functional>

#include "platform/win32/utf16.h"

namespace orvane::platform {
namespace {

using win32::Utf8;
using win32::Wide;

HWND ToHandle(uint64_t window) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window)); }
uint64_t FromHandle(HWND window) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window)); }

// Handles come from callers as plain numbers and the window may have closed since, so the public
// functions ask this first.
bool Exists(uint64_t window) { return window != 0 && IsWindow(ToHandle(window)); }

// Visits the top-level windows, topmost first, until `visit` returns false.
void ForEachTopLevel(const std::function<bool(HWND)>& visit) {
  // A lambda without captures can serve as the callback, so the address of `visit` travels in the
  // LPARAM. EnumWindows returns only after the last callback, so the reference stays valid
  // throughout.
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        return (*reinterpret_cast<const std::function<bool(HWND)>*>(data))(window) ? TRUE : FALSE;
      },
      reinterpret_cast<LPARAM>(&visit));
}

std::string Title(HWND window) {
  // Read from the window's record, not asked of its thread: a hung client cannot block us.
  wchar_t text[512];
  const int n = InternalGetWindowText(window, text, int(std::size(text)));
  return Utf8(std::wstring_view(text, size_t(std::max(n, 0))));
}

// The class name cut to 49 bytes of UTF-8, on a character boundary.
std::string ClassName(HWND window) {
  wchar_t name[256];
  const int n = GetClassNameW(window, name, int(std::size(name)));
  std::string text = Utf8(std::wstring_view(name, size_t(std::max(n, 0))));
  if (text.size() > 49) {
    // Steps back while the first byte to be dropped is a continuation byte. With 17 three-byte
    // characters, byte 49 lies inside the last one, so the cut falls at 48 and 16 remain.
    size_t cut = 49;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  return text;
}

}  // namespace

bool DisplayAvailable() { return GetDesktopWindow() != nullptr; }

std::string DisplayProblem() { return DisplayAvailable() ? "" : "this process has no desktop"; }

std::vector<WindowRecord> ListTopLevelWindows() {
  std::vector<WindowRecord> records;
  ForEachTopLevel([&](HWND window) {
    // Returning true moves on to the next window; false would end the listing here.
    if (!IsWindowVisible(window)) return true;
    WindowRecord record;
    // Stays 0 if the window closes during the listing and its owner can no longer be read.
    DWORD pid = 0;
    record.window = FromHandle(window);
    record.thread_id = GetWindowThreadProcessId(window, &pid);
    record.process_id = pid;
    record.title = Title(window);
    record.class_name = ClassName(window);
    records.push_back(std::move(record));
    return true;
  });
  return records;
}

bool ProcessHasWindow(int64_t pid) {
  if (pid <= 0) return false;
  bool found = false;
  ForEachTopLevel([&](HWND window) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    found = owner == DWORD(pid) && IsWindowVisible(window);
    // Stops at the first match, which also keeps a later window from overwriting `found`.
    return !found;
  });
  return found;
}

uint64_t RootOwner(uint64_t window) {
  if (!Exists(window)) return 0;
  // GA_ROOTOWNER follows parents as well as owners. If the window closes after the check, its own
  // handle is returned.
  HWND root = GetAncestor(ToHandle(window), GA_ROOTOWNER);
  return FromHandle(root ? root : ToHandle(window));
}

bool SetWindowTitle(uint64_t window, const std::string& title) {
  if (!Exists(window)) {
    spdlog::warn("windows: cannot set the title of {:#x}: no such window", window);
    return false;
  }
  // Sent to the window's thread; a hung client must not hang the login.
  const std::wstring text = Wide(title);
  DWORD_PTR result = 0;
  // Waits at most 2000 ms and gives up sooner on a hung thread. A zero return means the message
  // was not answered; a zero `result` means the window answered but did not take the title.
  if (!SendMessageTimeoutW(ToHandle(window), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                           SMTO_ABORTIFHUNG | SMTO_BLOCK, 2000, &result) ||
      !result) {
    spdlog::warn("windows: setting the title of {:#x} failed", window);
    return false;
  }
  return true;
}

// The empty string stands both for a missing window and for one without a title.
std::string WindowTitle(uint64_t window) { return Exists(window) ? Title(ToHandle(window)) : ""; }

int64_t WindowProcessId(uint64_t window) {
  if (!Exists(window)) return 0;
  DWORD pid = 0;
  GetWindowThreadProcessId(ToHandle(window), &pid);
  return pid;
}

bool ActivateWindow(uint64_t window) {
  if (!Exists(window)) return false;
  HWND handle = ToHandle(window);
  // A minimised window is restored first, since raising it alone would leave it minimised.
  if (IsIconic(handle)) ShowWindow(handle, SW_RESTORE);
  BringWindowToTop(handle);
  // Windows limits which processes may take the foreground, so only this call decides the result.
  return SetForegroundWindow(handle) != FALSE;
}

}  // namespace orvane::platform
