// The login's own routines against the simulated client, headless: the client's session is painted
// on demand and searched by our engine, input goes straight to the session, time is virtual. What
// the login expects to see and do, the client must show and answer.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "automation/instance.h"
#include "clients/account_login.h"
#include "clients/character_creation.h"
#include "engine/engine_object.h"
#include "sim_test_support.h"
#include "support/panel_fixture.h"
#include "virtual_client.h"

namespace orvane {
namespace {

using testing::ArtFolder;
using testing::LoginScenario;

constexpr const char* kAccounts =
    "alice=secret\n"
    "newbie=pw=new\n";

// One slot of a panel playing against one fresh client.
class ClientPlay : public testing::PanelFixture {
 public:
  // Slot `slot` of `windows` bound windows plays account line `line`.
  ClientPlay(int slot, const std::string& line, int windows = 1) {
    std::string error;
    auto art = sim::Artwork::Load(LoginScenario(), ArtFolder(), error);
    if (!art) throw std::runtime_error(error);
    art_ = std::make_unique<sim::Artwork>(std::move(*art));
    session_ = std::make_unique<sim::Session>(LoginScenario(), sim::ParseAccounts(kAccounts));
    const int rows = std::max(slot, windows);
    AddRows(rows);
    auto object =
        std::make_unique<engine::EngineObject>(std::make_unique<testing::VirtualClient>(*session_, *art_));
    object->SetPath(ArtFolder());
    object->SetDict(0, "zk.txt");
    rt.tables.SlotAutomation.Set(slot, std::make_shared<AutomationInstance>(std::move(object)));
    for (int i = 1; i <= rows; ++i) rt.tables.SlotWindows.Append(0x5000 + i);
    std::vector<std::string> lines(size_t(rows), "x=y");
    lines[size_t(slot - 1)] = line;
    rt.tables.AccountLines.Replace(lines);
  }
  // Stops `slot` once `ms` of virtual time have passed.
  void StopAfter(int slot, int64_t ms) {
    const uint64_t at = clock.Now() + uint64_t(ms);
    clock.OnWait([this, slot, at](const testing::WaitRecord&) {
      if (clock.Now() >= at) rt.tables.SlotStatus.Set(slot, kStopText);
    });
  }
  sim::Session& client() { return *session_; }

 private:
  std::unique_ptr<sim::Artwork> art_;
  std::unique_ptr<sim::Session> session_;
};

TEST(LoginPlay, AccountLoginReachesTheGame) {
  ClientPlay p(1, "alice=secret");
  PostLoginStep(p.rt, 1);
  EXPECT_EQ(p.Status(1), "游戏已登录");
  EXPECT_EQ(p.client().screen(), "game");
  EXPECT_EQ(p.client().FieldText("account"), "alice");
  EXPECT_TRUE(p.client().Flag("notice_closed"));  // Esc closed the game's notice
}

TEST(LoginPlay, WrongPasswordNeverReachesTheSelection) {
  ClientPlay p(1, "alice=wrong");
  p.StopAfter(1, 60'000);
  PostLoginStep(p.rt, 1);
  EXPECT_EQ(p.client().screen(), "login");
  // Each pass cleared both fields and typed them again.
  EXPECT_EQ(p.client().FieldText("account"), "alice");
  EXPECT_EQ(p.client().FieldText("password"), "wrong");
}

TEST(LoginPlay, CreationLoginOfAnAccountWithACharacterEntersTheGame) {
  ClientPlay p(1, "alice=secret");
  p.form.选择框7.SetChecked(true);
  PostLoginStep(p.rt, 1);
  EXPECT_EQ(p.client().screen(), "game");
  EXPECT_EQ(p.Status(1), "账号登录完毕");
}

TEST(LoginPlay, OneClickCreationNamesChoosesCountryAndGenderAndEnters) {
  const struct {
    int slot;
    const char* country;
  } cases[] = {{1, "楚国"}, {2, "汉国"}, {3, "周国"}, {4, "燕国"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.country);
    ClientPlay p(c.slot, "newbie=pw", 5);
    p.form.选择框7.SetChecked(true);
    p.form.组合框6.SelectText(c.country);
    p.form.编辑框28.SetText("abc");
    PostLoginStep(p.rt, c.slot);
    EXPECT_EQ(p.client().screen(), "game");
    EXPECT_EQ(p.client().ListChoice("countries"), c.country);
    EXPECT_EQ(p.client().Flag("female"), c.slot % 2 == 0);
    // Typed five times, confirmed after the first: the field kept one name.
    EXPECT_EQ(p.client().FieldText("name"), "abc" + std::to_string(c.slot));
    EXPECT_TRUE(p.client().accounts().at("newbie").has_character);
    EXPECT_EQ(p.Status(c.slot), c.slot % 2 ? "男完成x:400男完成y:700" : "女完成x:400女完成y:700");
  }
}

}  // namespace
}  // namespace orvane
