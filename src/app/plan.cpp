#include "app/plan.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "automation/instance.h"
#include "frame/threads.h"
#include "frame/timing.h"

namespace orvane {

namespace {

struct Problem {
  std::string what;
};

std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    if (line[i] == '"') {
      const size_t close = line.find('"', i + 1);
      if (close == std::string::npos) throw Problem{"a quote is not closed"};
      tokens.push_back(line.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    size_t end = line.find_first_of(" \t", i);
    if (end == std::string::npos) end = line.size();
    tokens.push_back(line.substr(i, end - i));
    i = end;
  }
  return tokens;
}

// Whether strtod and strtol read the whole text: a NUL inside would end them early.
bool ReadToTheEnd(const std::string& text, const char* end) { return end == text.c_str() + text.size(); }

double Seconds(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || !ReadToTheEnd(text, end) || !(value >= 0) || value > 86'400 * 7) {
    throw Problem{"\"" + text + "\" is not a number of seconds"};
  }
  return value;
}

// "all" (empty result) or "1,3,5".
std::vector<int> RowList(const std::string& text) {
  std::vector<int> rows;
  if (text == "all") return rows;
  // Every part between commas is a row; an empty one (an empty text, a comma at either end) is none.
  for (size_t at = 0;;) {
    const size_t comma = std::min(text.find(',', at), text.size());
    const std::string part = text.substr(at, comma - at);
    char* end = nullptr;
    const long row = std::strtol(part.c_str(), &end, 10);
    if (part.empty() || !ReadToTheEnd(part, end) || row < 1 || row > kSlotCount) {
      throw Problem{"\"" + text + "\" is not all or a list of row numbers"};
    }
    rows.push_back(int(row));
    if (comma == text.size()) return rows;
    at = comma + 1;
  }
}

void CheckStep(const PlanStep& s) {
  const size_t n = s.args.size();
  auto need = [&](bool ok, const char* form) {
    if (!ok) throw Problem{s.verb + " takes " + form};
  };
  if (s.verb == "login") {
    need(n <= 1, "[SECONDS]");
    if (n == 1) Seconds(s.args[0]);
  } else if (s.verb == "tick") {
    need(n == 1, "all, none or a list of rows");
    if (s.args[0] != "none") RowList(s.args[0]);
  } else if (s.verb == "select") {
    need(n == 2, "SELECTOR ITEM");
  } else if (s.verb == "check") {
    need(n == 2 && (s.args[1] == "on" || s.args[1] == "off"), "CHECKBOX on|off");
  } else if (s.verb == "edit") {
    need(n >= 1, "EDITBOX TEXT");
  } else if (s.verb == "press" || s.verb == "screenshot") {
    need(n == 1, s.verb == "press" ? "BUTTON" : "FILE");
  } else if (s.verb == "place") {
    need(n == 1 || n == 2, "NAME [ROW or ITEM]");
    if (n == 2 && RowList(s.args[1]).size() != 1) throw Problem{"place takes one row or item, not " + s.args[1]};
  } else if (s.verb == "wait") {
    if (n >= 1 && (s.args[0] == "workers" || s.args[0] == "threads")) {
      need(n == 2, s.args[0] == "workers" ? "workers SECONDS" : "threads SECONDS");
      Seconds(s.args[1]);
    } else {
      need(n == 5 && s.args[0] == "rows" && s.args[2] == "status", "rows ROWS status \"TEXT\" SECONDS");
      RowList(s.args[1]);
      Seconds(s.args[4]);
    }
  } else if (s.verb == "sleep") {
    need(n == 1, "SECONDS");
    Seconds(s.args[0]);
  } else if (s.verb == "stop" || s.verb == "rows") {
    need(n == 0, "nothing");
  } else {
    throw Problem{"unknown action \"" + s.verb + "\""};
  }
}

class Player {
 public:
  Player(Runtime& rt, const PlanPanel& panel, std::ostream& out) : rt_(rt), panel_(panel), out_(out) {}

  // 0 on success; throws Failed or Problem.
  void Run(const PlanStep& s);

  struct Failed {
    std::string what;
  };

