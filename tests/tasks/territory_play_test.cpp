// The territory routines against the simulated client's territory scenario, headless: the client's
// session painted on demand and searched by our engine, input straight to the session, virtual time.
// What the routines expect to see and do, the scenario must show and answer.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/instance.h"
#include "engine/engine_object.h"
#include "sim_test_support.h"
#include "support/panel_fixture.h"
#include "tasks/dispatch.h"
#include "tasks/territory/territory.h"
#include "virtual_client.h"

namespace orvane {
namespace {

using testing::ArtFolder;

const sim::Scenario& TerritoryScenario() {
  static const sim::Scenario scenario = [] {
    std::string error;
    auto s = sim::Scenario::Load(ORVANE_SIM_SCENARIO_DIR "/territory.scn", error);
    if (!s) throw std::runtime_error(error);
    return *s;
  }();
  return scenario;
}

// Slot `slot` of a panel playing against one fresh client that starts on `screen`.
class ClientPlay : public testing::PanelFixture {
 public:
  ClientPlay(int slot, const std::string& screen) : slot_(slot) {
    std::string error;
    auto art = sim::Artwork::Load(TerritoryScenario(), ArtFolder(), error);
    if (!art) throw std::runtime_error(error);
    art_ = std::make_unique<sim::Artwork>(std::move(*art));
    recorder_ = std::make_unique<sim::Recorder>(folder_ / "record.txt");
    session_ = std::make_unique<sim::Session>(TerritoryScenario(), sim::Accounts{}, recorder_.get());
    session_->Goto(screen);
    AddRows(slot);
    auto object =
        std::make_unique<engine::EngineObject>(std::make_unique<testing::VirtualClient>(*session_, *art_));
    object->SetPath(ArtFolder());
    rt.tables.SlotAutomation.Set(slot, std::make_shared<AutomationInstance>(std::move(object)));
    for (int i = 1; i <= slot; ++i) rt.tables.SlotWindows.Append(0x5000 + i);
  }
  // Stops the slot once `done` holds, or at the latest once `ms` of virtual time have passed.
  void StopAfter(int64_t ms, std::function<bool()> done = [] { return false; }) {
    const uint64_t at = clock.Now() + uint64_t(ms);
    clock.OnWait([this, at, done](const testing::WaitRecord&) {
      if (clock.Now() >= at || done()) rt.tables.SlotStatus.Set(slot_, kStopText);
    });
  }
  Slot slot() { return Slot(rt, slot_); }
  sim::Session& client() { return *session_; }
  std::string Record() {
    std::ifstream in(folder_ / "record.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool Recorded(const std::string& line) { return Record().find(line + "\n") != std::string::npos; }

 private:
  const int slot_;
  testing::TempFolder folder_{"orvane-territory-play"};
  std::unique_ptr<sim::Artwork> art_;
  std::unique_ptr<sim::Recorder> recorder_;
  std::unique_ptr<sim::Session> session_;
};

TEST(TerritoryPlay, ToTheTotemFliesEntersTheChamberAndWalksToTheSlotsSpot) {
  const struct {
    int slot;
    const char* spot;
  } cases[] = {{1, "click 402 362"}, {2, "click 404 285"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    ClientPlay p(c.slot, "game");
    p.StopAfter(600'000);  // a walk that never arrives fails rather than hangs
    p.form.组合框3.SelectText("到图腾");
    TerritoryDispatcher(p.rt, c.slot);
    EXPECT_EQ(p.client().screen(), "chamber") << p.Record();
    EXPECT_EQ(p.Status(c.slot), "进密室");
    EXPECT_TRUE(p.Recorded("rclick 300 720"));           // the dragonfly item
    EXPECT_TRUE(p.Recorded("text coords 471,469"));      // the coordinates typed
    EXPECT_TRUE(p.Recorded("click 597 371"));            // the map walk to the palace
    EXPECT_TRUE(p.Recorded(c.spot)) << p.Record();       // the slot's own spot
    EXPECT_FALSE(p.client().Flag("map_open"));           // the map closed again
  }
}

TEST(TerritoryPlay, ToTheGeneralWalksStrikesAndSeesTheFall) {
  ClientPlay p(1, "chamber");
  p.StopAfter(300'000, [&p] { return p.Status(1) == "点大将"; });
  p.form.组合框3.SelectText("到大将");
  TerritoryDispatcher(p.rt, 1);
  EXPECT_TRUE(p.Recorded("click 737 493"));   // the general's map point
  EXPECT_TRUE(p.Recorded("rclick 800 450"));  // the general, found
  EXPECT_TRUE(p.Recorded("dclick 800 450"));  // attacked
  EXPECT_TRUE(p.client().Flag("skill_used"));
  EXPECT_EQ(p.Status(1), "点大将");
}

TEST(TerritoryPlay, ToTheGeneralFromTheGameOrTheFarCarpetEntersFirst) {
  const struct {
    const char* screen;
    const char* flag;               // set on the client before the stage
    std::vector<std::string> path;  // recorded in this order before the general's map point
  } cases[] = {
      // Neither carpet nor chamber in sight: the dragonfly, the map walk, the carpet, the teleporter.
      {"game",
       nullptr,
       {"rclick 300 720", "text coords 471,469", "screen royal", "click 597 371", "click 520 244", "click 360 310",
        "screen chamber"}},
      // On the carpet's second picture: the position check's click on it, its own step, the teleporter.
      {"royal", "far_carpet", {"click 100 200", "click 623 381", "click 360 310", "screen chamber"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    ClientPlay p(1, c.screen);
    if (c.flag != nullptr) p.client().SetFlag(c.flag);
    // About 50 s of game time; a stage that took the wrong path fails by then.
    p.StopAfter(120'000, [&p] { return p.Status(1) == "点大将"; });
    p.form.组合框3.SelectText("到大将");
    TerritoryDispatcher(p.rt, 1);
    const std::string record = p.Record();
    size_t at = 0;
    for (const std::string& line : c.path) {
      at = record.find(line + "\n", at);
      ASSERT_NE(at, std::string::npos) << line << " in\n" << record;
    }
    for (const char* line : {"click 737 493", "rclick 800 450", "dclick 800 450"}) {
      at = record.find(std::string(line) + "\n", at);
      ASSERT_NE(at, std::string::npos) << line << " in\n" << record;
    }
    EXPECT_EQ(p.Status(1), "点大将");
  }
}

TEST(TerritoryPlay, AStepIntoTheChamberWithoutTeleporterEndsTheEntryOnTheChambersName) {
  ClientPlay p(1, "royal");
  p.client().SetFlag("walk_in");
  p.StopAfter(60'000);  // an entry that does not see the name walks the map until then
  EnterSecretChamber(p.slot());
  EXPECT_EQ(p.client().screen(), "chamber");
  EXPECT_EQ(p.Status(1), "进密室");
  const std::string record = p.Record();
  const size_t walk = record.find("click 597 371\n");
  ASSERT_NE(walk, std::string::npos) << record;
  EXPECT_EQ(record.find("click 597 371\n", walk + 1), std::string::npos) << record;
}

TEST(TerritoryPlay, OccupationClicksThePromptUntilTheBarShows) {
  for (const bool reviving : {false, true}) {
    ClientPlay p(1, "chamber");
    p.form.选择框4.SetChecked(reviving);
    bool companions_started = true;  // the worker alone
    OccupyTotem(p.slot(), companions_started);
    EXPECT_TRUE(p.client().Flag("occupied")) << reviving;
    EXPECT_TRUE(p.Recorded("click 640 337")) << p.Record();
    EXPECT_EQ(p.Status(1), "占领中");
  }
}

TEST(TerritoryPlay, OccupationThroughTheTotemWindow) {
  ClientPlay p(1, "chamber");
  p.client().SetFlag("occupied");  // no prompt: key F, the name label, the window
  bool companions_started = true;
  p.form.选择框4.SetChecked(true);
  p.StopAfter(60'000);
  OccupyTotem(p.slot(), companions_started);
  EXPECT_TRUE(p.client().Flag("totem_window")) << p.Record();
  EXPECT_TRUE(p.Recorded("click 755 363")) << p.Record();
}

TEST(TerritoryPlay, LeavingTheChamberClicksTheExitOnTheMap) {
  ClientPlay p(1, "chamber");
  p.form.组合框3.SelectText("出密室");
  TerritoryDispatcher(p.rt, 1);
  EXPECT_TRUE(p.Recorded("click 152 306"));
  EXPECT_FALSE(p.client().Flag("map_open"));
  EXPECT_EQ(p.Status(1), "出密室中...");
}

}  // namespace
}  // namespace orvane
