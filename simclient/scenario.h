// Scenarios of the simulated client: screens of sprites, words, fields and lists, and what clicks,
// double clicks, wheel turns, keys and typed text do on them. The file format is in
// docs/simclient.md; Parse reports the first problem as "file:line: what".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane::sim {

// Inclusive client rectangle.
struct Rect {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  bool Contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// "if focus=FIELD", "if FLAG", "if !FLAG"; none means always.
struct Condition {
  enum Kind { kAlways, kFocus, kFlag, kNotFlag } kind = kAlways;
  std::string name;
};

struct Element {
  enum Kind { kSprite, kWord, kField, kPanel, kList } kind = kSprite;
  std::string name;     // sprite: template path; word: the word; field, list: its name
  int x = 0, y = 0;     // top-left (sprite, word, list)
  Rect rect;            // field, panel
  uint32_t colour = 0;  // word ink
  int shift = 0;        // sprite: every channel drawn this far off the picture (a colour delta)
  bool secret = false;  // field shows typed characters masked
  // list: rows of `row_height` pixels, `rows` of them visible, each item drawn with `chosen` or
  // `other` (a template path with "*" standing for the item).
  int row_height = 0, rows = 0;
  std::string chosen, other;
  std::vector<std::string> items;
  Condition when;
  int line = 0;
};

struct Action {
  enum Kind { kGoto, kFocus, kSet, kClear, kLogin, kScroll, kPick, kCreated } kind = kGoto;
  std::vector<std::string> args;  // goto S | focus F | set/clear FLAG | login AF PF OK NEW REFUSED
                                  // | scroll LIST N | pick LIST | created FIELD
  int amount = 0;                 // scroll
};

struct Handler {
  enum Kind { kClick, kDoubleClick, kRightClick, kWheel, kKey, kText } kind = kClick;
  Rect rect;         // click, dclick, rclick, wheel
  std::string name;  // key name (Return, Escape …) or field (text)
  Condition when;
  std::vector<Action> actions;
  int line = 0;
};

struct Screen {
  std::string name;
  std::string base;  // drawn beneath, without its handlers
  std::vector<Element> elements;
  std::vector<Handler> handlers;
  int line = 0;
};

struct Scenario {
  std::string source;
  std::string start;
  std::vector<Screen> screens;
  // Where a client that animates (--animate) keeps a square of noise moving, on every screen.
  std::vector<Rect> noise;

  const Screen* Find(const std::string& name) const;
  // Every template path the scenario may draw (list items expanded), first use first.
  std::vector<std::string> TemplatePaths() const;
  std::vector<std::string> Words() const;

  // Nothing on failure, with "source:line: problem" in `error`.
  static std::optional<Scenario> Parse(const std::string& text, const std::string& source,
                                       std::string& error);
  static std::optional<Scenario> Load(const std::filesystem::path& file, std::string& error);

 private:
  static std::optional<Scenario> Parse(const std::string& text, const std::string& source,
                                       std::string& error, const std::filesystem::path& folder,
                                       int depth);
  static std::optional<Scenario> Load(const std::filesystem::path& file, std::string& error,
                                      int depth);
};

// A list item's template path.
std::string ListItemPath(const std::string& pattern, const std::string& item);

}  // namespace orvane::sim
