// Texts are UTF-8 inside the program and UTF-16 at every Win32 call.
#pragma once

#include <string>
#include <string_view>

namespace orvane::platform::win32 {

// UTF-8 as UTF-16; a byte sequence that is not UTF-8 becomes U+FFFD.
std::wstring Wide(std::string_view utf8);
// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8(std::wstring_view utf16);

// The text of a Win32 error code, as one line ("Access is denied. (5)").
std::string ErrorText(unsigned long code);

}  // namespace orvane::platform::win32
