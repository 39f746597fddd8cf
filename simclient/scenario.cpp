/*
 * Turns scenario text into a checked Scenario or one "source:line: what" message. Load reads a
 * file and passes its text to Parse, which splits each line into tokens and lets the first one
 * decide what the line adds. The helpers throw Problem, and the private Parse catches it and adds
 * the source name. Check runs after the last line, because names may be used before they are
 * defined. An include goes through Load again, so each included file is parsed and checked as a
 * scenario in its own right.
 */
#include "simclient/scenario.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace orvane::sim {
namespace {

struct Problem {
  int line;
  std::string what;
};

std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::istringstream in(line);
  for (std::string t; in >> t;) tokens.push_back(t);
  return tokens;
}

// Accepts a whole token only, from -100000 to 100000, and leaves `out` as it was on failure.
// std::stol stops at the first character it can't use, so "12px" gives used = 2 against a size of
// 4 and is refused. Where stol throws, the catch turns that into false.
bool Integer(const std::string& text, int& out) {
  if (text.empty()) return false;
  size_t used = 0;
  try {
    const long v = std::stol(text, &used, 10);
    if (used != text.size() || v < -100000 || v > 100000) return false;
    out = int(v);
    return true;
  } catch (...) {
    return false;
  }
}

// Keeps a reference to the tokens, so the vector must outlive the parser.
class Parser {
 public:
  Parser(const std::vector<std::string>& tokens, int line) : t_(tokens), line_(line) {}

  size_t size() const { return t_.size(); }
  const std::string& operator[](size_t i) const { return t_[i]; }

  // A missing token fails like a malformed one. The tokens of a trailing condition are still in
  // the vector, though, so callers check the token count before they read positions.
  int Int(size_t i, const char* what) const {
    int v = 0;
    if (i >= t_.size() || !Integer(t_[i], v))
      throw Problem{line_, std::string("expected a whole number for ") + what};
    return v;
  }
  // Both corners belong to the rectangle, so 5 5 5 5 is one pixel and passes.
  Rect RectAt(size_t i) const {
    Rect r{Int(i, "x1"), Int(i + 1, "y1"), Int(i + 2, "x2"), Int(i + 3, "y2")};
    if (r.x1 > r.x2 || r.y1 > r.y2) throw Problem{line_, "rectangle has x1 > x2 or y1 > y2"};
    return r;
  }

 private:
  const std::vector<std::string>& t_;
  int line_;
};

// Lowers `end` by two when it takes a condition but leaves the tokens in place, so callers must
// count with `end` from then on, not with t.size(). For "key Return if !busy" `end` goes from 4 to
// 2 and the result is kNotFlag with "busy".
Condition ParseCondition(const std::vector<std::string>& t, size_t& end, int line) {
  // A trailing "if COND" within [0, end) is taken off.
  Condition c;
  if (end >= 2 && t[end - 2] == "if") {
    const std::string& text = t[end - 1];
    if (text.rfind("focus=", 0) == 0) {
      c = {Condition::kFocus, text.substr(6)};
    } else if (text[0] == '!') {
      c = {Condition::kNotFlag, text.substr(1)};
    } else {
      c = {Condition::kFlag, text};
    }
    if (c.name.empty()) throw Problem{line, "empty condition after \"if\""};
    end -= 2;
  }
  return c;
}

// Expects the tokens of one action without the ";". The table fixes the argument count for each
// word, so later code can index args without a size test. Check resolves the names among them.
Action ParseAction(const std::vector<std::string>& t, int line) {
  if (t.empty()) throw Problem{line, "empty action"};
  struct Form {
    const char* word;
    Action::Kind kind;
    size_t args;
  };
  static const Form forms[] = {
      {"goto", Action::kGoto, 1},   {"focus", Action::kFocus, 1},     {"set", Action::kSet, 1},
      {"clear", Action::kClear, 1}, {"login", Action::kLogin, 5},     {"scroll", Action::kScroll, 2},
      {"pick", Action::kPick, 1},   {"created", Action::kCreated, 1},
  };
  for (const Form& f : forms) {
    if (t[0] != f.word) continue;
    if (t.size() - 1 != f.args) {
      throw Problem{line, "\"" + t[0] + "\" takes " + std::to_string(f.args) + " argument(s)"};
    }
    Action a{f.kind, std::vector<std::string>(t.begin() + 1, t.end()), 0};
    if (f.kind == Action::kScroll && !Integer(t[2], a.amount))
      throw Problem{line, "scroll amount is not a number"};
    return a;
  }
  throw Problem{line, "unknown action \"" + t[0] + "\""};
}

