#include "tasks/questline/quest_script.h"

#include <cstdint>
#include <optional>

#include "automation/game_steps.h"

namespace orvane::quest {

namespace {

// The shapes, with Say(nullptr) standing for the shape's own status text.
constexpr Item kStd[] = {R(100, 200), Move, R(500, 800), R(500, 800), Click, P(3000), R(100, 200),
                         Say(nullptr), R(100, 200), R(500, 800), Flag, R(500, 800)};
constexpr Item kTalk[] = {R(100, 200), Move, Click, P(3000), R(100, 200), Say(nullptr)};
constexpr Item kStep[] = {R(100, 200), Move, R(500, 800), Click, P(1000), R(500, 800), Say(nullptr)};
constexpr Item kFly[] = {R(100, 200), SayXY("蜻蜓x=", "蜻蜓y="), P(1000), Move, R(500, 800), Click,
                         P(1000), R(500, 800), Say(nullptr)};
constexpr Item kScroll[] = {P(1000), Wheel, R(500, 800), Wheel, R(500, 800)};
constexpr Item kTracker[] = {MoveTo(kTrackerX, kTrackerY), R(200, 800), ClickAt(kTrackerX, kTrackerY),
                             R(200, 800)};
constexpr Item kTracker2[] = {MoveTo(kTrackerX, kTrackerY), R(200, 800), ClickAt(kTrackerX, kTrackerY),
                              R(200, 800), ClickAt(kTrackerX, kTrackerY), R(200, 800)};
constexpr Item kBag[] = {R(200, 800), Key(kKeyBag), R(200, 800)};

class Player {
 public:
  Player(const Slot& s, const Target& at) : s_(s), at_(at), x_(at.hit.x), y_(at.hit.y) {}

  void Run(std::span<const Item> items, const char* shape_text = nullptr) {
    const Gesture held = RawGesture(items);
    std::optional<Slot::InputHold> hold;
    for (size_t i = 0; i < items.size(); ++i) {
      if (i == held.first) hold.emplace(s_.HoldInput());
      One(items[i], shape_text);
      if (i == held.last) hold.reset();
    }
  }

 private:
  // Items [first, last] of a sequence that clicks where the mouse is (LClick): from the move before
  // its first LClick to its last one. Another thread's move in there would take the click
  // elsewhere, or drop what the first click picked up; none when the sequence has no LClick.
  struct Gesture {
    size_t first = SIZE_MAX, last = SIZE_MAX;
  };
  static Gesture RawGesture(std::span<const Item> items) {
    Gesture g;
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].op != Op::LClick) continue;
      if (g.first == SIZE_MAX) {
        g.first = i;
        for (size_t j = i; j-- > 0;) {
          if (items[j].op == Op::Move || items[j].op == Op::MoveTo) {
            g.first = j;
            break;
          }
        }
      }
      g.last = i;
    }
    return g;
  }

  // A raw move or click waits while another thread holds the slot's input.
  template <typename F>
  void Raw(F&& input) {
    auto hold = s_.HoldInput();
    input();
  }

  void One(const Item& item, const char* shape_text) {
    switch (item.op) {
      case Op::Pause: s_.Pause(item.a); break;
      case Op::PauseRange: s_.Pause(item.a, item.b); break;
      case Op::Move: Raw([&] { s_.MoveTo(x_, y_); }); break;
      case Op::Click: s_.Click(x_, y_); break;
      case Op::RClick: s_.RightClick(x_, y_); break;
      case Op::DClick: s_.DoubleClick(x_, y_); break;
      case Op::LClick: Raw([&] { s_.LeftClick(); }); break;
      case Op::MoveTo: Raw([&] { s_.MoveTo(item.a, item.b); }); break;
      case Op::ClickAt: s_.Click(item.a, item.b); break;
      case Op::Aim:
        x_ = at_.hit.x + item.a;
        y_ = at_.hit.y + item.b;
        break;
      case Op::Key: s_.KeyPress(item.a); break;
      case Op::Wheel: s_.WheelDown(); break;
      case Op::Confirm: ConfirmDialogs(s_); break;
      case Op::Close: CloseDialogs(s_); break;
      case Op::Say: s_.Status(item.text != nullptr ? item.text : shape_text); break;
      case Op::SayX: s_.Status(std::string(item.text) + at_.hit.x_text); break;
      case Op::SayY: s_.Status(std::string(item.text) + at_.hit.y_text); break;
      case Op::SayXY:
        s_.Status(std::string(item.text) + at_.hit.x_text + item.text2 + at_.hit.y_text);
        break;
      case Op::Tracker: Run(kTracker); break;
      case Op::Tracker2: Run(kTracker2); break;
      case Op::Bag: Run(kBag); break;
      case Op::Flag:
        if (at_.flag != nullptr) *at_.flag = true;
        break;
      case Op::Std: Run(kStd, item.text); break;
      case Op::Talk: Run(kTalk, item.text); break;
      case Op::Step: Run(kStep, item.text); break;
      case Op::Fly: Run(kFly, item.text); break;
      case Op::Scroll: Run(kScroll); break;
      case Op::Use: {
        const Item use[] = {R(100, 200), Move, R(500, 800), R(500, 800), RClick, P(item.a), Confirm,
                            R(100, 200), Say(item.text), R(100, 200)};
        Run(use);
        break;
      }
    }
  }

  const Slot& s_;
  const Target& at_;
  int x_, y_;
};

}  // namespace

void Play(const Slot& s, std::span<const Item> items, const Target& at) { Player(s, at).Run(items); }

}  // namespace orvane::quest
