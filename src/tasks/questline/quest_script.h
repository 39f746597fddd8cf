// The quest scripts' notation: a step sequence is a list of items played left to right on one slot,
// at a target taken from a search hit.
//
//   if (FindResult hit = s.Search(kSearchSetOffLine))
//     Play(s, {R(100, 200), Move, R(500, 800), Click, Say("已经点击踏上征途")}, hit);
//
// Items: R(a, b) a random pause from a to b ms; P(n) a pause of n ms; Move, Click, RClick, DClick at
// the target; LClick a plain left click where the mouse is; Key(n); Wheel; Confirm and Close (the
// common confirm and close-panels steps); Say(S) a status; SayX/SayY/SayXY the "label and the hit's
// coordinate" statuses; Tracker and Tracker2 the quest-box click(s); Bag; Flag the pass flag; Aim
// moves the target by an offset from the hit. The recurring shapes Std, Talk, Step, Fly, Use and
// Scroll are items too, expanded here once.
//
// The slot's accept thread plays beside the routine on the same instance. Click, RClick and DClick
// move and click under the slot's input lock, as every click step does. A sequence with LClick
// holds that lock from the move before its first LClick to its last one, so a drag (pick up, move,
// drop) is one gesture; and every Move, MoveTo and LClick waits while another thread holds it.
#pragma once

#include <initializer_list>
#include <span>
#include <string>

#include "automation/slot.h"
#include "tasks/questline/quest_searches.h"

namespace orvane::quest {

// The quest box (任务框) at the right edge of the game window.
inline constexpr int kTrackerX = 1034, kTrackerY = 269;
inline constexpr int kKeyBag = 66, kKeyEnter = 13, kKeyDigit2 = 50;

enum class Op {
  Pause, PauseRange, Move, Click, RClick, DClick, LClick, MoveTo, ClickAt, Aim, Key, Wheel,
  Confirm, Close, Say, SayX, SayY, SayXY, Tracker, Tracker2, Bag, Flag,
  // Shapes: a fixed sequence around one status text (and, for Use, one pause).
  Std, Talk, Step, Fly, Use, Scroll,
};

struct Item {
  Op op;
  int a = 0, b = 0;
  const char* text = nullptr;
  const char* text2 = nullptr;
};

constexpr Item P(int ms) { return {Op::Pause, ms}; }
constexpr Item R(int lo, int hi) { return {Op::PauseRange, lo, hi}; }
inline constexpr Item Move{Op::Move};
inline constexpr Item Click{Op::Click};
inline constexpr Item RClick{Op::RClick};
inline constexpr Item DClick{Op::DClick};
inline constexpr Item LClick{Op::LClick};
// A fixed position rather than the target.
constexpr Item MoveTo(int x, int y) { return {Op::MoveTo, x, y}; }
constexpr Item ClickAt(int x, int y) { return {Op::ClickAt, x, y}; }
// From here on the target is the hit plus (dx, dy).
constexpr Item Aim(int dx, int dy) { return {Op::Aim, dx, dy}; }
constexpr Item Key(int code) { return {Op::Key, code}; }
inline constexpr Item Wheel{Op::Wheel};
inline constexpr Item Confirm{Op::Confirm};
inline constexpr Item Close{Op::Close};
constexpr Item Say(const char* text) { return {Op::Say, 0, 0, text}; }
// label + the hit's x (SayX) or y (SayY), as the find result gives them.
constexpr Item SayX(const char* label) { return {Op::SayX, 0, 0, label}; }
constexpr Item SayY(const char* label) { return {Op::SayY, 0, 0, label}; }
// Status a x b y: a, the hit's x, b, the hit's y, joined with nothing between.
constexpr Item SayXY(const char* a, const char* b) { return {Op::SayXY, 0, 0, a, b}; }
// Move to (1034, 269) · 200–800 · Click (1034, 269) · 200–800; Tracker2 clicks twice.
inline constexpr Item Tracker{Op::Tracker};
inline constexpr Item Tracker2{Op::Tracker2};
// 200–800 · Key 66 · 200–800: opens the bag before an item search.
inline constexpr Item Bag{Op::Bag};
inline constexpr Item Flag{Op::Flag};

// Std(S): 100–200 · Move · 500–800 · 500–800 · Click · 3000 · 100–200 · Status S · 100–200 ·
// 500–800 · Flag · 500–800.
constexpr Item Std(const char* s) { return {Op::Std, 0, 0, s}; }
// Talk(S): 100–200 · Move · Click · 3000 · 100–200 · Status S.
constexpr Item Talk(const char* s) { return {Op::Talk, 0, 0, s}; }
// Step(S): 100–200 · Move · 500–800 · Click · 1000 · 500–800 · Status S.
constexpr Item Step(const char* s) { return {Op::Step, 0, 0, s}; }
// Fly(S), on a route dragonfly hit: 100–200 · Status "蜻蜓x=" x "蜻蜓y=" y · 1000 · Move · 500–800 ·
// Click · 1000 · 500–800 · Status S.
constexpr Item Fly(const char* s) { return {Op::Fly, 0, 0, s}; }
// Use(S, n): 100–200 · Move · 500–800 · 500–800 · RClick · n · Confirm · 100–200 · Status S ·
// 100–200.
constexpr Item Use(const char* s, int ms) { return {Op::Use, ms, 0, s}; }
// Scroll: 1000 · Wheel · 500–800 · Wheel · 500–800.
inline constexpr Item Scroll{Op::Scroll};

// The state a sequence plays in: the hit it aims at, and the pass flag Flag sets (may be null).
struct Target {
  FindResult hit;
  bool* flag = nullptr;
};

void Play(const Slot& s, std::span<const Item> items, const Target& at = {});
inline void Play(const Slot& s, std::initializer_list<Item> items, const Target& at = {}) {
  Play(s, std::span<const Item>(items.begin(), items.size()), at);
}
inline void Play(const Slot& s, std::initializer_list<Item> items, const FindResult& hit,
                 bool* flag = nullptr) {
  Play(s, std::span<const Item>(items.begin(), items.size()), Target{hit, flag});
}

// How one pass of a repeating loop ended.
enum class Pass {
  Done,    // the loop is finished
  Again,   // go on; the pass paused on its own
  Idle,    // go on; the pass did not pause, so the poll floor is waited
};
// Runs `pass` until it is Done (true) or the slot's stop is requested (false), tested once per
// pass before it runs. For the loops the scripts repeat without a bound of their own.
template <typename F>
bool Repeat(const Slot& s, F&& pass) {
  for (;;) {
    if (s.StopRequested()) return false;
    switch (pass()) {
      case Pass::Done:
        return true;
      case Pass::Idle:
        s.PollPause();
        break;
      case Pass::Again:
        break;
    }
  }
}

}  // namespace orvane::quest
