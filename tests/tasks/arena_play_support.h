// One slot of a panel playing against one simulated client on a scenario of the build, already in
// the game: the client's session painted on demand for our engine, input handed straight to it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "automation/instance.h"
#include "engine/engine_object.h"
#include "sim_test_support.h"
#include "support/panel_fixture.h"
#include "virtual_client.h"

namespace orvane::testing {

class ScenarioPlay : public PanelFixture {
 public:
  explicit ScenarioPlay(const std::string& scenario_file) {
    std::string error;
    auto scenario = sim::Scenario::Load(ORVANE_SIM_SCENARIO_DIR "/" + scenario_file, error);
    if (!scenario) throw std::runtime_error(error);
    scenario_ = std::make_unique<sim::Scenario>(std::move(*scenario));
    auto art = sim::Artwork::Load(*scenario_, ArtFolder(), error);
    if (!art) throw std::runtime_error(error);
    art_ = std::make_unique<sim::Artwork>(std::move(*art));
    session_ = std::make_unique<sim::Session>(*scenario_, sim::Accounts{});
    session_->Goto("game");
    session_->SetFlag("notice_closed");  // the login closed it
    AddRows(1);
    auto object = std::make_unique<engine::EngineObject>(std::make_unique<VirtualClient>(*session_, *art_));
    object->SetPath(ArtFolder());
    object->SetDict(0, "zk.txt");
    rt.tables.SlotAutomation.Set(1, std::make_shared<AutomationInstance>(std::move(object)));
    rt.tables.SlotWindows.Append(0x5001);
  }
  // Stops slot 1 once `done` holds, or at the latest once `ms` of virtual time have passed.
  void StopAfter(int64_t ms, std::function<bool()> done = [] { return false; }) {
    const uint64_t at = clock.Now() + uint64_t(ms);
    clock.OnWait([this, at, done](const WaitRecord&) {
      if (clock.Now() >= at || done()) rt.tables.SlotStatus.Set(1, kStopText);
    });
  }
  sim::Session& client() { return *session_; }

 private:
  std::unique_ptr<sim::Scenario> scenario_;
  std::unique_ptr<sim::Artwork> art_;
  std::unique_ptr<sim::Session> session_;
};

}  // namespace orvane::testing
