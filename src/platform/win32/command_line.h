// A Windows command line from an argument vector, as CreateProcessW takes it.
#pragma once

#include <string>
#include <vector>

namespace orvane::platform::win32 {

// `program` then `args` (UTF-8), each quoted as CommandLineToArgvW and the C runtime read it back:
// quoted when it holds a blank, a tab or a quote (or is empty), backslashes doubled only where a
// quote follows them.
std::wstring CommandLineOf(const std::wstring& program, const std::vector<std::string>& args);

}  // namespace orvane::platform::win32