// Splits at the first token that is exactly ":", so the marks ":" and ";" need spaces around them.
// In "click 10 20 30 40 if ready : goto a ; focus none" the head has 7 tokens, the condition
// brings `end` down to 5, and two actions result.
Handler ParseHandler(const std::vector<std::string>& all, int line) {
  const auto colon = std::find(all.begin(), all.end(), ":");
  if (colon == all.end()) throw Problem{line, "handler without \":\" before its actions"};
  std::vector<std::string> head(all.begin(), colon);
  Handler h;
  h.line = line;
  size_t end = head.size();
  h.when = ParseCondition(head, end, line);
  Parser p(head, line);
  const std::string& kind = head[0];
  if (kind == "click" || kind == "dclick" || kind == "rclick" || kind == "wheel") {
    h.kind = kind == "click"    ? Handler::kClick
             : kind == "dclick" ? Handler::kDoubleClick
             : kind == "rclick" ? Handler::kRightClick
                                : Handler::kWheel;
    if (end != 5) throw Problem{line, kind + " takes x1 y1 x2 y2"};
    h.rect = p.RectAt(1);
  } else {
    h.kind = kind == "key" ? Handler::kKey : Handler::kText;
    if (end != 2) throw Problem{line, kind + " takes one name"};
    h.name = head[1];
  }
  std::vector<std::string> action;
  // The end of the line closes an action just as ";" does, so the loop must handle it before it
  // stops.
  for (auto it = colon + 1;; ++it) {
    if (it == all.end() || *it == ";") {
      h.actions.push_back(ParseAction(action, line));
      action.clear();
      if (it == all.end()) break;
    } else {
      action.push_back(*it);
    }
  }
  return h;
}

// Options at the end of the line (condition, shift, secret) come off first, each lowering `end`.
// `need` captures `end` by reference and so compares the count that is left.
Element ParseElement(const std::vector<std::string>& t, int line) {
  Element e;
  e.line = line;
  size_t end = t.size();
  e.when = ParseCondition(t, end, line);
  Parser p(t, line);
  const std::string& kind = t[0];
  auto need = [&](size_t n, const char* form) {
    if (end != n) throw Problem{line, kind + " takes " + form};
  };
  if (kind == "sprite") {
    if (end == 6 && t[4] == "shift") {
      e.shift = p.Int(5, "shift");
      if (e.shift < 0 || e.shift > 255) throw Problem{line, "shift must be from 0 to 255"};
      end = 4;
    }
    need(4, "PATH X Y [shift N]");
    e.kind = Element::kSprite;
    e.name = t[1];
    e.x = p.Int(2, "x");
    e.y = p.Int(3, "y");
  } else if (kind == "word") {
    need(5, "WORD X Y RRGGBB");
    e.kind = Element::kWord;
    e.name = t[1];
    e.x = p.Int(2, "x");
    e.y = p.Int(3, "y");
    // Checked first so that stoul can neither throw nor stop early: "ff8000" becomes 0xff8000.
    if (t[4].size() != 6 || t[4].find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      throw Problem{line, "colour must be RRGGBB"};
    }
    e.colour = uint32_t(std::stoul(t[4], nullptr, 16));
  } else if (kind == "field") {
    e.kind = Element::kField;
    if (end == 7 && t[6] == "secret") {
      e.secret = true;
      --end;
    }
    need(6, "NAME X1 Y1 X2 Y2 [secret]");
    e.name = t[1];
    e.rect = p.RectAt(2);
  } else if (kind == "panel") {
    need(5, "X1 Y1 X2 Y2");
    e.kind = Element::kPanel;
    e.rect = p.RectAt(1);
  } else if (kind == "list") {
    if (end < 9) throw Problem{line, "list takes NAME X Y ROW_HEIGHT ROWS CHOSEN OTHER ITEM..."};
    e.kind = Element::kList;
    e.name = t[1];
    e.x = p.Int(2, "x");
    e.y = p.Int(3, "y");
    e.row_height = p.Int(4, "row height");
    e.rows = p.Int(5, "rows");
    // Session::Run divides by the row height to find the row under a press, so zero must not get
    // through.
    if (e.row_height < 1 || e.rows < 1) throw Problem{line, "row height and rows must be positive"};
    e.chosen = t[6];
    e.other = t[7];
    if (e.chosen.find('*') == std::string::npos || e.other.find('*') == std::string::npos) {
      throw Problem{line, "list patterns need a \"*\" for the item"};
    }
    e.items.assign(t.begin() + 8, t.begin() + long(end));
  } else {
    throw Problem{line, "unknown line \"" + kind + "\""};
  }
  return e;
}

