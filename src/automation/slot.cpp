#include "automation/slot.h"

#include "frame/timing.h"

namespace orvane {

AutomationRef Slot::dm() const {
  AutomationRef instance = rt_.tables.SlotAutomation.Get(slot_);
  // A slot outside the table acts on an empty instance: searches miss, input goes nowhere.
  return instance ? instance : std::make_shared<AutomationInstance>();
}

FindResult Slot::Search(int x1, int y1, int x2, int y2, const std::string& list,
                        const std::string& delta, double similarity, int direction) const {
  return ParseFindResult(dm()->FindPicE(x1, y1, x2, y2, list, delta, similarity, direction));
}

FindResult Slot::TextSearch(int x1, int y1, int x2, int y2, const std::string& words,
                            const std::string& colours, double similarity) const {
  return ParseFindResult(dm()->FindStrE(x1, y1, x2, y2, words, colours, similarity));
}

void Slot::MoveTo(int x, int y) const { dm()->MoveTo(x, y); }
void Slot::LeftClick() const { dm()->LeftClick(); }
void Slot::KeyPress(int code) const { dm()->KeyPress(code); }
void Slot::KeyDown(int code) const { dm()->KeyDown(code); }
void Slot::KeyUp(int code) const { dm()->KeyUp(code); }
void Slot::WheelDown() const { dm()->WheelDown(); }

void Slot::SendString(const std::string& text) const {
  dm()->SendString(static_cast<int64_t>(rt_.tables.SlotWindows.At(slot_)), text);
}

void Slot::Pause(int64_t ms) const { PreciseDelay(rt_.clock, ms); }
void Slot::Pause(int64_t lo, int64_t hi) const { RandomPause(rt_.clock, lo, hi); }
void Slot::Reseed() const { ReseedRandom(rt_.clock); }
void Slot::PollPause() const { PreciseDelay(rt_.clock, rt_.poll_interval_ms); }

void Slot::Status(const std::string& text) const { rt_.list().SetStatus(slot_, text); }

void Slot::StatusUnlessStopped(const std::string& text) const {
  if (!StopRequested()) Status(text);
}

bool Slot::StopRequested() const { return rt_.StopRequested(slot_); }
bool Slot::SkipRequested() const { return rt_.tables.SlotStatus.Get(slot_) == kSkipText; }
bool Slot::ColumnIs(const std::string& text) const { return rt_.list().Status(slot_) == text; }

Slot::InputHold Slot::HoldInput() const {
  InputHold hold{rt_.tables.SlotAutomation.Get(slot_), {}};
  if (hold.instance) hold.lock = std::unique_lock(hold.instance->input_lock());
  return hold;
}

}  // namespace orvane
