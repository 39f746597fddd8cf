#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "support/panel_fixture.h"
#include "support/scripted_component.h"
#include "tasks/dispatch.h"
#include "tasks/exchange/exchange.h"

namespace orvane {
namespace {

using testing::Point;
using testing::Points;
using testing::World;

constexpr const char* kDailyIcon = "日常活动\\\\日常活动.bmp";
constexpr const char* kSealTitle = "新区功能\\\\封印兑换\\\\新区封印兑换.bmp";
constexpr const char* kCoupon = "新区功能\\\\封印兑换\\\\一阶\\\\券1.bmp";
constexpr const char* kWage = "新区功能\\\\封印兑换\\\\一阶\\\\工资.bmp";
constexpr const char* kBagOpen = "关闭.bmp";

// Every page of the seal exchange where the routines look for it, each picture declared with the
// parameters it is searched with; the bag opens on B, a right-click on a bag item shows its use
// button, and the wage pack's use makes the chat say so.
void ExchangeScene(World& w) {
  w.Show(kDailyIcon, 650, 10);
  w.Show(kSealTitle, 200, 140);
  w.Show(kFirstTierTab, 200, 190);
  w.Show(kLegendsGoods, 300, 300);
  w.Show(kWage, 600, 500);
  w.Show(kCoupon, 550, 620);
  w.Show(kFreeQuantity, 850, 690);
  w.Show(kQuantityDialog, 400, 400);
  w.Show(kMapIndicator, 1200, 150);
  w.Show(kLegendsInBag, 400, 300);
  w.OnKey(kKeyB, [](World& world) { world.Show(kBagOpen, 900, 150).UntilClicked(); });
  w.OnClick(kLegendsInBag, [](World& world) { world.Show(kUseLegends, 420, 330); },
            World::Button::Right);
  w.OnClick(kWage, [](World& world) { world.Show(kUseWagePack, 620, 520); }, World::Button::Right);
  w.OnClickAt(625, 577, 625, 577, [](World& world) { world.ShowWord(kWageReceivedWord, 1100, 550); });
  w.SearchedWith(kDailyIconList, "505050", 0.9)
      .SearchedWith(kSealExchangeList, "505050", 0.9)
      .SearchedWith(kFirstTierTab, "000000", 0.9)
      .SearchedWith(kLegendsGoods, "000000", 0.9)
      .SearchedWith(kWageTemplates, "505050", 0.9)
      .SearchedWith(kCouponTemplates, "000000", 0.9)
      .SearchedWith(kFreeQuantity, "000000", 0.9)
      .SearchedWith(kQuantityDialog, "000000", 0.9)
      .SearchedWith(kLegendsInBag, "505050", 0.9)
      .SearchedWith(kUseLegends, "505050", 0.9)
      .SearchedWith(kUseWagePack, "505050", 0.9)
      .SearchedWith(kWageReceivedWord, kWageReceivedColours, 0.9)
      .SearchedWith(kWageWord, kWageWordColours, 0.9);
}

class Exchange : public ::testing::Test, public testing::PanelFixture {
 protected:
  testing::ScriptedComponent dm{clock};
  World& w = dm.Window(1);

