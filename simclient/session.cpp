/*
 * Plays a scenario: input events change the session's state, and Visible turns that state into a
 * list of things to draw. Each input method writes a record line and then lets Fire pick a handler
 * of the current screen, whose actions Run carries out. Field texts, flags, list offsets and
 * choices are kept by name and outlast a change of screen, while the focus is dropped. Action
 * arguments are indexed without a test, which relies on the checks made by Scenario::Parse.
 */
#include "simclient/session.h"

#include <algorithm>
#include <sstream>

namespace orvane::sim {
namespace {

Shown Sprite(const std::string& name, int x, int y) {
  Shown s;
  s.name = name;
  s.x = x;
  s.y = y;
  return s;
}

}  // namespace

// A line is NAME=PASSWORD, with "=new" behind it for an account without a character. In
// "acc=pw=new" the signs are at 3 and 6, so the password is the 6 - 3 - 1 = 2 characters from 4.
// Lines without "=" are skipped, a repeated name keeps its last line, and spaces are part of the
// values.
Accounts ParseAccounts(const std::string& text) {
  Accounts accounts;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const auto next = line.find('=', eq + 1);
    Account a;
    a.password = line.substr(eq + 1, next == std::string::npos ? next : next - eq - 1);
    a.has_character = next == std::string::npos || line.substr(next + 1) != "new";
    accounts[line.substr(0, eq)] = a;
  }
  return accounts;
}

std::optional<Accounts> LoadAccounts(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot read the account file";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    error = file.string() + ": cannot read the account file";
    return std::nullopt;
  }
  return ParseAccounts(text.str());
}

// Binary: the same "\n" lines on every system (the Windows build must not write "\r\n").
Recorder::Recorder(const std::filesystem::path& file) : out_(file, std::ios::app | std::ios::binary) {}

// Flushing after each line lets a reader of the file follow events as they happen. Without an open
// file the line is dropped.
void Recorder::Line(const std::string& text) {
  if (!out_.is_open()) return;
  out_ << text << '\n';
  out_.flush();
}

// `screen_` points into the caller's scenario, which must therefore outlive the session with its
// screens unchanged. The accounts are the session's own, so a character created here doesn't reach
// the account file. The first screen is entered without a record line.
Session::Session(const Scenario& scenario, Accounts accounts, Recorder* recorder)
    : scenario_(scenario),
      accounts_(std::move(accounts)),
      recorder_(recorder),
      screen_(scenario.Find(scenario.start)) {}

void Session::Record(const std::string& line) {
  if (recorder_) recorder_->Line(line);
}

bool Session::Holds(const Condition& c) const {
  switch (c.kind) {
    case Condition::kAlways: return true;
    case Condition::kFocus: return focus_ == c.name;
    case Condition::kFlag: return flags_.count(c.name) != 0;
    case Condition::kNotFlag: return flags_.count(c.name) == 0;
  }
  return false;
}

// The screen's own element hides one of the same name on its base. Conditions are not tested, so
// an element is found even while it isn't drawn.
const Element* Session::FindElement(Element::Kind kind, const std::string& name) const {
  for (const Screen* s = screen_; s; s = s->base.empty() ? nullptr : scenario_.Find(s->base)) {
    for (const Element& e : s->elements)
      if (e.kind == kind && e.name == name) return &e;
    if (s != screen_) break;
  }
  return nullptr;
}

// An unknown name changes nothing. Going to the current screen again still clears the focus and is
// recorded.
bool Session::Goto(const std::string& name) {
  const Screen* next = scenario_.Find(name);
  if (!next) return false;
  screen_ = next;
  focus_.clear();
  Record("screen " + name);
  return true;
}

