// A path from text of ours. Texts are UTF-8 inside the program, but on Windows std::filesystem::path
// reads a std::string in the C runtime's code page (each byte a character, there), so a path made
// from our text goes through here. On Linux it is the text itself. (path::string() gives UTF-8 back
// on both.)
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::platform {

inline std::filesystem::path Utf8Path(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace orvane::platform