  void SetUp() override {
    AddRows(4);
    dm.InstallInto(rt, 4);
    form.notifier.Subscribe([this](const FormChange& c) {
      if (c.kind != FormChangeKind::Cell || c.column != AccountList::kStatusColumn) return;
      std::lock_guard lock(mutex_);
      statuses_[c.row].emplace_back(c.text);
    });
    form.编辑框8.SetText("20");
    // A fault that leaves a loop waiting ends on stop instead of hanging the test.
    dm.After(3'600'000, [this] {
      for (int slot = 1; slot <= 4; ++slot) Stop(slot);
    });
  }
  void Stop(int slot = 1) { rt.tables.SlotStatus.Set(slot, kStopText); }
  std::vector<std::string> Statuses(int row = 1) {
    std::lock_guard lock(mutex_);
    return statuses_[row];
  }
  bool Wrote(const std::string& text, int row = 1) {
    const auto all = Statuses(row);
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  // The template searches of slot 1, each as its list; hits marked with a leading "+".
  std::vector<std::string> Searched() {
    std::vector<std::string> lists;
    for (const std::string& call : dm.Calls(1, "FindPicE(")) {
      // FindPicE(x1,y1,x2,y2,LIST,delta,sim,dir)=result
      size_t at = 0;
      for (int i = 0; i < 4; ++i) at = call.find(',', at) + 1;
      const size_t result = call.rfind(")=");
      const size_t end = call.rfind(',', call.rfind(',', call.rfind(',', result - 1) - 1) - 1);
      lists.push_back((call.compare(result + 2, 2, "-1") == 0 ? "" : "+") + call.substr(at, end - at));
    }
    return lists;
  }
  int Count(const std::vector<std::string>& lines, const std::string& line) {
    return int(std::count(lines.begin(), lines.end(), line));
  }

 private:
  std::mutex mutex_;
  std::map<int, std::vector<std::string>> statuses_;
};

TEST(ExchangeLists, CloseTemplatesIsTheCommonCloseList) {
  EXPECT_EQ(&kCloseTemplates, &kCloseList);
  const std::string list = kCloseTemplates;
  EXPECT_EQ(std::count(list.begin(), list.end(), '|') + 1, 35);
  EXPECT_NE(list.find("叉号.bmp||红叉号1.bmp"), std::string::npos);
}

TEST(ExchangeQuantityText, OnlyAWholeNumberFromOneTo9999) {
  const struct {
    const char* text;
    std::optional<int> quantity;
  } cases[] = {
      {"20", 20},        {" 20\t", 20},       {"1", 1},           {"9999", 9999},  {"0020", 20},
      {"", std::nullopt}, {"  ", std::nullopt}, {"0", std::nullopt}, {"10000", std::nullopt},
      {"-5", std::nullopt}, {"+5", std::nullopt}, {"2 0", std::nullopt}, {"1.5", std::nullopt},
      {"abc", std::nullopt}, {"２０", std::nullopt}, {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ExchangeQuantity(c.text), c.quantity) << '"' << c.text << '"';
}

TEST_F(Exchange, DispatcherTable) {
  // Each item on its own slot with every page of the exchange showing.
  const struct {
    const char* item;
    bool typed;       // the quantity went into the game
    const char* last; // the row's last status; null: no input and no status at all
  } cases[] = {
      {"封印换列仙传", true, kExchangedText},
      {"换一阶工资包", true, kWageEatenText},
      {"测试", false, kWageEatenText},
      {"11龙星套镶嵌带鉴定", false, nullptr},
  };
  int slot = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    ++slot;
    ExchangeScene(dm.Window(slot));
    dm.Window(slot).ShowWord(kWageWord, 1100, 450);
    ASSERT_TRUE(form.组合框15.SelectText(c.item));
    ExchangeDispatcher(rt, slot);
    EXPECT_EQ(dm.Calls(slot, "SendString").size(), c.typed ? 1u : 0u);
    if (c.last == nullptr) {
      EXPECT_TRUE(dm.Calls(slot).empty());
      EXPECT_TRUE(Statuses(slot).empty());
    } else {
      ASSERT_FALSE(Statuses(slot).empty());
      EXPECT_EQ(Statuses(slot).back(), c.last);
    }
  }
}

TEST_F(Exchange, SealForLegendsExchangesTheQuantityAndUsesTheLegends) {
  ExchangeScene(w);
  SealForLegendsRoutine(Slot(rt, 1));
  // The seal exchange is opened twice, the second time inside the first-tier page, so the daily
  // panel opens three times.
  const Point daily{660, 12}, seal{200, 140};
  EXPECT_EQ(dm.Clicks(1), (Points{daily, seal, daily, daily, seal, {200, 190}, {300, 300}, {850, 690},
                                  {450, 328}, {420, 330}}));
  EXPECT_EQ(dm.Clicks(1, World::Button::Right), (Points{{400, 300}}));
  // Two Backspaces clear the field, then the quantity is typed.
  const auto calls = dm.Calls(1);
  const auto typed = std::find(calls.begin(), calls.end(), "SendString(20481,20)");
  ASSERT_NE(typed, calls.end());
  ASSERT_GE(typed - calls.begin(), 2);
  EXPECT_EQ(*(typed - 1), "KeyPress(8)");
  EXPECT_EQ(*(typed - 2), "KeyPress(8)");
  const auto statuses = Statuses();
  const auto exchanged = std::find(statuses.begin(), statuses.end(), "已经兑换20个");
  ASSERT_NE(exchanged, statuses.end());
  ASSERT_NE(exchanged + 1, statuses.end());
  EXPECT_EQ(*(exchanged + 1), kExchangedText);
}

TEST_F(Exchange, ConfirmsOnceForLegendsAndTwiceForWagePacks) {
  const struct {
    int slot;
    void (*routine)(const Slot&);
    int confirms;
  } cases[] = {{1, SealForLegendsRoutine, 1}, {2, WagePackRoutine, 2}};
  for (const auto& [slot, routine, confirms] : cases) {
    ExchangeScene(dm.Window(slot));
    routine(Slot(rt, slot));
    // After typing the quantity: the confirmations (each one search, nothing to confirm here),
    // then the panels are closed.
    const auto calls = dm.Calls(slot);
    auto at = std::find_if(calls.begin(), calls.end(),
                           [](const std::string& c) { return c.rfind("SendString", 0) == 0; });
    ASSERT_NE(at, calls.end());
    int seen = 0;
    for (++at; at != calls.end() && at->find(kCloseListWithMap) == std::string::npos; ++at) {
      seen += at->find(std::string(",") + kConfirmList + ",") != std::string::npos;
    }
    EXPECT_EQ(seen, confirms) << slot;
  }
}

TEST_F(Exchange, TheExchangeStartsAgainFromTheGoodsAfterEachMiss) {
  ExchangeScene(w);
  // The coupon shows from the second look on, the quantity dialog from the second look on.
  w.Hide(kCoupon);
  w.Hide(kQuantityDialog);
  int coupon_looks = 0, dialog_looks = 0;
  w.OnSearch(kCoupon, [&](World& world) {
    if (++coupon_looks == 2) world.Show(kCoupon, 550, 620);
  });
  w.OnSearch(kQuantityDialog, [&](World& world) {
    if (++dialog_looks == 2) world.Show(kQuantityDialog, 400, 400);
  });
  SealForLegendsRoutine(Slot(rt, 1));
  std::vector<std::string> exchange;
  for (const std::string& list : Searched()) {
    const std::string name = list[0] == '+' ? list.substr(1) : list;
    if (name == kLegendsGoods || name == kCouponTemplates || name == kFreeQuantity ||
        name == kQuantityDialog)
      exchange.push_back(list);
  }
  const std::string goods = std::string("+") + kLegendsGoods, coupon = kCouponTemplates,
                    free = std::string("+") + kFreeQuantity, dialog = kQuantityDialog;
  EXPECT_EQ(exchange, (std::vector<std::string>{goods, coupon, goods, "+" + coupon, free, dialog,
                                                goods, "+" + coupon, free, "+" + dialog}));
  const Points clicks = dm.Clicks(1);
  EXPECT_EQ(std::count(clicks.begin(), clicks.end(), Point{300, 300}), 3);
  EXPECT_EQ(dm.Calls(1, "SendString").size(), 1u);
}

TEST_F(Exchange, WagePackScrollsDownAndUsesThePackBelowItsButton) {
  ExchangeScene(w);
  w.Hide(kLegendsGoods);
  WagePackRoutine(Slot(rt, 1));
  EXPECT_EQ(dm.Calls(1, "WheelDown").size(), 4u);
  EXPECT_EQ(dm.Clicks(1, World::Button::Right), (Points{{600, 500}}));
  // The first-tier page opens the seal exchange once (daily panel twice); the pack is bought,
  // the bag's close button closed, and the use button clicked 5 right and 57 below its match.
  const Point daily{660, 12}, seal{200, 140};
  EXPECT_EQ(dm.Clicks(1), (Points{daily, daily, seal, {200, 190}, {600, 500}, {850, 690},
                                  {625, 577}, {902, 150}}));
  const auto statuses = Statuses();
  EXPECT_TRUE(Wrote("封印x：600封印y:500"));
  EXPECT_TRUE(Wrote("kaisx：620kaisy:520"));
  EXPECT_TRUE(Wrote("已经兑换20个"));
  EXPECT_EQ(statuses.back(), kWageEatenText);
}

TEST_F(Exchange, ABadQuantityEndsTheWorkerBeforeAnyInput) {
  for (const char* text : {"", " ", "abc", "0", "10000", "-3"}) {
    for (const char* item : {"封印换列仙传", "换一阶工资包"}) {
      SCOPED_TRACE(std::string(item) + " \"" + text + "\"");
      form.超级列表框1.SetStatus(1, "未绑定");
      form.编辑框8.SetText(text);
      form.组合框15.SelectText(item);
      ExchangeDispatcher(rt, 1);
      EXPECT_EQ(Status(1), kBadQuantityText);
    }
  }
  EXPECT_TRUE(dm.Calls(1).empty());
  EXPECT_TRUE(clock.Waits().empty());
}

TEST_F(Exchange, FourthTierSaysAllAtLimitOnlyAfterTheTitleWasClicked) {
  for (bool title_shows : {true, false}) {
    SCOPED_TRACE(title_shows);
    const int slot = title_shows ? 1 : 2;
    ExchangeScene(dm.Window(slot));
    if (title_shows) dm.Window(slot).Show(kFourthTierTitle, 520, 200);
    dm.Window(slot).SearchedWith(kFourthTierTitle, "505050", 0.9);
    dm.After(60'000, [this, slot] { Stop(slot); });
    form.组合框11.SelectText("兑换风火蒲团*100券");
    FourthTierDispatcher(rt, slot);
    const Points clicks = dm.Clicks(slot);
    EXPECT_EQ(clicks.size(), title_shows ? 3u : 2u);  // daily panel, seal exchange, title
    const auto statuses = Statuses(slot);
    ASSERT_FALSE(statuses.empty());
    if (title_shows) {
      EXPECT_EQ(clicks.back(), (Point{520, 200}));
      EXPECT_EQ(std::vector<std::string>(statuses.end() - 3, statuses.end()),
                (std::vector<std::string>{"打出封印x520", "打出封印y200", kAllAtLimitText}));
    } else {
      EXPECT_FALSE(Wrote(kAllAtLimitText, slot));
    }
  }
}

// A stop while the routine waits for a picture that never shows.
struct StopCase {
  const char* missing;
  void (*routine)(const Slot&);
  size_t clicks;  // left clicks made before the wait
};

class ExchangeStop : public Exchange, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ExchangeStop, EndsTheRoutineWithoutTheTextsThatFollow) {
  const StopCase& c = GetParam();
  ExchangeScene(w);
  w.Hide(c.missing);
  const uint64_t start = clock.Now();
  dm.After(30'000, [this] { Stop(); });
  c.routine(Slot(rt, 1));
  EXPECT_LT(clock.Now() - start, 100'000u);  // ended by that stop, not by the test's safety net
  EXPECT_EQ(dm.Clicks(1).size(), c.clicks);
  EXPECT_FALSE(Wrote(kWageEatenText));
  if (std::string(c.missing) == kLegendsInBag) {
    // Bought already: only the use loop was left.
    EXPECT_EQ(dm.Calls(1, "SendString").size(), 1u);
    EXPECT_EQ(Statuses().back(), kExchangedText);
  } else {
    EXPECT_TRUE(dm.Calls(1, "SendString").empty());
    EXPECT_FALSE(Wrote("已经兑换20个"));
    EXPECT_FALSE(Wrote(kExchangedText));
  }
}

INSTANTIATE_TEST_SUITE_P(Waits, ExchangeStop,
                         ::testing::Values(StopCase{kSealTitle, SealForLegendsRoutine, 1},
                                           StopCase{kFirstTierTab, SealForLegendsRoutine, 5},
                                           StopCase{kLegendsGoods, SealForLegendsRoutine, 6},
                                           StopCase{kLegendsInBag, SealForLegendsRoutine, 8},
                                           StopCase{kWage, WagePackRoutine, 4},
                                           StopCase{kWageWord, WageScanTest, 0}));

TEST_F(Exchange, WageScanTestSaysSoOnEveryMissUntilTheWordShows) {
  int looks = 0;
  w.OnSearch(kWageWord, [&](World& world) {
    if (++looks == 3) world.ShowWord(kWageWord, 1100, 450);
  });
  w.SearchedWith(kWageWord, kWageWordColours, 0.9);
  WageScanTest(Slot(rt, 1));
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"没找到哦啊", "没找到哦啊", kWageEatenText}));
  EXPECT_EQ(Count(dm.Lines(1), "Wait(50)"), 2);  // the poll floor after each miss
}

}  // namespace
}  // namespace orvane
