// The family prosperity escort: fly to the escort master, take an invincible cart, wait for it to
// arrive and accept the reward.
#include <string>

#include "automation/game_steps.h"
#include "tasks/family/family.h"
#include "tasks/travel/dragonfly_travel.h"

namespace orvane {

namespace {

// "镖头x：640镖头y:400": where the escort found what it clicks.
std::string Where(const std::string& label, const FindResult& hit) {
  return label + "x：" + hit.x_text + label + "y:" + hit.y_text;
}

// The escort's waits have no pause of their own: one search per poll floor until a hit. A stop
// request ends the wait with a miss, and the escort with it.
template <typename Search, typename OnMiss>
FindResult WaitFor(const Slot& s, Search search, OnMiss on_miss) {
  for (;;) {
    if (s.StopRequested()) return {};
    if (const FindResult hit = search()) return hit;
    on_miss();
    s.PollPause();
  }
}

// The escort master and the family-escort button are clicked alike.
void TalkTo(const Slot& s, const FindResult& hit, const std::string& label) {
  s.Pause(100, 200);
  s.Status(Where(label, hit));
  s.Pause(500);
  s.MoveTo(hit.x, hit.y);
  s.Pause(500, 800);
  s.Click(hit.x, hit.y);
  s.Pause(1000);
  s.Pause(500, 800);
  s.Pause(500, 800);
}

// The escort loop: master, family escort, invincible cart, auto escort. The auto-escort button's
// position, or a miss when stop was requested.
FindResult TakeInvincibleCart(const Slot& s) {
  for (;;) {
    const FindResult master = WaitFor(
        s, [&] { return s.Search(kSearchEscortMaster); }, [] {});
    if (!master) return master;
    TalkTo(s, master, "镖头");

    const FindResult family = s.Search(kSearchFamilyEscortButton);
    if (!family) continue;
    TalkTo(s, family, "家族运镖");

    const FindResult cart = s.TextSearch(kSearchInvincibleCart);
    if (!cart) {
      s.Status(kMissedInvincibleCartText);
      continue;
    }
    s.Pause(100, 200);
    s.Status(Where("无敌运镖", cart));
    s.MoveTo(cart.x, cart.y);
    s.Pause(500, 800);
    s.Click(cart.x, cart.y);
    s.Pause(1000);
    s.MoveTo(cart.x, cart.y);

    const FindResult auto_escort = s.Search(kSearchAutoEscortButton);
    if (auto_escort) return auto_escort;
    s.Status(kMissedInvincibleCartText);
  }
}

}  // namespace

void ProsperityEscortRoutine(const Slot& s) {
  DragonflyCoordinateTravel(s, DragonflyMember::EscortTravel);

  const FindResult auto_escort = TakeInvincibleCart(s);
  if (!auto_escort) return;
  s.Pause(100, 200);
  s.Pause(500);
  s.MoveTo(auto_escort.x, auto_escort.y);
  s.Pause(500, 800);
  s.Click(auto_escort.x, auto_escort.y);
  s.Pause(1000);
  s.Pause(500, 800);
  s.Status("已经点击自动运镖");
  s.Pause(500, 800);
  s.Status("已经退出接车功能");
  s.Pause(1000);

  // Arrival: leave the cart, then accept the reward.
  for (;;) {
    const FindResult leave = WaitFor(
        s, [&] { return s.TextSearch(kSearchLeave); },
        [&] { s.Status(kAwaitingCartText); });
    if (!leave) return;
    s.Pause(100, 200);
    s.Status("车辆到达，准备交车");
    s.Status(Where("离开", leave));
    s.MoveTo(leave.x, leave.y);
    s.Pause(500, 800);
    s.Click(leave.x, leave.y);
    s.Pause(1000);
    s.MoveTo(leave.x, leave.y);
    s.Pause(1000);
    s.MoveTo(640, 400);
    s.Pause(800);
    s.Click(640, 400);

    const FindResult reward = s.TextSearch(kSearchAcceptReward);
    if (!reward) {
      s.Status(kAwaitingCartText);
      continue;
    }
    s.Pause(100, 200);
    s.Status("准备接受奖励");
    s.Status(Where("接受", reward));
    s.MoveTo(reward.x, reward.y);
    s.Pause(500, 800);
    s.Click(reward.x, reward.y);
    s.Pause(1000);
    s.MoveTo(reward.x, reward.y);
    s.Pause(1000);
    ConfirmDialogs(s);
    s.Status(kRewardAcceptedText);
    return;
  }
}

}  // namespace orvane
