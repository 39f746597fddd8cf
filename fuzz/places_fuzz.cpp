// Any text as the desktop places file. Every problem names a line of the text, and the lines it
// names change nothing: without them the same places are read, without a problem. The places read
// write back as name=value lines that read again unchanged.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "clients/desktop_places.h"
#include "fuzz_support.h"

namespace {

using namespace orvane;
using fuzz::Fault;

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    lines.push_back(text.substr(0, lf == std::string_view::npos ? text.size() : lf + 1));
    text.remove_prefix(lines.back().size());
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> lines = Lines(text);
  std::vector<std::string> problems;
  const DesktopPlaces places = DesktopPlaces::Parse(text, "p", &problems);

  std::vector<bool> named(lines.size() + 1, false);
  for (const std::string& problem : problems) {
    const int line = fuzz::MessageLine(problem, "p");
    if (line < 1 || size_t(line) > lines.size()) Fault("a problem that names no line of the text");
    if (named[size_t(line)]) Fault("two problems for one line");
    named[size_t(line)] = true;
  }
  std::string kept;
  for (size_t i = 0; i < lines.size(); ++i)
    if (!named[i + 1]) kept += lines[i];
  if (!problems.empty()) {
    std::vector<std::string> again;
    if (!(DesktopPlaces::Parse(kept, "p", &again) == places) || !again.empty())
      Fault("a line reported as wrong changed a place");
  }

  std::string written;
  for (const DesktopPlaces::Field& field : DesktopPlaces::Fields())
    written += std::string(field.name) + "=" + std::to_string(places.*field.value) + "\n";
  std::vector<std::string> again;
  if (!(DesktopPlaces::Parse(written, "p", &again) == places) || !again.empty())
    Fault("the places read do not write back");
  return 0;
}