// Fields and lists a screen can use: its own and its base's.
bool HasNamed(const Scenario& s, const Screen& screen, Element::Kind kind, const std::string& name) {
  // Covers the screen and one base at most, as Check refuses deeper chains before it looks at a
  // screen's handlers.
  for (const Screen* at = &screen; at; at = at->base.empty() ? nullptr : s.Find(at->base)) {
    for (const Element& e : at->elements)
      if (e.kind == kind && e.name == name) return true;
    if (at->base == screen.name) break;
  }
  return false;
}

// Throws on the first name that doesn't resolve. For an included file it sees only what that file
// and its own includes define, so such a file needs its own start line and can't name screens of
// the file that includes it.
void Check(const Scenario& s) {
  if (s.start.empty()) throw Problem{1, "no \"start\" line"};
  if (!s.Find(s.start)) throw Problem{1, "start screen \"" + s.start + "\" is not defined"};
  for (const Screen& screen : s.screens) {
    if (!screen.base.empty()) {
      const Screen* base = s.Find(screen.base);
      if (!base) throw Problem{screen.line, "base screen \"" + screen.base + "\" is not defined"};
      // One level of base is the limit, which also refuses a screen that names itself.
      // Session::Visible and FindElement rely on this and look no further down.
      if (!base->base.empty())
        throw Problem{screen.line, "base screen \"" + screen.base + "\" has a base itself"};
    }
    for (const Handler& h : screen.handlers) {
      if (h.kind == Handler::kText && !HasNamed(s, screen, Element::kField, h.name))
        throw Problem{h.line, "no field \"" + h.name + "\" on screen \"" + screen.name + "\""};
      for (const Action& a : h.actions) {
        auto screen_named = [&](const std::string& name) {
          if (!s.Find(name)) throw Problem{h.line, "screen \"" + name + "\" is not defined"};
        };
        auto field_named = [&](const std::string& name) {
          if (!HasNamed(s, screen, Element::kField, name))
            throw Problem{h.line, "no field \"" + name + "\" on screen \"" + screen.name + "\""};
        };
        switch (a.kind) {
          case Action::kGoto: screen_named(a.args[0]); break;
          case Action::kFocus:
            if (a.args[0] != "none") field_named(a.args[0]);
            break;
          case Action::kCreated: field_named(a.args[0]); break;
          case Action::kLogin:
            field_named(a.args[0]);
            field_named(a.args[1]);
            for (size_t i = 2; i < 5; ++i) screen_named(a.args[i]);
            break;
          case Action::kScroll:
          case Action::kPick:
            if (!HasNamed(s, screen, Element::kList, a.args[0]))
              throw Problem{h.line, "no list \"" + a.args[0] + "\" on screen \"" + screen.name + "\""};
            break;
          // A flag exists from the moment it is set, so there is no definition to look up.
          case Action::kSet:
          case Action::kClear: break;
        }
      }
    }
  }
}

}  // namespace

std::string ListItemPath(const std::string& pattern, const std::string& item) {
  std::string path = pattern;
  const auto star = path.find('*');
  if (star != std::string::npos) path.replace(star, 1, item);
  return path;
}

// The result points into `screens`, so it goes stale when that vector grows. Null means no such
// screen.
const Screen* Scenario::Find(const std::string& name) const {
  for (const Screen& s : screens)
    if (s.name == name) return &s;
  return nullptr;
}

// The set answers whether a path was seen, while the vector keeps the order. Conditions are
// ignored, so elements that are hidden at the start count too.
std::vector<std::string> Scenario::TemplatePaths() const {
  std::vector<std::string> paths;
  std::set<std::string> seen;
  auto add = [&](const std::string& p) {
    if (seen.insert(p).second) paths.push_back(p);
  };
  for (const Screen& s : screens) {
    for (const Element& e : s.elements) {
      if (e.kind == Element::kSprite) add(e.name);
      if (e.kind == Element::kList) {
        for (const std::string& item : e.items) {
          add(ListItemPath(e.chosen, item));
          add(ListItemPath(e.other, item));
        }
      }
    }
  }
  return paths;
}

std::vector<std::string> Scenario::Words() const {
  std::vector<std::string> words;
  for (const Screen& s : screens)
    for (const Element& e : s.elements)
      if (e.kind == Element::kWord && std::find(words.begin(), words.end(), e.name) == words.end())
        words.push_back(e.name);
  return words;
}

// Text alone has no folder to resolve an include against; the empty path passed here makes such a
// line fail.
std::optional<Scenario> Scenario::Parse(const std::string& text, const std::string& source,
                                        std::string& error) {
  return Parse(text, source, error, {}, 0);
}