void Session::Run(const Action& a, int x, int y) {
  switch (a.kind) {
    case Action::kGoto: Goto(a.args[0]); break;
    case Action::kFocus: focus_ = a.args[0] == "none" ? "" : a.args[0]; break;
    case Action::kSet: flags_.insert(a.args[0]); break;
    case Action::kClear: flags_.erase(a.args[0]); break;
    case Action::kLogin: {
      const std::string account = FieldText(a.args[0]);
      const auto found = accounts_.find(account);
      const bool accepted = found != accounts_.end() && found->second.password == fields_[a.args[1]];
      if (!accepted) {
        Record("login " + account + " refused");
        Goto(a.args[4]);
        break;
      }
      logged_in_ = account;
      Record("login " + account + " accepted");
      Goto(found->second.has_character ? a.args[2] : a.args[3]);
      break;
    }
    case Action::kScroll: {
      const Element* list = FindElement(Element::kList, a.args[0]);
      if (!list) break;
      // The highest offset that still fills the rows: 10 items in 4 rows give 6, so a scroll of 3
      // from 5 ends at 6. With fewer items than rows, max gives 0, because std::clamp needs an
      // upper bound not below the lower.
      const int last = std::max(0, int(list->items.size()) - list->rows);
      int& offset = offsets_[a.args[0]];
      offset = std::clamp(offset + a.amount, 0, last);
      break;
    }
    case Action::kPick: {
      const Element* list = FindElement(Element::kList, a.args[0]);
      // Integer division rounds toward zero, so without this test a point just above the list
      // would count as row 0.
      if (!list || y < list->y) break;
      const int row = (y - list->y) / list->row_height;
      // With the list at y 100, rows of 20 and offset 3, a press at 145 is row 2 and index 5.
      const int index = offsets_[a.args[0]] + row;
      if (row >= list->rows || index >= int(list->items.size())) break;
      // Stores the item's text and not its index, so Visible can mark it at any scroll offset.
      choices_[a.args[0]] = list->items[size_t(index)];
      Record("pick " + a.args[0] + " " + list->items[size_t(index)]);
      break;
    }
    case Action::kCreated: {
      const auto found = accounts_.find(logged_in_);
      if (found != accounts_.end()) found->second.has_character = true;
      Record("created " + logged_in_ + " " + FieldText(a.args[0]));
      break;
    }
  }
}

// Takes the first handler in list order that matches and whose condition holds, runs all its
// actions and stops. Handlers of the base screen are not searched. True means that a handler ran,
// not that the picture changed.
bool Session::Fire(const std::function<bool(const Handler&)>& matches, int x, int y) {
  for (const Handler& h : screen_->handlers) {
    if (!matches(h) || !Holds(h.when)) continue;
    // Actions run against the screen they were written for, even after a goto among them.
    for (const Action& a : h.actions) Run(a, x, y);
    return true;
  }
  return false;
}

bool Session::Click(int x, int y) {
  Record("click " + std::to_string(x) + " " + std::to_string(y));
  return Fire([&](const Handler& h) { return h.kind == Handler::kClick && h.rect.Contains(x, y); }, x, y);
}

bool Session::DoubleClick(int x, int y) {
  Record("dclick " + std::to_string(x) + " " + std::to_string(y));
  if (Fire([&](const Handler& h) { return h.kind == Handler::kDoubleClick && h.rect.Contains(x, y); }, x,
           y)) {
    return true;
  }
  // No double-click handler there: the second press is a click.
  return Click(x, y);
}

bool Session::RightClick(int x, int y) {
  Record("rclick " + std::to_string(x) + " " + std::to_string(y));
  return Fire([&](const Handler& h) { return h.kind == Handler::kRightClick && h.rect.Contains(x, y); }, x,
              y);
}

bool Session::WheelDown(int x, int y) {
  Record("wheel " + std::to_string(x) + " " + std::to_string(y));
  return Fire([&](const Handler& h) { return h.kind == Handler::kWheel && h.rect.Contains(x, y); }, x, y);
}

bool Session::Key(const std::string& name) {
  Record("key " + name);
  bool changed = false;
  if (name == "BackSpace" && !focus_.empty() && FindElement(Element::kField, focus_)) {
    std::string& text = fields_[focus_];
    if (!text.empty()) {
      // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so one press removes
      // a whole character, even one of several bytes.
      size_t cut = text.size() - 1;
      while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
      text.erase(cut);
      changed = true;
    }
  }
  // Fire stands first so that a BackSpace handler runs even when text was removed; the other way
  // round, `||` would skip it.
  return Fire([&](const Handler& h) { return h.kind == Handler::kKey && h.name == name; }, 0, 0) || changed;
}

