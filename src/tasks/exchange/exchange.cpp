/*
 * Buys goods with seals on the first-tier page and then uses them from the bag, by searching the
 * screen for templates and clicking the hits. Each routine validates the quantity, opens the page
 * and hands a SealExchange record to RunSealExchange, which buys, confirms, closes the dialogs and
 * starts the use loop. The two records hold what differs between the goods, so the steps
 * themselves are shared. Waiting loops look at the stop request only after a miss, and a stop
 * travels back to the routine as false. The catalog functions at the end list the same specs that
 * the routines search with.
 */
#include "tasks/exchange/exchange.h"

#include <spdlog/spdlog.h>

#include "tasks/dispatch.h"

namespace orvane {

namespace {

// The pause and move before a click that the exchange pages use throughout.
void SettleAndClick(const Slot& s, int x, int y) {
  s.Pause(500);
  s.MoveTo(x, y);
  s.Pause(500, 800);
  s.Click(x, y);
}
void AfterClick(const Slot& s) {
  // Waits 2000 to 2600 in all, so the page can react before the next search looks at it.
  s.Pause(1000);
  s.Pause(500, 800);
  s.Pause(500, 800);
}

}  // namespace

std::optional<int> ExchangeQuantity(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked after each digit, so value is at most 9999 before it is multiplied and cannot
    // overflow however long the text is: "12345" passes 1234 and is refused at 12345.
    if (value > kMaxQuantity) return std::nullopt;
  }
  // Zero gets through the digit loop, so it is refused here; "007" is accepted as 7.
  if (value < 1) return std::nullopt;
  return value;
}

// The title must be a hit, because its place is clicked unchecked; callers loop on their search
// until they have one.
void ClickSealTitle(const Slot& s, const FindResult& title) {
  s.Pause(100, 200);
  s.MoveTo(title.x, title.y);
  s.Status("打出封印x" + title.x_text);
  s.Pause(500);
  s.Status("打出封印y" + title.y_text);
  s.Pause(500);
  s.Click(title.x, title.y);
}

bool OpenSealExchange(const Slot& s) {
  OpenDailyActivities(s);
  s.Pause(100, 300);
  s.Reseed();
  FindResult title;
  for (;;) {
    s.Pause(100, 200);
    title = s.Search(kSearchSealExchange);
    if (title) break;
    // Stop is tested only after a miss, so a title that shows is still clicked when a stop is
    // already pending. The pause at the top of the loop paces the search.
    if (s.StopRequested()) return false;
  }
  ClickSealTitle(s, title);
  return true;
}

bool OpenFirstTierExchange(const Slot& s) {
  OpenDailyActivities(s);
  for (int i = 0; i < 3; ++i) s.Pause(200, 800);
  if (!OpenSealExchange(s)) return false;
  FindResult tab;
  for (;;) {
    tab = s.Search(kSearchFirstTierTab);
    if (tab) break;
    if (s.StopRequested()) return false;
    s.PollPause();
  }
  s.Pause(100, 200);
  SettleAndClick(s, tab.x, tab.y);
  AfterClick(s);
  return true;
}

void OpenBag(const Slot& s) {
  for (;;) {
    s.Reseed();
    // Callers cannot tell this return from an opened bag, so they must search for what they need
    // themselves, as UseFromBag does.
    if (!s.Search(kSearchBagMapIndicator)) return;
    s.KeyPress(kKeyB);
    s.Pause(100, 300);
    s.Pause(100, 300);
    if (s.Search(kSearchBagClose)) return;
    s.Pause(100, 300);
    if (s.StopRequested()) return;
    s.Pause(100, 300);
  }
}

void ScrollDown(const Slot& s, int turns) {
  for (int i = 0; i < turns; ++i) s.WheelDown();
}

