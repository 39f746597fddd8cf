/*
 * Carries out a routine's steps on one slot by forwarding them to the slot's automation instance,
 * the clock and the runtime tables. The instance is looked up again for each step, so a replaced
 * one is picked up by the next call. Searches take a longer path: the call is timed and charged to
 * the slot's search budget, its answer parsed, and a hit or miss counted under a hash of the
 * search's fields. The polling pause then asks that same budget how long to wait.
 */
#include "automation/slot.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "frame/timing.h"

namespace orvane {

AutomationRef Slot::dm() const {
  AutomationRef instance = rt_.tables.SlotAutomation.Get(slot_);
  // A slot outside the table acts on an empty instance: searches miss, input goes nowhere.
  return instance ? instance : std::make_shared<AutomationInstance>();
}

namespace {

// FNV-1a over every field of a search, so each search (and nothing else) has its own streak.
class SearchKey {
 public:
  SearchKey& Add(const void* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) h_ = (h_ ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
    return *this;
  }
  // Hashes the raw bytes of the value, so it suits plain numbers such as the int and double
  // fields; a struct with padding would bring indeterminate bytes into the key.
  template <class T>
  SearchKey& Add(const T& value) { return Add(&value, sizeof value); }
  // Preferred over the template for a const char*, so the characters are hashed and not the
  // address: equal lists held in different buffers share one streak. The closing "|" marks where a
  // field ends; without it "a" then "bc" would hash like "ab" then "c".
  SearchKey& Add(const char* text) { return Add(text, std::strlen(text)).Add("|", 1); }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 1469598103934665603ull;
};

// Counts the search's result; true on the miss that makes its streak stuck_search_misses long.
bool StuckNow(Runtime& rt, int slot, uint64_t key, bool found) {
  const int limit = rt.stuck_search_misses;
  // A limit of zero or less turns the count off altogether: neither hits nor misses reach the
  // streak table.
  if (limit <= 0) return false;
  if (found) {
    rt.search_streaks.Hit(slot, key);
    return false;
  }
  return rt.search_streaks.Miss(slot, key, limit);
}

std::string Who(int slot) { return slot == 0 ? std::string("desktop") : fmt::format("slot {}", slot); }

// The highest fraction of the component's best places ("unknown" when it cannot tell).
std::string BestFraction(const std::string& best_places) {
  // Starting at -1 makes an empty answer and places that all hold -1 end alike, as "unknown".
  // "5,6,0.91|-1,-1,-1" gives "0.9100".
  double best = -1;
  for (const BestPlace& place : ParseBestPlaces(best_places)) best = std::max(best, place.fraction);
  return best < 0 ? std::string("unknown") : fmt::format("{:.4f}", best);
}

// The CPU the search took, charged to the slot in the search budget (in clock microseconds).
template <typename Search>
std::string Charged(Runtime& rt, int slot, Search search) {
  SearchBudget& budget = rt.search_budget;
  const int64_t before = budget.work_clock();
  std::string answer = search();
  // Dividing by the clock's scale turns measured work into the clock's own time: 3000 at scale 2
  // is charged as 1500.
  const double work_us = double(budget.work_clock() - before) / rt.clock.Scale();
  budget.Charge(slot, int64_t(work_us), rt.clock.TickCount());
  return answer;
}

}  // namespace

// The key leaves out s.step, so two routines making the same search on one slot share a streak.
// The extra FindPicBest call runs only on the miss that completes the streak, and its CPU time is
// charged to the slot as well.
FindResult TrackedSearch(Runtime& rt, int slot, AutomationInstance& instance, const SearchSpec& s) {
  const FindResult result = ParseFindResult(Charged(rt, slot, [&] {
    return instance.FindPicE(s.x1, s.y1, s.x2, s.y2, s.list, s.delta, s.similarity, s.direction);
  }));
  const uint64_t key = SearchKey()
                           .Add(s.x1).Add(s.y1).Add(s.x2).Add(s.y2).Add(s.direction).Add(s.similarity)
                           .Add(s.list).Add(s.delta)
                           .value();
  if (StuckNow(rt, slot, key, result.found)) {
    spdlog::warn("{}: search stuck, {} misses in a row: routine \"{}\", list \"{}\", region {},{},{},{}, "
                 "delta {}, similarity {}, best fraction {}",
                 Who(slot), rt.stuck_search_misses, s.step ? s.step : "?", s.list, s.x1, s.y1, s.x2, s.y2,
                 s.delta, s.similarity, BestFraction(Charged(rt, slot, [&] {
                   return instance.FindPicBest(s.x1, s.y1, s.x2, s.y2, s.list, s.delta);
                 })));
  }
  return result;
}

FindResult TrackedTextSearch(Runtime& rt, int slot, AutomationInstance& instance, const TextSearchSpec& s) {
  const FindResult result = ParseFindResult(Charged(rt, slot, [&] {
    return instance.FindStrE(s.x1, s.y1, s.x2, s.y2, s.words, s.colours, s.similarity);
  }));
  // The leading "words" sets these keys apart from those of template searches, since both kinds
  // are counted in the same streak table.
  const uint64_t key = SearchKey()
                           .Add("words")
                           .Add(s.x1).Add(s.y1).Add(s.x2).Add(s.y2).Add(s.similarity).Add(s.words).Add(s.colours)
                           .value();
  if (StuckNow(rt, slot, key, result.found)) {
    spdlog::warn("{}: search stuck, {} misses in a row: routine \"{}\", words \"{}\", colours \"{}\", "
                 "region {},{},{},{}, similarity {}, best fraction {}",
                 Who(slot), rt.stuck_search_misses, s.step ? s.step : "?", s.words, s.colours, s.x1, s.y1, s.x2,
                 s.y2, s.similarity, BestFraction(Charged(rt, slot, [&] {
                   return instance.FindStrBest(s.x1, s.y1, s.x2, s.y2, s.words, s.colours);
                 })));
  }
  return result;
}

FindResult Slot::Search(int x1, int y1, int x2, int y2, const std::string& list,
                        const std::string& delta, double similarity, int direction) const {
  // The spec borrows the c_str() pointers, which is enough because list and delta outlive the
  // call. The null step is logged as "?". The reference returned by dm() lasts until the end of
  // the statement, so the instance survives a replacement in the table during the search.
  return TrackedSearch(rt_, slot_, *dm(), {nullptr, x1, y1, x2, y2, list.c_str(), delta.c_str(), similarity, direction});
}

FindResult Slot::Search(const SearchSpec& search) const { return TrackedSearch(rt_, slot_, *dm(), search); }

FindResult Slot::TextSearch(const TextSearchSpec& search) const {
  return TrackedTextSearch(rt_, slot_, *dm(), search);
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
void Slot::PollPause() const {
  // The budget works out the wait from the slot, the configured poll interval and the current
  // tick; PollDone is called only once that wait is over.
  PreciseDelay(rt_.clock, rt_.search_budget.PollWait(slot_, rt_.poll_interval_ms, rt_.clock.TickCount()));
  rt_.search_budget.PollDone();
}

void Slot::Status(const std::string& text) const { rt_.list().SetStatus(slot_, text); }

void Slot::StatusUnlessStopped(const std::string& text) const {
  if (!StopRequested()) Status(text);
}

bool Slot::StopRequested() const { return rt_.StopRequested(slot_); }
// Reads the SlotStatus table, whereas ColumnIs reads the list's status column. Status writes only
// the column, so showing a text does not clear a skip request.
bool Slot::SkipRequested() const { return rt_.tables.SlotStatus.Get(slot_) == kSkipText; }
bool Slot::ColumnIs(const std::string& text) const { return rt_.list().Status(slot_) == text; }

Slot::InputHold Slot::HoldInput() const {
  // Reads the table directly instead of through dm(), whose fallback would be a fresh object with
  // a lock shared with nobody. Without an instance the hold comes back empty and owns no lock. In
  // InputHold the lock is declared after the instance, so it is destroyed, and the mutex released,
  // first.
  InputHold hold{rt_.tables.SlotAutomation.Get(slot_), {}};
  if (hold.instance) hold.lock = std::unique_lock(hold.instance->input_lock());
  return hold;
}

}  // namespace orvane
