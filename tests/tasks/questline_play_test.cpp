// The quest line against the simulated client's quest-line scenario, headless: the client's
// session is painted on demand and searched by our engine, input goes straight to the session,
// time is virtual. What the routines click, the scenario must show, in the order the chain runs.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "automation/instance.h"
#include "engine/engine_object.h"
#include "sim_test_support.h"
#include "support/panel_fixture.h"
#include "support/wait_until.h"
#include "tasks/dispatch.h"
#include "tasks/questline/questline.h"
#include "virtual_client.h"

namespace orvane {
namespace {

const sim::Scenario& QuestlineScenario() {
  static const sim::Scenario scenario = [] {
    std::string error;
    auto s = sim::Scenario::Load(ORVANE_SIM_SCENARIO_DIR "/questline.scn", error);
    if (!s) throw std::runtime_error(error);
    return *s;
  }();
  return scenario;
}

class QuestPlay : public ::testing::Test, public testing::PanelFixture {
 protected:
  std::unique_ptr<sim::Artwork> art;
  std::unique_ptr<sim::Session> client;

  void SetUp() override {
    std::string error;
    auto loaded = sim::Artwork::Load(QuestlineScenario(), testing::ArtFolder(), error);
    ASSERT_TRUE(loaded) << error;
    art = std::make_unique<sim::Artwork>(std::move(*loaded));
    client = std::make_unique<sim::Session>(QuestlineScenario(), sim::ParseAccounts("a=b\n"));
    client->Goto("game");
    client->SetFlag("notice_closed");
    AddRows(1);
    auto object =
        std::make_unique<engine::EngineObject>(std::make_unique<testing::VirtualClient>(*client, *art));
    object->SetPath(testing::ArtFolder());
    object->SetDict(0, "zk.txt");
    rt.tables.SlotAutomation.Set(1, std::make_shared<AutomationInstance>(std::move(object)));
    rt.tables.SlotWindows.Append(0x5001);
    // A safety net: a chain the routine cannot follow ends the test instead of hanging it. Real
    // time, since the accept thread's polls move the virtual clock on as fast as they run.
    watchdog_ = std::thread([this] {
      if (!testing::WaitUntil([this] { return done_.load(); }, 60'000)) rt.tables.SlotStatus.Set(1, kStopText);
    });
  }
  void TearDown() override {
    done_ = true;
    watchdog_.join();
    // The accept thread of the level-30 routine ends on stop.
    rt.tables.SlotStatus.Set(1, kStopText);
    for (const ThreadHandle& t : rt.tables.TaskThreads.Snapshot()) {
      if (t) {
        EXPECT_TRUE(t->WaitFinished(5'000));
      }
    }
  }

 private:
  std::atomic<bool> done_ = false;
  std::thread watchdog_;
};

TEST_F(QuestPlay, OpeningStagesFollowTheirDialogues) {
  const Slot s(rt, 1);
  quest::FirstDialogues(s);
  EXPECT_EQ(Status(1), "进入执行完判断逻辑，退出程序");
  quest::StaffClassChoice(s);
  EXPECT_TRUE(client->Flag("collector")) << "the class was chosen";
  quest::CollectorQuest(s);
  EXPECT_TRUE(client->Flag("pill"));
  quest::ExperiencePill(s);
  EXPECT_TRUE(client->Flag("pill_effect"));
  EXPECT_FALSE(rt.StopRequested(1));
}

TEST_F(QuestPlay, StarterVillageTakesEveryDialogueOfItsChainInOnePass) {
  client->SetFlag("painter");
  std::vector<std::string> statuses;
  const int id = form.notifier.Subscribe([&](const FormChange& c) {
    if (c.kind == FormChangeKind::Cell && c.column == AccountList::kStatusColumn) statuses.emplace_back(c.text);
  });
  EXPECT_TRUE(quest::StarterVillageLoop(Slot(rt, 1)));
  form.notifier.Unsubscribe(id);
  // Checks 1, 2 and 3 with their follow-ups, 5, 6 with its follow-up, 8, 9, 11, 12 with both
  // follow-ups, 14.
  const std::vector<std::string> expected = {
      "准备进行画师任务0次", "找到完成任务画师", "已经点击完成任务：画师", "找到画图", "已经点击图有没有帮我画啊",
      "已经点击什么字", "已经点击天书1", "已经点击玉佩", "已经点击我要学习识字，自己读懂他", "已经点击我这便去",
      "已经点击识字师傅", "已经点击完成任务：识字", "已经玉佩告诉我意思", "已经点击玉佩", "已经玉佩告诉我意思",
      "已经点击玉佩告疑难", "已经点击玉佩告疑难", "即将退出任务循环", "跳出来清源村任务循环咯"};
  EXPECT_EQ(statuses, expected);
  EXPECT_TRUE(client->Flag("accept_button"));
}

TEST_F(QuestPlay, PhoenixCityPlaysToTheOneKey202Button) {
  PhoenixCityRoutine(Slot(rt, 1));
  EXPECT_TRUE(client->Flag("one_key_done"));
  EXPECT_EQ(Status(1), "已经点击一键202");
  EXPECT_FALSE(rt.StopRequested(1));
}

TEST_F(QuestPlay, LevelThirtyPlaysTheWholeQuestLine) {
  form.组合框5.SelectText("到30级");
  QuestlineDispatcher(rt, 1);
  EXPECT_FALSE(rt.StopRequested(1));
  EXPECT_EQ(Status(1), "已经全部到30级了呢");
  for (const char* flag : {"pill_effect", "in_bar", "arrived", "one_key_done"}) {
    EXPECT_TRUE(client->Flag(flag)) << flag;
  }
  EXPECT_EQ(client->FieldText("quantity"), "222");
  EXPECT_EQ(client->FieldText("coordinates"), "395,397");
  // The line may end just after the button shows, before the accept thread's next poll: it takes
  // the quest then (real time, bounded: the thread's polls run the virtual clock on).
  testing::WaitUntil([&] { return !client->Flag("accept_button"); }, 5'000);
  EXPECT_FALSE(client->Flag("accept_button")) << "the accept thread took the quest";
}

}  // namespace
}  // namespace orvane
