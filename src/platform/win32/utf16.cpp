/*
 * Converts between UTF-8 and UTF-16 and turns Win32 error codes into text. Both converters call
 * the system twice, first without a buffer to learn the size and then to fill a string of that
 * size. ErrorText passes the system's message through Utf8, trims its line ending and adds the
 * number.
 */
#include "platform/win32/utf16.h"

#include <windows.h>

namespace orvane::platform::win32 {

std::wstring Wide(std::string_view utf8) {
  // The system call treats a length of 0 as an error, so empty text is answered here.
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring out(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
  return out;
}

std::string Utf8(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string ErrorText(unsigned long code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string line = n ? Utf8(std::wstring_view(text, n)) : "error";
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text, which we must free.
  if (text) LocalFree(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line + " (" + std::to_string(code) + ")";
}

}  // namespace orvane::platform::win32
