// The brotherhood and reward routines of 组合框9.
#include <span>

#include "automation/game_steps.h"
#include "tasks/dispatch.h"
#include "tasks/family/family.h"
#include "tasks/group/bound_silver.h"
#include "tasks/keys/keys.h"

namespace orvane {

namespace {

constexpr int kKeyB = 66;  // the bag

// Waits for a brotherhood target until it shows; a miss when stop was requested.
FindResult AwaitTarget(const Slot& s, const SearchSpec& search) {
  for (;;) {
    const FindResult hit = s.Search(search);
    if (hit || s.StopRequested()) return hit;
    s.Pause(100, 300);
  }
}

}  // namespace

void StrikeMinisterRoutine(const Slot& s) {
  const FindResult minister = AwaitTarget(s, kSearchMinister);
  if (!minister) return;
  s.Status("已经找找到大臣");
  s.Pause(100, 300);
  s.Click(minister.x, minister.y);
  s.Pause(100, 300);
  s.Status("大臣x+" + minister.x_text + "大臣y" + minister.y_text);
  s.Pause(2000);
  s.Click(minister.x, minister.y);
  s.Status("已经攻击大臣");
  s.KeyPress(kKey1);
  s.Pause(100, 300);
  s.KeyPress(kKeyA);
  s.Pause(100, 300);
}

void StrikeFamilyCartRoutine(const Slot& s) {
  const FindResult cart = AwaitTarget(s, kSearchFamilyCart);
  if (!cart) return;
  s.Pause(100, 300);
  s.Click(cart.x, cart.y);
  s.Pause(100, 300);
  s.Click(cart.x, cart.y);
  s.KeyPress(kKey1);
  s.Pause(100, 300);
  s.KeyPress(kKeyA);
  s.Pause(100, 300);
}

void EscCloseAllRoutine(const Slot& s) { CloseDialogs(s, CloseWith::EscThenClick); }

void SurpriseChestRoutine(const Slot& s) {
  s.Reseed();
  CloseDialogs(s);
  s.Pause(100, 200);
  CloseDialogs(s);
  s.Pause(100, 200);
  s.KeyPress(kKeyB);
  s.Pause(100, 200);
  if (const FindResult chest = s.Search(kSearchSurpriseChest)) {
    s.Pause(100, 200);
    s.RightClick(chest.x, chest.y + 20);
    s.Pause(100, 200);
    if (const FindResult draw = s.Search(kSearchLotteryButton)) {
      s.Pause(100, 200);
      s.Click(draw.x, draw.y);
    } else {
      s.Pause(100, 200);
      s.Pause(100, 200);
    }
    s.Pause(5000);
  }
  CloseDialogs(s);
  CloseDialogs(s);
}

// The daily-activity chests: one procedure over the steps of its two members. Each step searches
// a page of the panel and clicks what it found; how a miss ends, and the two closing sequences,
// are the same for both chests.
namespace {

enum class ChestMiss {
  Confirm,     // on to the closing that confirms first
  CloseFirst,  // close panels three times, then the last closing
  Skip,        // on to the next step
};

struct ChestStep {
  SearchSpec search;
  ChestMiss miss;
  bool pause_first = false;  // Pause 100–200 before the search
  bool stop_on_hit = true;   // a stop request seen on a hit ends through the last closing
  int clicks = 1;            // each one after Pause 1000
  int dx = 0, dy = 0;        // the clicks land this far from the match
  bool settle = false;       // Pause 1000 after the clicks
  const char* status = nullptr;
  int short_pauses = 1;      // Pause 100–200 each
  bool confirm = false;      // Confirm at the end of the step
};

struct ChestMember {
  std::span<const ChestStep> steps;
  bool stop_check_at_end;  // a stop request after the last step ends through the last closing
};

constexpr ChestStep kAdventureSteps[] = {
    // The adventure entry, its claim button (three clicks), the chest's open button.
    {.search = {"adventure chest: adventure entry", 512, 609, 721, 686, kAdventureEntryList, "505050", 0.9},
     .miss = ChestMiss::Confirm},
    {.search = {"adventure chest: claim button", 908, 177, 1049, 240, kAdventureClaimButton, "505050", 0.9},
     .miss = ChestMiss::Confirm,
     .clicks = 3, .settle = true},
    {.search = {"adventure chest: open button", 328, 547, 479, 607, kAdventureChestOpenButton, "505050", 0.9},
     .miss = ChestMiss::CloseFirst,
     .confirm = true},
};

constexpr ChestStep kActivitySteps[] = {
    // The daily-task tab, the chest (clicked beside its match; skipped when missing), the claim.
    {.search = {"activity chest: daily task tab", 177, 598, 336, 697, kDailyTaskTabList, "505050", 0.9},
     .miss = ChestMiss::Confirm,
     .stop_on_hit = false, .settle = true},
    {.search = {"activity chest: the chest", 884, 524, 1264, 588, kActivityChestList, "505050", 0.9},
     .miss = ChestMiss::Skip, .dx = 25,
     .dy = 25, .settle = true, .short_pauses = 0},
    {.search = {"activity chest: claim", 466, 344, 582, 398, kActivityClaimList, "505050", 0.9},
     .miss = ChestMiss::CloseFirst,
     .pause_first = true, .settle = true, .status = "宝箱已领取哦", .short_pauses = 2,
     .confirm = true},
};

enum class ChestClosing { ConfirmFirst, CloseOnly };

ChestClosing RunChestSteps(const Slot& s, const ChestMember& member) {
  OpenDailyActivities(s);
  s.Pause(1000);
  if (s.StopRequested()) return ChestClosing::CloseOnly;
  for (const ChestStep& step : member.steps) {
    if (step.pause_first) s.Pause(100, 200);
    const FindResult hit = s.Search(step.search);
    if (!hit) {
      if (step.miss == ChestMiss::Skip) continue;
      if (step.miss == ChestMiss::Confirm) return ChestClosing::ConfirmFirst;
      CloseDialogs(s);
      s.Pause(100, 200);
      CloseDialogs(s);
      s.Pause(100, 200);
      s.Pause(100, 200);
      CloseDialogs(s);
      return ChestClosing::CloseOnly;
    }
    if (step.stop_on_hit && s.StopRequested()) return ChestClosing::CloseOnly;
    for (int i = 0; i < step.clicks; ++i) {
      s.Pause(1000);
      s.Click(hit.x + step.dx, hit.y + step.dy);
    }
    if (step.settle) s.Pause(1000);
    if (step.status != nullptr) s.Status(step.status);
    for (int i = 0; i < step.short_pauses; ++i) s.Pause(100, 200);
    if (step.confirm) ConfirmDialogs(s);
  }
  if (member.stop_check_at_end && s.StopRequested()) return ChestClosing::CloseOnly;
  return ChestClosing::ConfirmFirst;
}

void ClaimDailyChest(const Slot& s, const ChestMember& member) {
  if (RunChestSteps(s, member) == ChestClosing::ConfirmFirst) {
    ConfirmDialogs(s);
    s.Pause(100, 200);
    CloseDialogs(s);
    s.Pause(100, 200);
    CloseDialogs(s);
    s.Pause(100, 200);
  }
  s.Pause(100, 200);
  CloseDialogs(s);
  s.Pause(100, 200);
}

}  // namespace

void AdventureChestRoutine(const Slot& s) { ClaimDailyChest(s, {kAdventureSteps, false}); }
void ActivityChestRoutine(const Slot& s) { ClaimDailyChest(s, {kActivitySteps, true}); }

namespace {

const RoutineEntry kBrotherhoodRoutines[] = {
    {"换绑银", BoundSilverExchange, "所有号兑换到最大上限"},
    {"日日惊喜宝箱30天", SurpriseChestRoutine, "抽奖完成"},
    {"无限原地复活", ReviveWatch, "打架结束了？"},  // in the worker itself, until stop
    {"领奇遇宝箱开启", AdventureChestRoutine, nullptr},
    {"活跃120宝箱领取", ActivityChestRoutine, nullptr},
    {"兄弟会砍大臣", StrikeMinisterRoutine, nullptr},
    {"兄弟会砍家族车", StrikeFamilyCartRoutine, nullptr},
    {"按ESC点叉号集合", EscCloseAllRoutine, nullptr},
};

}  // namespace

void BrotherhoodDispatcher(Runtime& rt, int slot) {
  Dispatch(rt, slot, rt.form.组合框9, kBrotherhoodRoutines);
}

std::span<const SearchSpec> ChestSearches() {
  static constexpr SearchSpec searches[] = {
      kAdventureSteps[0].search, kAdventureSteps[1].search, kAdventureSteps[2].search,
      kActivitySteps[0].search,  kActivitySteps[1].search,  kActivitySteps[2].search,
  };
  static_assert(std::size(kAdventureSteps) == 3 && std::size(kActivitySteps) == 3);
  return searches;
}

}  // namespace orvane
