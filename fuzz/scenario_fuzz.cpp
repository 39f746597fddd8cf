// Any text as a scenario of the simulated client, and what follows a 0x1E byte as a second file,
// "inc.scn", that the first may include. It is refused with "FILE:LINE: what" naming a line of one
// of the files (or "FILE: cannot read the scenario" for an include that is not there), or read as
// screens whose every reference holds: the start screen, bases (one level deep), screens to go to,
// fields and lists of the screen or its base, ordered rectangles, list patterns with their "*".
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "simclient/scenario.h"

namespace {

using namespace orvane;
using namespace orvane::sim;
using fuzz::Fault;

bool Ordered(const Rect& r) { return r.x1 <= r.x2 && r.y1 <= r.y2; }

bool Has(const Scenario& s, const Screen& screen, Element::Kind kind, const std::string& name) {
  for (const Screen* at : {&screen, screen.base.empty() ? nullptr : s.Find(screen.base)})
    for (const Element& e : at ? at->elements : std::vector<Element>{})
      if (e.kind == kind && e.name == name) return true;
  return false;
}

void CheckRead(const Scenario& s) {
  if (!s.Find(s.start)) Fault("no start screen");
  for (const Screen& screen : s.screens) {
    if (!screen.base.empty() && (!s.Find(screen.base) || !s.Find(screen.base)->base.empty()))
      Fault("a base that is not a screen without a base");
    for (const Element& e : screen.elements) {
      if ((e.kind == Element::kField || e.kind == Element::kPanel) && !Ordered(e.rect))
        Fault("a rectangle upside down");
      if (e.kind == Element::kList && (e.chosen.find('*') == std::string::npos ||
                                       e.other.find('*') == std::string::npos || e.rows < 1 || e.row_height < 1))
        Fault("a list without its item places");
    }
    for (const Handler& h : screen.handlers) {
      if (h.kind != Handler::kKey && h.kind != Handler::kText && !Ordered(h.rect)) Fault("a rectangle upside down");
      if (h.kind == Handler::kText && !Has(s, screen, Element::kField, h.name)) Fault("text into no field");
      if (h.actions.empty()) Fault("a handler without an action");
      for (const Action& a : h.actions) {
        const bool ok = a.kind == Action::kGoto     ? s.Find(a.args.at(0)) != nullptr
                        : a.kind == Action::kFocus  ? a.args.at(0) == "none" || Has(s, screen, Element::kField, a.args[0])
                        : a.kind == Action::kLogin  ? Has(s, screen, Element::kField, a.args.at(0)) &&
                                                         Has(s, screen, Element::kField, a.args.at(1)) &&
                                                         s.Find(a.args.at(2)) && s.Find(a.args.at(3)) &&
                                                         s.Find(a.args.at(4))
                        : a.kind == Action::kScroll || a.kind == Action::kPick
                            ? Has(s, screen, Element::kList, a.args.at(0))
                        : a.kind == Action::kCreated ? Has(s, screen, Element::kField, a.args.at(0))
                                                     : a.args.size() == 1;
        if (!ok) Fault("an action whose reference does not hold");
      }
    }
  }
  (void)s.TemplatePaths();
  (void)s.Words();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing::TempFolder folder(fuzz::ScratchParent());
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t separator = bytes.find('\x1E');
  const std::string main_text(bytes.substr(0, separator));
  const std::string main_file = folder.Write("main.scn", main_text);
  std::string inc_file = (folder.path() / "inc.scn").string();
  std::filesystem::remove(inc_file);
  std::string inc_text;
  if (separator != std::string_view::npos) {
    inc_text = bytes.substr(separator + 1);
    folder.Write("inc.scn", inc_text);
  }

  // Read from text alone, an include is refused; read from its file, it is followed.
  std::string error;
  const auto parsed = Scenario::Parse(main_text, main_file, error);
  if (parsed) {
    CheckRead(*parsed);
  } else {
    const int line = fuzz::MessageLine(error, main_file);
    if (line < 1 || line > std::max(1, fuzz::LineCount(main_text))) Fault("a refusal that names no line");
  }
  error.clear();
  const auto loaded = Scenario::Load(main_file, error);
  if (loaded) {
    CheckRead(*loaded);
    return 0;
  }
  if (parsed) Fault("a scenario read from its text is refused from its file");
  if (error.ends_with(": cannot read the scenario")) return 0;
  // A file of the input names a line of itself; any other file an include named, a line.
  const int main_line = fuzz::MessageLine(error, main_file), inc_line = fuzz::MessageLine(error, inc_file);
  const bool ok = error.starts_with(main_file + ":")  ? main_line >= 1 && main_line <= std::max(1, fuzz::LineCount(main_text))
                  : error.starts_with(inc_file + ":") ? inc_line >= 1 && inc_line <= std::max(1, fuzz::LineCount(inc_text))
                                                      : error.find(": ") != std::string::npos;
  if (!ok) Fault("a refusal that names no line of its file");
  return 0;
}