  void PrintRows() {
    const int rows = rt_.list().RowCount();
    for (int r = 1; r <= rows; ++r) {
      // Column 1 is what the panel shows of the account (the mask when accounts are hidden); the
      // password never leaves its column, which shows only a mask anyway.
      out_ << "row " << r << " " << rt_.list().Cell(r, 1) << ": " << rt_.list().Status(r) << "\n";
    }
    out_.flush();
  }

 private:
  int64_t ClockMs(double real_ms) const { return std::llround(real_ms / rt_.clock.Scale()); }

  // Keeps the window alive (its events run nested) until `done` or the real time-out.
  bool WaitUntil(const std::function<bool()>& done, double seconds) {
    const uint64_t deadline = rt_.clock.TickCount() + uint64_t(ClockMs(seconds * 1000));
    for (;;) {
      if (done()) return true;
      if (rt_.clock.TickCount() >= deadline) return done();
      PreciseDelay(rt_.clock, std::max<int64_t>(1, ClockMs(100)));
    }
  }

  bool RowsRead(const std::vector<int>& rows, const std::string& text) {
    const int count = rt_.list().RowCount();
    if (count == 0) return false;
    if (rows.empty()) {
      for (int r = 1; r <= count; ++r)
        if (rt_.list().Status(r) != text) return false;
      return true;
    }
    for (int r : rows)
      if (r > count || rt_.list().Status(r) != text) return false;
    return true;
  }

  // The login's handler returns once every row has its post-login step running (a login or, with
  // 选择框7, a character creation, whichever text it ends on). A row the login could not bind to a
  // game window would wait in its step until stopped: it fails the action at once.
  void Login(const std::string& seconds_text) {
    Press("一键登录");
    const int rows = rt_.list().RowCount();
    if (rows == 0) throw Failed{"the account list is empty"};
    std::string unbound;
    for (int r = 1; r <= rows; ++r) {
      const AutomationRef dm = rt_.tables.SlotAutomation.Get(r);
      if (!dm || !dm->Bound()) unbound += (unbound.empty() ? "" : ",") + std::to_string(r);
    }
    if (!unbound.empty()) throw Failed{"rows " + unbound + " got no game window"};
    const auto steps = rt_.LastStarted();
    if (!WaitUntil([&] {
          for (const ThreadHandle& t : steps)
            if (!t->Finished()) return false;
          return true;
        }, Seconds(seconds_text))) {
      throw Failed{"the post-login steps did not end within " + seconds_text + " s"};
    }
    std::string failed;
    for (int r = 1; r <= rows; ++r) {
      if (rt_.list().Status(r).find(kFailedWord) != std::string::npos)
        failed += (failed.empty() ? "" : ",") + std::to_string(r);
    }
    if (!failed.empty()) throw Failed{"rows " + failed + " show \"" + kFailedWord + "\""};
  }

  void Press(const std::string& name) {
    if (!panel_.press || !panel_.press(name)) throw Problem{"there is no button \"" + name + "\""};
  }