// `screen` is the screen that element and handler lines are added to. `depth` is 0 for the
// outermost file and one more for each include.
std::optional<Scenario> Scenario::Parse(const std::string& text, const std::string& source,
                                        std::string& error, const std::filesystem::path& folder,
                                        int depth) {
  Scenario s;
  s.source = source;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  try {
    Screen* screen = nullptr;
    size_t screen_index = 0;
    while (std::getline(in, line)) {
      if (screen) screen = &s.screens[screen_index];
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // A UTF-8 byte order mark would otherwise stick to the first token and make it unknown.
      if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
      const auto hash = line.find('#');
      // Cuts at the first "#" wherever it stands, so no name or path can contain one.
      if (hash != std::string::npos) line.erase(hash);
      const std::vector<std::string> t = Tokens(line);
      if (t.empty()) continue;
      if (t[0] == "start") {
        if (t.size() != 2) throw Problem{number, "start takes one screen name"};
        if (!s.start.empty()) throw Problem{number, "a second \"start\" line"};
        s.start = t[1];
      } else if (t[0] == "include") {
        if (t.size() != 2) throw Problem{number, "include takes one file"};
        if (folder.empty()) throw Problem{number, "include needs a scenario read from a file"};
        // Nesting can reach depth 8 and no further, which also ends a file that includes itself.
        if (depth >= 8) throw Problem{number, "includes nested too deep"};
        std::string inner_error;
        auto inner = Load(folder / t[1], inner_error, depth + 1);
        if (!inner) {
          // The message already names the inner file and line. Thrown as a Problem, it would get
          // this file's name in front.
          error = inner_error;
          return std::nullopt;
        }
        s.noise.insert(s.noise.end(), inner->noise.begin(), inner->noise.end());
        // Names must be unique across files, so including the same file twice fails at its first
        // screen.
        for (Screen& included : inner->screens) {
          if (s.Find(included.name))
            throw Problem{number, "screen \"" + included.name + "\" is defined twice"};
          s.screens.push_back(std::move(included));
        }
        // A start line above the include wins. Without one the included start is taken, and a
        // start line further down is then refused as a second.
        if (s.start.empty()) s.start = inner->start;
        // Element and handler lines after an include need a new "screen" or "extend" line first.
        screen = nullptr;
      } else if (t[0] == "noise") {
        if (t.size() != 5) throw Problem{number, "noise takes X1 Y1 X2 Y2"};
        s.noise.push_back(Parser(t, number).RectAt(1));
      } else if (t[0] == "extend") {
        if (t.size() != 2) throw Problem{number, "extend takes one screen name"};
        // Finds screens already read, included ones among them. What follows is appended: new
        // elements are painted over the old ones, and new handlers come last, so an earlier one
        // that matches still wins in Session::Fire.
        auto it = std::find_if(s.screens.begin(), s.screens.end(),
                               [&](const Screen& sc) { return sc.name == t[1]; });
        if (it == s.screens.end()) throw Problem{number, "screen \"" + t[1] + "\" is not defined"};
        screen_index = size_t(it - s.screens.begin());
        screen = &*it;
      } else if (t[0] == "screen") {
        if (!(t.size() == 2 || (t.size() == 4 && t[2] == "base"))) {
          throw Problem{number, "screen takes NAME [base OTHER]"};
        }
        if (s.Find(t[1])) throw Problem{number, "screen \"" + t[1] + "\" is defined twice"};
        s.screens.push_back({t[1], t.size() == 4 ? t[3] : "", {}, {}, number});
        screen_index = s.screens.size() - 1;
        screen = &s.screens.back();
      } else if (!screen) {
        throw Problem{number, "\"" + t[0] + "\" before the first screen"};
      } else if (t[0] == "click" || t[0] == "dclick" || t[0] == "rclick" || t[0] == "wheel" || t[0] == "key" || t[0] == "text") {
        screen->handlers.push_back(ParseHandler(t, number));
      } else {
        screen->elements.push_back(ParseElement(t, number));
      }
    }
    Check(s);
  } catch (const Problem& p) {
    error = source + ":" + std::to_string(p.line) + ": " + p.what;
    return std::nullopt;
  }
  return s;
}

std::optional<Scenario> Scenario::Load(const std::filesystem::path& file, std::string& error) {
  return Load(file, error, 0);
}

// Binary mode leaves line ends as they are on disk, and Parse strips the "\r". The parent folder
// goes along to resolve includes.
std::optional<Scenario> Scenario::Load(const std::filesystem::path& file, std::string& error, int depth) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot read the scenario";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), file.string(), error, file.parent_path(), depth);
}

}  // namespace orvane::sim