namespace {

// One seal exchange: what to buy on the first-tier page, how the bought item is used from the bag,
// and how many confirmations the purchase takes. Both routines of the selector are members.
struct SealExchange {
  SearchSpec goods;         // the goods on the page
  int64_t goods_pause;      // before each goods search; 0: none (the poll floor then)
  bool show_goods_place;    // writes where the goods were found
  int confirmations;
  SearchSpec bag_item;      // the bought item in the bag
  SearchSpec use_button;
  // Uses the item once its use button showed; true when the use loop is done.
  bool (*use)(const Slot& s, const FindResult& button);
};

// The exchange steps: goods, coupon, free quantity, quantity dialog, typing; each miss starts
// again from the goods. False on stop.
bool ExchangeGoods(const Slot& s, const SealExchange& e, const std::string& quantity) {
  // A miss at any stage goes back to the goods search instead of repeating that stage, so the
  // goods are clicked again before the coupon is looked for. True means only that the quantity was
  // typed; confirming is left to RunSealExchange.
  for (;;) {
    if (e.goods_pause > 0) s.Pause(e.goods_pause);
    const FindResult goods = s.Search(e.goods);
    if (!goods) {
      if (s.StopRequested()) return false;
      // With a goods_pause of 0 nothing else slows this branch. Later misses need no extra wait,
      // since the clicks before them have already paused.
      if (e.goods_pause == 0) s.PollPause();
      continue;
    }
    s.Pause(100, 200);
    if (e.show_goods_place) s.Status("封印x：" + goods.x_text + "封印y:" + goods.y_text);
    SettleAndClick(s, goods.x, goods.y);
    AfterClick(s);
    // The coupon only shows that the goods click took effect; its position is not used.
    if (!s.Search(kSearchCoupon)) {
      if (s.StopRequested()) return false;
      continue;
    }
    const FindResult free = s.Search(kSearchFreeQuantity);
    if (!free) {
      if (s.StopRequested()) return false;
      continue;
    }
    s.Pause(100, 200);
    SettleAndClick(s, free.x, free.y);
    AfterClick(s);
    if (!s.Search(kSearchQuantityDialog)) {
      if (s.StopRequested()) return false;
      continue;
    }
    s.Pause(100, 300);
    // Two presses remove at most two characters before the cursor; without them the digits would
    // be added to whatever the field already holds.
    s.KeyPress(kBackspace);
    s.Pause(100, 300);
    s.KeyPress(kBackspace);
    s.Pause(100, 300);
    s.SendString(quantity);
    s.Pause(100, 300);
    return true;
  }
}

// The use loop: restarts from opening the bag after every miss. False on stop.
bool UseFromBag(const Slot& s, const SealExchange& e) {
  for (;;) {
    s.Pause(100, 200);
    OpenBag(s);
    s.Pause(100, 200);
    const FindResult item = s.Search(e.bag_item);
    if (item) {
      s.Pause(100, 200);
      s.Pause(500);
      s.MoveTo(item.x, item.y);
      s.Pause(500, 800);
      s.RightClick(item.x, item.y);
      AfterClick(s);
      const FindResult button = s.Search(e.use_button);
      // The button is tested first, so e.use receives only hits. A missing item, a missing button
      // and a use that reports false all fall through to the stop check and reopen the bag.
      if (button && e.use(s, button)) return true;
    }
    if (s.StopRequested()) return false;
  }
}

void RunSealExchange(const Slot& s, const SealExchange& e, const std::string& quantity) {
  // A stop while buying ends here, before anything is confirmed or reported as exchanged.
  if (!ExchangeGoods(s, e, quantity)) return;
  // The count comes from the record: one pass for the legends, two for the wage pack.
  for (int i = 0; i < e.confirmations; ++i) {
    ConfirmDialogs(s);
    s.Pause(100, 300);
  }
  s.Pause(100, 300);
  CloseDialogs(s);
  s.Status("已经兑换" + quantity + "个");
  s.Status(kExchangedText);
  // The result is dropped because nothing follows: the loop ends either done or stopped.
  UseFromBag(s, e);
}

// 使用列仙传: clicked 30 px right of and 2 px above the match, then on the match itself.
bool UseLegends(const Slot& s, const FindResult& button) {
  s.Pause(100, 200);
  SettleAndClick(s, button.x + 30, button.y - 2);
  AfterClick(s);
  s.MoveTo(button.x, button.y);
  s.Pause(500, 800);
  s.Click(button.x, button.y);
  s.Pause(500, 800);
  // Nothing checks the effect of the clicks, so the use loop ends after the first button found.
  return true;
}

// 使用工资包: clicked 5 px right of and 57 px below the match; done once the chat says the wage
// came.
bool UseWagePack(const Slot& s, const FindResult& button) {
  s.Pause(100, 200);
  s.Status("kaisx：" + button.x_text + "kaisy:" + button.y_text);
  s.Pause(500, 800);
  s.MoveTo(button.x + 5, button.y + 57);
  s.Pause(500, 800);
  s.Click(button.x + 5, button.y + 57);
  s.Pause(500, 800);
  s.Pause(2000);
  CloseDialogs(s);
  // Without the chat line this counts as a miss, and UseFromBag opens the bag and right-clicks the
  // pack again.
  if (!s.TextSearch(kSearchWageReceived)) return false;
  s.Status(kWageEatenText);
  return true;
}

// Must stay constexpr, because ExchangeSearches builds a constexpr array from its specs. Its
// goods_pause of 0 selects the poll pause between goods searches.
constexpr SealExchange kLegendsExchange = {
    {"seal for legends: goods on the page", 199, 248, 1073, 599, kLegendsGoods, "000000", 0.9},
    0, false, 1,
    {"seal for legends: the item in the bag", 255, 111, 1200, 700, kLegendsInBag, "505050", 0.9},
    {"seal for legends: use button", 255, 111, 1279, 899, kUseLegends, "505050", 0.9},
    UseLegends};
// Goods and bag item share one template list and differ in the search area.
constexpr SealExchange kWagePackExchange = {
    {"wage pack: goods on the page", 169, 140, 1130, 731, kWageTemplates, "505050", 0.9},
    500, true, 2,
    {"wage pack: the item in the bag", 255, 111, 1200, 700, kWageTemplates, "505050", 0.9},
    {"wage pack: use button", 0, 0, 1279, 899, kUseWagePack, "505050", 0.9},
    UseWagePack};

// The quantity of 编辑框8 as text, or nothing after writing why the worker ends.
std::optional<std::string> ReadQuantity(const Slot& s) {
  const std::string text = s.rt().form.编辑框8.Text();
  const std::optional<int> quantity = ExchangeQuantity(text);
  if (!quantity) {
    spdlog::warn("slot {}: 编辑框8 \"{}\" is not a quantity from 1 to {}; nothing exchanged", s.number(),
                 text, kMaxQuantity);
    s.Status(kBadQuantityText);
    return std::nullopt;
  }
  // Typed from the parsed number, not from the field's text, so " 007 " becomes "7".
  return std::to_string(*quantity);
}

}  // namespace