  Runtime& rt_;
  const PlanPanel& panel_;
  std::ostream& out_;
};

void Player::Run(const PlanStep& s) {
  FormModel& form = rt_.form;
  const auto& a = s.args;
  if (s.verb == "login") {
    Login(a.empty() ? "300" : a[0]);
  } else if (s.verb == "tick") {
    const int count = rt_.list().RowCount();
    const std::vector<int> rows = a[0] == "none" ? std::vector<int>{} : RowList(a[0]);
    for (int r : rows)
      if (r > count) throw Problem{"row " + std::to_string(r) + " does not exist"};
    form.超级列表框1.SetAllChecked(a[0] == "all");
    for (int r : rows) form.超级列表框1.SetChecked(r, true);
  } else if (s.verb == "select") {
    Selector* selector = form.FindSelector(a[0]);
    if (selector == nullptr) throw Problem{"there is no selector \"" + a[0] + "\""};
    if (!selector->SelectText(a[1])) throw Problem{"\"" + a[1] + "\" is not an item of " + a[0]};
  } else if (s.verb == "check") {
    CheckBox* box = form.FindCheckBox(a[0]);
    if (box == nullptr) throw Problem{"there is no check box \"" + a[0] + "\""};
    box->SetChecked(a[1] == "on");
    // 选择框1 ticks every row when it is clicked.
    if (box == &form.选择框1) form.超级列表框1.SetAllChecked(a[1] == "on");
  } else if (s.verb == "edit") {
    std::string text;
    for (size_t i = 1; i < a.size(); ++i) text += (i > 1 ? " " : "") + a[i];
    EditBox* box = form.FindEditBox(a[0]);
    if (box == nullptr) throw Problem{"there is no edit box \"" + a[0] + "\""};
    box->SetText(text);
  } else if (s.verb == "press") {
    Press(a[0]);
  } else if (s.verb == "stop") {
    Press("全部停止");
  } else if (s.verb == "wait" && a[0] == "workers") {
    if (!WaitUntil([&] {
          for (const ThreadHandle& t : rt_.LastStarted())
            if (!t->Finished()) return false;
          return true;
        }, Seconds(a[1]))) {
      throw Failed{"workers still running after " + a[1] + " s"};
    }
  } else if (s.verb == "wait" && a[0] == "threads") {
    if (!WaitUntil([&] { return rt_.workers.Live().empty(); }, Seconds(a[1]))) {
      throw Failed{std::to_string(rt_.workers.Live().size()) + " worker or companion threads still running after " +
                   a[1] + " s"};
    }
  } else if (s.verb == "wait") {
    if (!WaitUntil([&] { return RowsRead(RowList(a[1]), a[3]); }, Seconds(a[4]))) {
      throw Failed{"rows " + a[1] + " did not read \"" + a[3] + "\" within " + a[4] + " s"};
    }
  } else if (s.verb == "sleep") {
    const uint64_t until = rt_.clock.TickCount() + uint64_t(ClockMs(Seconds(a[0]) * 1000));
    WaitUntil([&] { return rt_.clock.TickCount() >= until; }, Seconds(a[0]) + 1);
  } else if (s.verb == "screenshot") {
    if (!panel_.screenshot || !panel_.screenshot(a[0])) throw Failed{"cannot save the picture " + a[0]};
  } else if (s.verb == "place") {
    const int item = a.size() == 2 ? RowList(a[1])[0] : 0;
    const std::string what = a[0] + (item ? " " + a[1] : "");
    const std::optional<PlanPlace> place = panel_.place ? panel_.place(a[0], item) : std::nullopt;
    if (!place) throw Problem{"the window has no place for " + what};
    out_ << "place " << what << ": " << place->x << " " << place->y << " " << place->w << " " << place->h << "\n";
    out_.flush();
  } else if (s.verb == "rows") {
    PrintRows();
  }
}

}  // namespace

std::optional<std::vector<PlanStep>> ParsePlan(const std::string& text, const std::string& source,
                                               std::string& error) {
  std::vector<PlanStep> steps;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    try {
      std::vector<std::string> tokens = Tokens(line);
      PlanStep step{number, line.substr(first), tokens[0], {tokens.begin() + 1, tokens.end()}};
      CheckStep(step);
      steps.push_back(std::move(step));
    } catch (const Problem& p) {
      error = source + ":" + std::to_string(number) + ": " + p.what;
      return std::nullopt;
    }
  }
  return steps;
}

int RunPlan(Runtime& rt, const std::vector<PlanStep>& steps, const PlanPanel& panel, std::ostream& out) {
  Player player(rt, panel, out);
  for (const PlanStep& step : steps) {
    out << "plan:" << step.line << ": " << step.text << "\n";
    out.flush();
    spdlog::info("plan line {}: {}", step.line, step.text);
    try {
      player.Run(step);
    } catch (const Player::Failed& failed) {
      out << "plan:" << step.line << ": failed: " << failed.what << "\n";
      player.PrintRows();
      spdlog::error("plan line {} failed: {}", step.line, failed.what);
      return 1;
    } catch (const Problem& problem) {
      out << "plan:" << step.line << ": " << problem.what << "\n";
      out.flush();
      spdlog::error("plan line {}: {}", step.line, problem.what);
      return 2;
    }
  }
  out.flush();
  return 0;
}

std::string AutoLoginPlan(int64_t seconds, const std::string& screenshot) {
  std::string plan = "login " + std::to_string(seconds) + "\nrows\n";
  if (!screenshot.empty()) plan += "screenshot \"" + screenshot + "\"\n";
  return plan;
}

}  // namespace orvane
