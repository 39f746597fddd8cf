#include "tasks/travel/dragonfly_travel.h"

#include <gtest/gtest.h>

#include <sstream>

#include "automation/game_steps.h"
#include "support/panel_fixture.h"
#include "support/scripted_component.h"

namespace orvane {
namespace {

using testing::Points;
using testing::World;
using enum DragonflyMember;

constexpr int kAnchorX = 400, kAnchorY = 200;
constexpr const char* kPhoenix = "新区功能\\\\起号任务\\\\蜻蜓\\\\蜻蜓凤凰城.bmp";

// One slot whose window shows the open dragonfly panel.
struct Panel : testing::PanelFixture {
  testing::ScriptedComponent dm{clock};
  World& w = dm.Window(1);

  Panel() {
    AddRows(1);
    dm.InstallInto(rt, 1);
    w.Show(kDragonflyPanel, 300, 120);
    for (const char* picture : {"蜻蜓王城.bmp", "蜻蜓南郊.bmp", "蜻蜓边境.bmp", kPhoenix, "蜻蜓王城白.bmp",
                                "逗号坐标.bmp"}) {
      w.SearchedWith(picture, "000000", 0.9);
    }
    // The travel confirmation and its button.
    w.OnText([](World& world, const std::string&) {
      world.Show("蜻蜓确定.bmp", 600, 500);
      world.Show("确定.bmp", 620, 540).UntilClicked();
    });
    w.OnClick("确定.bmp", [](World& world) { world.Hide("蜻蜓确定.bmp"); });
  }

  // A panel whose destination list shows its anchor; a click on the row `offset` below it selects
  // `destination`, and typing `coordinates` fills the coordinate box.
  void ShowList(const std::string& destination, int offset, const std::string& coordinates) {
    w.Show("蜻蜓王城白.bmp", kAnchorX, kAnchorY);
    w.OnClickAt(kAnchorX, kAnchorY + offset, kAnchorX, kAnchorY + offset,
                [destination](World& world) { world.Show(destination, 260, 180); });
    w.OnText([coordinates](World& world, const std::string& text) {
      if (text == coordinates) world.Show("逗号坐标.bmp", 700, 420);
    });
  }

  // The travel's trace on window 1 in short, from the open panel to the confirm step:
  // sel± (destination selected or not), anchor±, comma± (coordinates typed or not), click (a whole
  // click with its own pauses), rest (the pointer moved off the list), type, P (a pause of
  // 100–300 ms), a number (a fixed pause), confirm.
  std::string Script(const std::string& destination) {
    const std::vector<std::string> lines = dm.Lines(1);
    std::vector<std::string> out;
    bool started = false;  // once the panel is open
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (line == "MoveTo(204,199)" && !started) {
        started = true;
        continue;
      }
      auto searched = [&](const std::string& picture) {
        return line.find("," + picture + ",") != std::string::npos;
      };
      const bool miss = line.find("=-1|-1|-1") != std::string::npos;
      if (!started) continue;
      if (line.rfind("FindPicE(", 0) == 0) {
        if (searched(destination)) {
          out.push_back(miss ? "sel-" : "sel+");
        } else if (searched("蜻蜓王城白.bmp")) {
          out.push_back(miss ? "anchor-" : "anchor");
        } else if (searched("逗号坐标.bmp")) {
          out.push_back(miss ? "comma-" : "comma+");
        } else if (line.find(kDragonflyConfirmList) != std::string::npos) {
          out.push_back("confirm");
          break;
        }
        continue;
      }
      if (line.rfind("MoveTo(", 0) == 0 && i + 5 < lines.size() &&
          lines[i + 4].rfind("LeftClick@", 0) == 0) {
        out.push_back("click");
        i += 5;
      } else if (line == "MoveTo(796,409)") {
        out.push_back("rest");
      } else if (line.rfind("SendString(", 0) == 0) {
        out.push_back("type");
      } else if (line.rfind("Pause(100-300)", 0) == 0) {
        out.push_back("P");
      } else if (line.rfind("Wait(", 0) == 0) {
        out.push_back(line.substr(5, line.size() - 6));
      } else {
        out.push_back(line);
      }
    }
    std::ostringstream text;
    for (size_t i = 0; i < out.size(); ++i) text << (i ? " " : "") << out[i];
    return text.str();
  }

