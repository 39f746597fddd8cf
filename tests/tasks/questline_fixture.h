// What the quest-line tests share: a scripted world for slot 1 whose status writes go into the
// trace, quest pictures searched with the quest defaults, and chains of dialogues.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "automation/game_steps.h"
#include "support/panel_fixture.h"
#include "support/scripted_component.h"
#include "tasks/questline/quest_lists.h"
#include "tasks/questline/questline.h"

namespace orvane::questline_testing {

using testing::Point;
using testing::Points;
using testing::World;
using namespace quest;

constexpr Point kQuestBox{1034, 269};

// The first name of a template list.
inline std::string First(const char* list) {
  const std::string text = list;
  return text.substr(0, text.find('|'));
}

class Questline : public ::testing::Test, public testing::PanelFixture {
 protected:
  testing::ScriptedComponent dm{clock};

  void SetUp() override {
    AddRows(2);
    dm.InstallInto(rt, 2);
    // Status writes go into the trace, so their order against clicks and waits shows.
    form.notifier.Subscribe([this](const FormChange& c) {
      if (c.kind == FormChangeKind::Cell && c.column == AccountList::kStatusColumn) {
        dm.Record(c.row, "Status(" + std::string(c.text) + ")");
      }
    });
  }

  World& W() { return dm.Window(1); }
  // A quest picture, found only by a search with the quest defaults.
  World::Sprite& ShowQuest(const char* list, int x, int y, int w = 20, int h = 20) {
    W().SearchedWith(First(list), "505050", 0.9);
    return W().Show(First(list), x, y, w, h);
  }
  std::vector<std::string> Statuses(int row = 1) {
    std::vector<std::string> out;
    for (const std::string& call : dm.Calls(row, "Status(")) out.push_back(call.substr(7, call.size() - 8));
    return out;
  }
  int Count(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  // Searches whose template list is exactly `list`.
  int SearchesOf(const char* list) {
    int n = 0;
    for (const std::string& call : dm.Calls(1, "FindPicE(")) n += call.find("," + std::string(list) + ",") != std::string::npos;
    return n;
  }
  // Every call and wait traced from the `from`th on, on any window: for a routine played on the
  // test's own thread, whose first wait can come before any call has named its window.
  std::vector<std::string> TracedFrom(size_t from) {
    std::vector<std::string> out;
    const auto trace = dm.Trace();
    for (size_t i = from; i < trace.size(); ++i) out.push_back(trace[i].text);
    return out;
  }
  void StopAfter(int64_t ms) { dm.After(ms, [this] { rt.tables.SlotStatus.Set(1, "停止"); }); }
  Slot S() { return Slot(rt, 1); }
};

// Slot 1's trace lines in the step notation, joined by " · ": a random pause "a-b", a fixed one "n",
// Move(x,y), a click step (its two moves and three pauses) Click(x,y), RClick(x,y) or DClick(x,y),
// a plain LClick(x,y), Key(n), Wheel, Status(S); a search Find(file) or Miss(file) by the file name
// of its first template, and the confirm and close-panels steps' searches Confirm and Close.
inline std::string Notation(const std::vector<std::string>& lines) {
  auto starts = [](const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; };
  auto click_step = [&](size_t i) -> std::string {
    if (i + 5 >= lines.size()) return "";
    const std::string at = lines[i].substr(7, lines[i].size() - 8);  // "MoveTo(x,y)" → "x,y"
    if (!starts(lines[i + 1], "Pause(100-300)=") || lines[i + 2] != lines[i] ||
        !starts(lines[i + 3], "Pause(100-300)=") || !starts(lines[i + 5], "Pause(100-300)=")) {
      return "";
    }
    for (const auto& [call, step] : {std::pair{"LeftClick@", "Click("}, std::pair{"RightClick@", "RClick("},
                                     std::pair{"LeftDoubleClick@", "DClick("}}) {
      if (lines[i + 4] == call + at) return step + at + ")";
    }
    return "";
  };
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    std::string step;
    if (starts(line, "Pause(")) {
      step = line.substr(6, line.find(')') - 6);
    } else if (starts(line, "Wait(")) {
      step = line.substr(5, line.find(')') - 5);
    } else if (starts(line, "MoveTo(")) {
      step = click_step(i);
      if (step.empty()) {
        step = "Move" + line.substr(6);
      } else {
        i += 5;
      }
    } else if (starts(line, "LeftClick@")) {
      step = "LClick(" + line.substr(10) + ")";
    } else if (starts(line, "KeyPress(")) {
      step = "Key" + line.substr(8);
    } else if (line == "WheelDown") {
      step = "Wheel";
    } else if (starts(line, "Status(")) {
      step = line;
    } else if (starts(line, "FindPicE(")) {
      if (line.find("," + std::string(kSearchConfirm.list) + ",") != std::string::npos) {
        step = "Confirm";
      } else if (line.find("," + std::string(kSearchCloseListWithMap.list) + ",") != std::string::npos) {
        step = "Close";
      } else {
        size_t names = 0;
        for (int commas = 0; commas < 4; ++commas) names = line.find(',', names) + 1;
        const std::string first = line.substr(names, line.find_first_of("|,", names) - names);
        const bool miss = line.find(")=-1|-1|-1") != std::string::npos;
        step = (miss ? "Miss(" : "Find(") + first.substr(first.rfind('\\') + 1) + ")";
      }
    } else {
      step = line;
    }
    out += (out.empty() ? "" : " · ") + step;
  }
  return out;
}

// A chain of dialogues: each shows once the click before it landed where the routine must click
// (its place plus an offset, with the right button where it says so); a click anywhere else
// changes nothing. A link without a picture is a place to click (an item dropped into a bar).
class DialogueChain {
 public:
  struct Link {
    std::string name;
    int x, y;
    int dx = 0, dy = 0;  // where the advancing click lands, from the link's place
    World::Button button = World::Button::Left;
  };
  DialogueChain(World& w, std::vector<Link> links) : links_(std::move(links)) {
    for (const Link& l : links_) {
      if (!l.name.empty()) w.SearchedWith(l.name, "505050", 0.9);
    }
    ShowCurrent(w);
    for (World::Button button : {World::Button::Left, World::Button::Right}) {
      w.OnClickAt(0, 0, 1280, 800, [this, button](World& w) { Clicked(w, button); }, button);
    }
  }
  size_t reached() const { return at_; }
  size_t size() const { return links_.size(); }