void SealForLegendsRoutine(const Slot& s) {
  // Read before the first click, so a bad quantity leaves the game untouched, and later edits of
  // the field do not affect this run.
  const std::optional<std::string> quantity = ReadQuantity(s);
  if (!quantity) return;
  s.Pause(200, 800);
  if (!OpenSealExchange(s)) return;
  if (!OpenFirstTierExchange(s)) return;
  RunSealExchange(s, kLegendsExchange, *quantity);
}

void WagePackRoutine(const Slot& s) {
  const std::optional<std::string> quantity = ReadQuantity(s);
  if (!quantity) return;
  s.Pause(200, 800);
  s.Pause(500);
  if (!OpenFirstTierExchange(s)) return;
  s.Pause(500);
  // WheelDown takes no position, so the pointer is placed first, at a point inside the goods
  // search area (169, 140 to 1130, 731). The scroll happens once: retries inside ExchangeGoods
  // search the page as it then stands.
  s.MoveTo(640, 400);
  s.Pause(500);
  ScrollDown(s, 4);
  s.Pause(500);
  RunSealExchange(s, kWagePackExchange, *quantity);
}

void WageScanTest(const Slot& s) {
  for (;;) {
    if (s.TextSearch(kSearchWageWord)) {
      s.Status(kWageEatenText);
      return;
    }
    s.Status("没找到哦啊");
    if (s.StopRequested()) return;
    s.PollPause();
  }
}

namespace {

// Gives an item an entry that does nothing, so Dispatch finds a match and does not log it as
// having nothing to run.
void NoRoutine(const Slot&) {}

// The closing statuses are null because Dispatch would write them after a stopped run too; the
// routines write their own results. The item texts must equal the selector's exactly.
const RoutineEntry kExchangeRoutines[] = {
    {"封印换列仙传", SealForLegendsRoutine, nullptr},
    {"测试", WageScanTest, nullptr},
    {"换一阶工资包", WagePackRoutine, nullptr},
    {"11龙星套镶嵌带鉴定", NoRoutine, nullptr},
};

}  // namespace

void ExchangeDispatcher(Runtime& rt, int slot) {
  Dispatch(rt, slot, rt.form.组合框15, kExchangeRoutines);
}

std::span<const CatalogList> ExchangeLists() {
  // Static, because the returned span only points at the array. The last field is true for the
  // dictionary words and false for the template lists.
  static const CatalogList lists[] = {
      {"exchange", "kWageTemplates", kWageTemplates, false},
      {"exchange", "kCouponTemplates", kCouponTemplates, false},
      {"exchange", "kCloseTemplates", kCloseTemplates, false},
      {"exchange", "kSealExchangeList", kSealExchangeList, false},
      {"exchange", "kFirstTierTab", kFirstTierTab, false},
      {"exchange", "kFreeQuantity", kFreeQuantity, false},
      {"exchange", "kQuantityDialog", kQuantityDialog, false},
      {"exchange", "kLegendsGoods", kLegendsGoods, false},
      {"exchange", "kLegendsInBag", kLegendsInBag, false},
      {"exchange", "kUseLegends", kUseLegends, false},
      {"exchange", "kUseWagePack", kUseWagePack, false},
      {"exchange", "kFourthTierTitle", kFourthTierTitle, false},
      {"exchange", "kWageReceivedWord", kWageReceivedWord, true},
      {"exchange", "kWageWord", kWageWord, true},
  };
  return lists;
}

std::span<const SearchSpec> ExchangeSearches() {
  // Kept by hand: a search added to a routine or to a SealExchange record reaches the catalog only
  // when it is listed here too.
  static constexpr SearchSpec searches[] = {
      kLegendsExchange.goods,  kLegendsExchange.bag_item,  kLegendsExchange.use_button,
      kWagePackExchange.goods, kWagePackExchange.bag_item, kWagePackExchange.use_button,
      kSearchSealExchange, kSearchFirstTierTab, kSearchBagMapIndicator, kSearchBagClose, kSearchCoupon,
      kSearchFreeQuantity, kSearchQuantityDialog, kSearchFourthTierTitle,
  };
  return searches;
}

std::span<const TextSearchSpec> ExchangeTextSearches() {
  static constexpr TextSearchSpec searches[] = {kSearchWageReceived, kSearchWageWord};
  return searches;
}

}  // namespace orvane
