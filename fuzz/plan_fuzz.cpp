// Any text as a plan. It is refused with "SOURCE:LINE: what" naming a line of the text, or read as
// steps in the order of their lines, each an action with the arguments its form asks for: numbers
// of seconds that are whole tokens, row lists that are "all" or row numbers 1 to 200.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/plan.h"
#include "fuzz_support.h"

namespace {

using namespace orvane;
using fuzz::Fault;

bool IsSeconds(const std::string& token) {
  char* end = nullptr;
  const double value = std::strtod(token.c_str(), &end);
  return !token.empty() && end == token.c_str() + token.size() && std::isfinite(value) && value >= 0;
}

bool IsRowList(const std::string& token) {
  if (token == "all") return true;
  if (token.empty()) return false;
  size_t at = 0;
  for (;;) {
    const size_t comma = token.find(',', at);
    const std::string part = token.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    char* end = nullptr;
    const long row = std::strtol(part.c_str(), &end, 10);
    if (part.empty() || end != part.c_str() + part.size() || row < 1 || row > kSlotCount) return false;
    if (comma == std::string::npos) return true;
    at = comma + 1;
  }
}

void CheckStep(const PlanStep& s) {
  const auto& a = s.args;
  const size_t n = a.size();
  bool ok = false;
  if (s.verb == "login") ok = n == 0 || (n == 1 && IsSeconds(a[0]));
  if (s.verb == "tick") ok = n == 1 && (a[0] == "none" || IsRowList(a[0]));
  if (s.verb == "select") ok = n == 2;
  if (s.verb == "check") ok = n == 2 && (a[1] == "on" || a[1] == "off");
  if (s.verb == "edit") ok = n >= 1;
  if (s.verb == "press" || s.verb == "screenshot") ok = n == 1;
  if (s.verb == "wait")
    ok = (n == 2 && (a[0] == "workers" || a[0] == "threads") && IsSeconds(a[1])) ||
         (n == 5 && a[0] == "rows" && IsRowList(a[1]) && a[2] == "status" && IsSeconds(a[4]));
  if (s.verb == "place")
    ok = n == 1 || (n == 2 && a[1] != "all" && a[1].find(',') == std::string::npos && IsRowList(a[1]));
  if (s.verb == "sleep") ok = n == 1 && IsSeconds(a[0]);
  if (s.verb == "stop" || s.verb == "rows") ok = n == 0;
  if (!ok) Fault("a step taken that is not an action in its form");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int lines = fuzz::LineCount(text);
  std::string error;
  const auto steps = ParsePlan(text, "plan", error);
  if (!steps) {
    const int line = fuzz::MessageLine(error, "plan");
    if (line < 1 || line > lines) Fault("a refusal that names no line of the plan");
    return 0;
  }
  int previous = 0;
  for (const PlanStep& step : *steps) {
    if (step.line <= previous || step.line > lines) Fault("a step out of the plan's lines");
    previous = step.line;
    CheckStep(step);
  }
  return 0;
}