// Appends to the focused field until it holds kFieldLimit characters and drops the rest, yet
// returns true even if nothing fitted. Characters are counted without continuation bytes, so the
// limit doesn't depend on their length in bytes.
bool Session::Type(const std::string& text) {
  const Element* field = focus_.empty() ? nullptr : FindElement(Element::kField, focus_);
  if (!field) {
    Record("text (no field) " + std::to_string(text.size()) + " bytes");
    // Outside a field a letter or digit is a key of its own (keys M, F, 1 … in the game).
    return Fire([&](const Handler& h) { return h.kind == Handler::kKey && h.name == text; }, 0, 0);
  }
  std::string& value = fields_[focus_];
  size_t characters = 0;
  for (unsigned char c : value) characters += (c & 0xc0) != 0x80;
  for (size_t i = 0; i < text.size() && characters < kFieldLimit;) {
    size_t length = 1;
    while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xc0) == 0x80)
      ++length;
    value.append(text, i, length);
    i += length;
    ++characters;
  }
  // Records the field's whole content after the input, not just what was added; a secret field
  // gives one star per character.
  Record("text " + focus_ + " " + (field->secret ? std::string(characters, '*') : value));
  Fire([&](const Handler& h) { return h.kind == Handler::kText && h.name == field->name; }, 0, 0);
  return true;
}

// Uses find because operator[] would add an entry, which a const method can't do. An unknown field
// reads as empty.
std::string Session::FieldText(const std::string& field) const {
  const auto found = fields_.find(field);
  return found == fields_.end() ? "" : found->second;
}

int Session::ListOffset(const std::string& list) const {
  const auto found = offsets_.find(list);
  return found == offsets_.end() ? 0 : found->second;
}

std::string Session::ListChoice(const std::string& list) const {
  const auto found = choices_.find(list);
  return found == choices_.end() ? "" : found->second;
}

// The order of the result is the painting order: the base first, then the screen's own elements
// over it.
std::vector<Shown> Session::Visible() const {
  std::vector<Shown> shown;
  std::vector<const Screen*> layers;
  if (!screen_->base.empty()) layers.push_back(scenario_.Find(screen_->base));
  layers.push_back(screen_);
  for (const Screen* layer : layers) {
    for (const Element& e : layer->elements) {
      if (!Holds(e.when)) continue;
      switch (e.kind) {
        case Element::kSprite:
          shown.push_back(Sprite(e.name, e.x, e.y));
          shown.back().shift = e.shift;
          break;
        case Element::kWord: {
          Shown word = Sprite(e.name, e.x, e.y);
          word.kind = Shown::kWord;
          word.colour = e.colour;
          shown.push_back(word);
          break;
        }
        case Element::kPanel: {
          Shown panel = Sprite("", e.rect.x1, e.rect.y1);
          panel.kind = Shown::kPanel;
          panel.rect = e.rect;
          shown.push_back(panel);
          break;
        }
        case Element::kField: {
          std::string text = FieldText(e.name);
          if (e.secret) {
            size_t n = 0;
            for (unsigned char c : text) n += (c & 0xc0) != 0x80;
            text.assign(n, '*');
          }
          Shown field = Sprite(e.name, e.rect.x1, e.rect.y1);
          field.kind = Shown::kField;
          field.rect = e.rect;
          field.text = text;
          field.focused = layer == screen_ && focus_ == e.name;
          shown.push_back(field);
          break;
        }
        case Element::kList: {
          const int offset = ListOffset(e.name);
          const std::string chosen = ListChoice(e.name);
          // Ends at the last item, so a short list leaves its lower rows undrawn. Row 2 of a list
          // at y 100 with rows of 20 is drawn at 140, which matches how a pick turns y into a row.
          for (int row = 0; row < e.rows && offset + row < int(e.items.size()); ++row) {
            const std::string& item = e.items[size_t(offset + row)];
            shown.push_back(Sprite(ListItemPath(item == chosen ? e.chosen : e.other, item), e.x,
                                   e.y + row * e.row_height));
          }
          break;
        }
      }
    }
  }
  return shown;
}

}  // namespace orvane::sim
