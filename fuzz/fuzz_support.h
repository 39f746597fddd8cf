// What the targets share: a panel whose files lie in a folder of their own, the captured log
// (tests/panel/panel_test_support.h), and the reading of the parsers' "SOURCE:LINE: what".
#pragma once

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "form/form_model.h"
#include "frame/clock.h"
#include "frame/runtime.h"
#include "panel_test_support.h"

namespace orvane::fuzz {

// A RAM disk where there is one: the settings are saved with fsync, which takes milliseconds a file
// on a real disk and would slow the fuzzer a hundredfold.
inline std::filesystem::path ScratchParent() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// One panel for a whole run, its files in a folder of their own.
struct Panel {
  FormModel form;
  RealClock clock;
  Runtime rt{form, clock};
  testing::TempFolder folder{ScratchParent()};
};

// Lines of a text as the parsers count them: a final line end gives no extra line.
inline int LineCount(std::string_view text) {
  int lines = 0;
  for (size_t at = 0; at < text.size(); ++lines) {
    const size_t lf = text.find('\n', at);
    at = lf == std::string_view::npos ? text.size() : lf + 1;
  }
  return lines;
}

// The line a "SOURCE:LINE: what" message names, when it has that form with something said; else 0.
inline int MessageLine(std::string_view message, std::string_view source) {
  if (!message.starts_with(source) || !message.substr(source.size()).starts_with(':')) return 0;
  message.remove_prefix(source.size() + 1);
  int line = 0;
  const auto [end, error] = std::from_chars(message.data(), message.data() + message.size(), line);
  message.remove_prefix(size_t(end - message.data()));
  if (error != std::errc{} || !message.starts_with(": ") || message.size() == 2) return 0;
  return line;
}

// Ends the run as a finding, with what was expected.
[[noreturn]] inline void Fault(std::string_view what) {
  std::fprintf(stderr, "fault: %.*s\n", int(what.size()), what.data());
  std::abort();
}

}  // namespace orvane::fuzz
