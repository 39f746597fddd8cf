#include "panel/win32/message_box.h"

#include <windows.h>

#include "platform/win32/utf16.h"

namespace orvane {

namespace {

// The panel's window, if it shows and was made on the calling thread.
HWND OwnerOnThisThread() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) -> BOOL {
        wchar_t name[32];
        if (IsWindowVisible(window) && GetClassNameW(window, name, 32) && wcscmp(name, L"OrvanePanel") == 0) {
          *reinterpret_cast<HWND*>(found) = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

void ShowWin32MessageBox(MessageIcon icon, const std::string& text, const std::string& title) {
  using platform::win32::Wide;
  const UINT style = MB_OK | (icon == MessageIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION);
  HWND owner = OwnerOnThisThread();
  MessageBoxW(owner, Wide(text).c_str(), Wide(title).c_str(), style | (owner ? 0 : MB_SETFOREGROUND));
}

}  // namespace orvane