  std::vector<std::string> Typed() { return dm.Calls(1, "SendString"); }
  bool Confirmed() { return !w.Visible("蜻蜓确定.bmp") && !dm.Calls(1, "LeftClick@620,540").empty(); }
  void StopAfter(int64_t ms) {
    dm.After(ms, [this] { rt.tables.SlotStatus.Set(1, "停止"); });
  }
  void Fly(DragonflyMember member) { DragonflyCoordinateTravel(Slot(rt, 1), member); }
};

struct MemberCase {
  DragonflyMember member;
  const char* destination;
  int row_offset;
  const char* coordinates;
  // From a panel with nothing selected and nothing typed to the confirm step.
  const char* script;
  const char* status;  // the row's status afterwards
};

TEST(DragonflyTravel, EachMemberSelectsItsRowTypesItsCoordinatesAndConfirms) {
  const MemberCase cases[] = {
      {FlyToSecretChamber, "蜻蜓王城.bmp", 24, "471,469",
       "sel- anchor P click P rest P sel+ P comma- anchor P click P type P P sel+ P comma+ P confirm",
       "飞密室"},
      {Flag1, "蜻蜓王城.bmp", 24, "747,764",
       "sel- anchor click P rest P sel+ comma- anchor click P type P sel+ comma+ 200 confirm", "未绑定"},
      {Flag2, "蜻蜓王城.bmp", 24, "918,892",
       "sel- anchor click P rest P sel+ comma- anchor P click P type P sel+ comma+ confirm", "未绑定"},
      {Flag3, "蜻蜓南郊.bmp", 75, "110,109",
       "sel- anchor click 30 rest 200 sel+ comma- anchor click 200 type 200 sel+ comma+ confirm", "未绑定"},
      {Flag4, "蜻蜓边境.bmp", 108, "135,187",
       "sel- anchor click 30 rest 200 sel+ comma- anchor click 200 type 200 sel+ comma+ confirm", "未绑定"},
      {Flag5, "蜻蜓边境.bmp", 108, "253,107",
       "sel- anchor click 30 rest 200 sel+ comma- anchor click 30 type 200 sel+ comma+ confirm", "未绑定"},
      {ExchangeTravel, "蜻蜓王城.bmp", 24, "882,474",
       "sel- anchor click P P sel+ comma- anchor click P type P sel+ comma+ 200 confirm", "未绑定"},
      {EscortTravel, "蜻蜓王城.bmp", 24, "792,486",
       "sel- anchor click P rest P sel+ comma- anchor click P type P sel+ comma+ 200 confirm", "未绑定"},
      {PhoenixCity, kPhoenix, 37, "395,397",
       "sel- anchor click P rest P sel+ comma- anchor click P type 1000 P sel+ comma+ 200 confirm",
       "未绑定"},
  };
  for (const MemberCase& c : cases) {
    SCOPED_TRACE(c.coordinates);
    Panel p;
    p.ShowList(c.destination, c.row_offset, c.coordinates);
    p.StopAfter(120'000);  // a wrong row or box never fills: end the loop rather than the test
    p.Fly(c.member);
    EXPECT_EQ(p.Script(c.destination), c.script);
    EXPECT_EQ(p.dm.Clicks(1), (Points{{kAnchorX, kAnchorY + c.row_offset}, {kAnchorX, kAnchorY + 210},
                                      {620, 540}}));
    EXPECT_EQ(p.Typed(), std::vector<std::string>{"SendString(20481," + std::string(c.coordinates) + ")"});
    EXPECT_TRUE(p.Confirmed());
    EXPECT_EQ(p.Status(1), c.status);
  }
}

TEST(DragonflyTravel, SelectedAndTypedAlreadyGoesStraightToTheConfirmStep) {
  const struct {
    DragonflyMember member;
    const char* destination;
    const char* script;
  } cases[] = {
      {FlyToSecretChamber, "蜻蜓王城.bmp", "sel+ P comma+ P confirm"},
      {Flag3, "蜻蜓南郊.bmp", "sel+ comma+ confirm"},
      {PhoenixCity, kPhoenix, "sel+ comma+ 200 confirm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Panel p;
    p.w.Show("蜻蜓王城白.bmp", kAnchorX, kAnchorY);
    p.w.Show(c.destination, 260, 180);
    p.w.Show("逗号坐标.bmp", 700, 420);
    p.w.Show("蜻蜓确定.bmp", 600, 500);
    p.w.Show("确定.bmp", 620, 540).UntilClicked();
    p.Fly(c.member);
    EXPECT_EQ(p.Script(c.destination), c.script);
    EXPECT_EQ(p.dm.Clicks(1), (Points{{620, 540}}));  // the confirmation only
    EXPECT_TRUE(p.Typed().empty());
  }
}

TEST(DragonflyTravel, AMissingListAnchorIsNeverClicked) {
  // Destination not selected, or selected with the box empty: no anchor, no click at (-1, y);
  // each pass waits the poll floor, and a stop ends the loop without confirming.
  for (const bool selected : {false, true}) {
    for (const DragonflyMember member : {FlyToSecretChamber, Flag1, PhoenixCity}) {
      SCOPED_TRACE(std::to_string(selected) + " " + std::to_string(static_cast<int>(member)));
      Panel p;
      const char* destination = member == PhoenixCity ? kPhoenix : "蜻蜓王城.bmp";
      if (selected) p.w.Show(destination, 260, 180);
      p.StopAfter(1'000);
      p.Fly(member);
      const std::string script = p.Script(destination);
      const std::string pass = selected ? "sel+ " + std::string(member == FlyToSecretChamber ? "P " : "") +
                                              "comma- anchor- 50"
                                        : "sel- anchor- 50";
      EXPECT_EQ(script.substr(0, pass.size() * 2 + 1), pass + " " + pass);
      EXPECT_EQ(script.find("confirm"), std::string::npos);
      EXPECT_TRUE(p.dm.Calls(1, "LeftClick").empty());
      EXPECT_TRUE(p.dm.Calls(1, "MoveTo(-1").empty());
      EXPECT_TRUE(p.Typed().empty());
      EXPECT_EQ(p.Status(1), "未绑定");
    }
  }
}

TEST(DragonflyTravel, AStopWhileItLoopsEndsWithoutConfirming) {
  // The row click never selects the destination: every member but the exchange ends on stop
  // without typing or confirming, and the chamber travel writes no status.
  for (const DragonflyMember member :
       {FlyToSecretChamber, Flag1, Flag2, Flag3, Flag4, Flag5, EscortTravel, PhoenixCity}) {
    SCOPED_TRACE(static_cast<int>(member));
    Panel p;
    p.w.Show("蜻蜓王城白.bmp", kAnchorX, kAnchorY);
    p.w.Show("蜻蜓确定.bmp", 600, 500);
    p.StopAfter(5'000);
    p.Fly(member);
    EXPECT_GE(p.dm.Clicks(1).size(), 2u);
    EXPECT_TRUE(p.Typed().empty());
    EXPECT_TRUE(p.dm.Calls(1, "FindPicE(108,101,1206,681,蜻蜓确定").empty());
    EXPECT_EQ(p.Status(1), "未绑定");
  }
}

TEST(DragonflyTravel, TheExchangeTravelConfirmsAfterAStop) {
  {
    // Stopped before it starts: straight from its reseed point to the confirm step.
    Panel p;
    p.ShowList("蜻蜓王城.bmp", 24, "882,474");
    p.rt.tables.SlotStatus.Set(1, "停止");
    p.Fly(ExchangeTravel);
    EXPECT_EQ(p.Script("蜻蜓王城.bmp"), "200 confirm");
    EXPECT_TRUE(p.dm.Clicks(1).empty());
  }
  {
    // Stopped while the row will not take: the next pass skips the selection search, types the
    // coordinates and confirms from its reseed point after typing.
    Panel p;
    p.w.Show("蜻蜓王城白.bmp", kAnchorX, kAnchorY);
    p.w.OnText([](World& world, const std::string&) {
      world.Show("蜻蜓确定.bmp", 600, 500);
      world.Show("确定.bmp", 620, 540).UntilClicked();
    });
    p.StopAfter(3'000);
    p.Fly(ExchangeTravel);
    const std::string script = p.Script("蜻蜓王城.bmp");
    EXPECT_TRUE(script.ends_with(" sel- anchor click P P comma- anchor click P type 200 confirm")) << script;
    EXPECT_TRUE(p.Confirmed());
  }
  {
    // Stopped with no list anchor in sight: it still reaches its confirm step.
    Panel p;
    p.StopAfter(1'000);
    p.Fly(ExchangeTravel);
    const std::string script = p.Script("蜻蜓王城.bmp");
    EXPECT_TRUE(script.ends_with(" comma- anchor- 50 200 confirm")) << script;
    EXPECT_TRUE(p.dm.Calls(1, "LeftClick").empty());
  }
}

}  // namespace
}  // namespace orvane
