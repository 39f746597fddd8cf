// One client's state on a scenario: the screen, field texts and focus, flags, list positions, and
// what input does to them. No X11 here: the client program feeds it events and draws what it shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "simclient/scenario.h"

namespace orvane::sim {

// Accounts the client accepts: "account=password" lines; a third part "new" marks an account that
// has no character yet. Blank lines and lines starting with '#' are skipped.
struct Account {
  std::string password;
  bool has_character = true;
};
using Accounts = std::map<std::string, Account>;
// Nothing when the file cannot be read, with the reason in `error`.
std::optional<Accounts> LoadAccounts(const std::filesystem::path& file, std::string& error);
Accounts ParseAccounts(const std::string& text);

// Appends one line per event to a file, flushed at once (tests read it while the client runs).
class Recorder {
 public:
  Recorder() = default;
  explicit Recorder(const std::filesystem::path& file);
  bool active() const { return out_.is_open(); }
  void Line(const std::string& text);

 private:
  std::ofstream out_;
};

// Something the screen shows, in drawing order.
struct Shown {
  enum Kind { kSprite, kWord, kField, kPanel } kind = kSprite;
  std::string name;  // template path or word; field name
  int x = 0, y = 0;  // top-left (sprite, word)
  Rect rect;         // field, panel
  uint32_t colour = 0;
  int shift = 0;     // sprite: channel offset from the picture
  std::string text;  // field: its text (masked for a secret field)
  bool focused = false;
};

class Session {
 public:
  Session(const Scenario& scenario, Accounts accounts, Recorder* recorder = nullptr);

  // Each returns whether what the screen shows may have changed.
  bool Click(int x, int y);
  // A double click where no double-click handler is counts as a click.
  bool DoubleClick(int x, int y);
  bool RightClick(int x, int y);
  bool WheelDown(int x, int y);
  // Key names as X names the keysyms: "Return", "Escape", "BackSpace", "Delete", "Tab" …
  bool Key(const std::string& name);
  // Text typed into the field that has the focus (UTF-8).
  bool Type(const std::string& text);
  bool Goto(const std::string& screen);

  std::vector<Shown> Visible() const;
  const std::string& screen() const { return screen_->name; }
  const std::string& focus() const { return focus_; }
  std::string FieldText(const std::string& field) const;
  bool Flag(const std::string& flag) const { return flags_.count(flag) != 0; }
  void SetFlag(const std::string& flag) { flags_.insert(flag); }
  int ListOffset(const std::string& list) const;
  // The chosen item of a list; "" when none.
  std::string ListChoice(const std::string& list) const;
  const Accounts& accounts() const { return accounts_; }

 private:
  bool Holds(const Condition& c) const;
  // Runs the actions of every handler of the current screen that `matches`; true when one ran.
  bool Fire(const std::function<bool(const Handler&)>& matches, int x, int y);
  void Run(const Action& a, int x, int y);
  const Element* FindElement(Element::Kind kind, const std::string& name) const;
  void Record(const std::string& line);

  const Scenario& scenario_;
  Accounts accounts_;
  Recorder* recorder_;
  const Screen* screen_;
  std::string focus_;
  std::set<std::string> flags_;
  std::map<std::string, std::string> fields_;
  std::map<std::string, int> offsets_;
  std::map<std::string, std::string> choices_;
  std::string logged_in_;  // the account that logged in last
};

inline constexpr size_t kFieldLimit = 32;  // characters a field takes

}  // namespace orvane::sim
