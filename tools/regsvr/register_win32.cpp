#include "regsvr/register.h"

#include <windows.h>
#include <ole2.h>

#include "platform/utf8_path.h"
#include "platform/win32/utf16.h"

namespace orvane::tools {

int RegisterComponent(const std::string& file, std::string& done, std::string& reason) {
  using platform::win32::ErrorText;
  const std::wstring path = std::filesystem::absolute(platform::Utf8Path(file)).wstring();
  // Its own folder first for what it needs, as regsvr32 loads it.
  HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) {
    reason = file + " cannot be loaded: " + ErrorText(GetLastError());
    return 3;
  }
  using Registration = HRESULT(__stdcall*)();
  const auto registration =
      reinterpret_cast<Registration>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
  int code = 0;
  if (!registration) {
    reason = file + " is no COM server: it has no DllRegisterServer";
    code = 3;
  } else {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const HRESULT hr = registration();
    if (SUCCEEDED(com)) CoUninitialize();
    if (FAILED(hr)) {
      reason = file + ": its registration failed: " + ErrorText(static_cast<unsigned long>(hr));
      code = 4;
    } else {
      done = "registered " + platform::win32::Utf8(path);
    }
  }
  FreeLibrary(library);
  return code;
}

}  // namespace orvane::tools
