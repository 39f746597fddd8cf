#include "automation/slot.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdint>

#include "frame/timing.h"

namespace orvane {

AutomationRef Slot::dm() const {
  AutomationRef instance = rt_.tables.SlotAutomation.Get(slot_);
  // A slot outside the table acts on an empty instance: searches miss, input goes nowhere.
  return instance ? instance : std::make_shared<AutomationInstance>();
}

namespace {

uint64_t SearchKey(int x1, int y1, int x2, int y2, const std::string& list, const std::string& delta,
                   double similarity, int direction) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over every field
  auto mix = [&h](const void* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) h = (h ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
  };
  const int numbers[] = {x1, y1, x2, y2, direction};
  mix(numbers, sizeof numbers);
  mix(&similarity, sizeof similarity);
  mix(list.data(), list.size());
  mix("|", 1);
  mix(delta.data(), delta.size());
  return h;
}

}  // namespace

FindResult Slot::Search(int x1, int y1, int x2, int y2, const std::string& list,
                        const std::string& delta, double similarity, int direction) const {
  return SearchFor(nullptr, x1, y1, x2, y2, list, delta, similarity, direction);
}

FindResult Slot::Search(const SearchSpec& s) const {
  return SearchFor(s.step, s.x1, s.y1, s.x2, s.y2, s.list, s.delta, s.similarity, s.direction);
}

FindResult Slot::SearchFor(const char* step, int x1, int y1, int x2, int y2, const std::string& list,
                           const std::string& delta, double similarity, int direction) const {
  const AutomationRef instance = dm();
  FindResult result = ParseFindResult(instance->FindPicE(x1, y1, x2, y2, list, delta, similarity, direction));
  const int limit = rt_.stuck_search_misses;
  if (limit <= 0) return result;
  const uint64_t key = SearchKey(x1, y1, x2, y2, list, delta, similarity, direction);
  if (result.found) {
    rt_.search_streaks.Hit(slot_, key);
  } else if (rt_.search_streaks.Miss(slot_, key, limit)) {
    double best = -1;
    for (const BestPlace& place : ParseBestPlaces(instance->FindPicBest(x1, y1, x2, y2, list, delta)))
      best = std::max(best, place.fraction);
    spdlog::warn("slot {}: search stuck, {} misses in a row: routine \"{}\", list \"{}\", region {},{},{},{}, "
                 "delta {}, similarity {}, best fraction {}",
                 slot_, limit, step ? step : "?", list, x1, y1, x2, y2, delta, similarity,
                 best < 0 ? std::string("unknown") : fmt::format("{:.4f}", best));
  }
  return result;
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