 private:
  void ShowCurrent(World& w) {
    if (at_ < links_.size() && !links_[at_].name.empty()) w.Show(links_[at_].name, links_[at_].x, links_[at_].y);
  }
  void Clicked(World& w, World::Button button) {
    if (at_ >= links_.size()) return;
    const Link& l = links_[at_];
    if (button != l.button || w.mouse() != Point(l.x + l.dx, l.y + l.dy)) return;
    if (!l.name.empty()) w.Hide(l.name);
    ++at_;
    ShowCurrent(w);
  }

  std::vector<Link> links_;
  std::atomic<size_t> at_ = 0;
};

// The dragonfly panel as the flight to Phoenix City meets it: the dragonfly in the bottom bar opens
// the panel on a right click; a click 37 below the list anchor selects Phoenix City; typing into the
// box 210 below it shows the comma and the travel confirmation, which a click on 确定.bmp takes.
inline void DragonflyPanel(World& w) {
  w.Show("蜻蜓.bmp", 160, 712);
  w.OnClick("蜻蜓.bmp", [](World& w) { w.Show("a11.bmp", 300, 110); }, World::Button::Right);
  w.Show("蜻蜓王城白.bmp", 400, 150);
  w.OnClickAt(400, 187, 400, 187, [](World& w) {
    if (w.Visible("a11.bmp")) w.Show("新区功能\\\\起号任务\\\\蜻蜓\\\\蜻蜓凤凰城.bmp", 400, 187);
  });
  w.OnText([](World& w, const std::string& text) {
    if (text != "395,397") return;
    w.Show("逗号坐标.bmp", 420, 360);
    w.Show("蜻蜓确定.bmp", 600, 400);
    w.Show("确定.bmp", 600, 450);
  });
  w.OnClick("确定.bmp", [](World& w) {
    for (const char* name : {"确定.bmp", "蜻蜓确定.bmp", "a11.bmp", "逗号坐标.bmp"}) w.Hide(name);
  });
}

// Whether the flight was typed and confirmed in slot 1's window.
inline bool FlewToPhoenixCity(const testing::ScriptedComponent& dm) {
  const auto calls = dm.Calls(1);
  const auto typed = std::find(calls.begin(), calls.end(), "SendString(20481,395,397)");
  return typed != calls.end() &&
         std::find(typed, calls.end(), "LeftClick@600,450") != calls.end();
}

}  // namespace orvane::questline_testing
