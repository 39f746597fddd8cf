#include "tasks/travel/dragonfly_travel.h"

#include "automation/game_steps.h"

namespace orvane {

namespace {

// A pause at one point of the procedure: none, a fixed number of ms, or a random range.
struct Gap {
  int lo = 0, hi = 0;  // none when hi is 0; fixed when lo == hi
};
constexpr Gap kNo{};
constexpr Gap kP{100, 300};
constexpr Gap Ms(int ms) { return {ms, ms}; }

void Wait(const Slot& s, Gap gap) {
  if (gap.hi == 0) return;
  if (gap.lo == gap.hi) {
    s.Pause(gap.lo);
  } else {
    s.Pause(gap.lo, gap.hi);
  }
}

enum class Reseeding {
  Once,       // once, before the first selection search
  EveryType,  // before the first selection search and again after every typing of the coordinates
  Never,
};

enum class Stopping {
  Polls,     // tests the stop request after the row move and after typing; ends without confirming
  PassHead,  // tests it at the head of every pass; ends without confirming
  // A stop seen where it reseeds goes straight to the confirm step; a stop at the head of a pass
  // skips the selection search. It always confirms: its caller tests the stop request after it.
  Exchange,
};

struct Member {
  const char* destination;  // the destination row, selected
  int row_offset;           // of that row below the list anchor
  const char* coordinates;  // typed into the coordinate box
  Reseeding reseed;
  Gap before_row_click;
  Gap after_row_click;
  bool rest_after_row_click;  // moves the pointer off the list after the row click
  Gap after_rest;
  Gap before_box_search;
  Gap before_box_click;
  Gap after_box_click;
  Gap after_typing;
  Gap after_typing_poll;  // after the stop poll that follows typing (members that poll)
  Gap before_confirm;
  Stopping stop;
  const char* status_after_confirm;  // null for none
};

constexpr const char* kAnchor = "蜻蜓王城白.bmp";
constexpr const char* kTypedComma = "逗号坐标.bmp";
constexpr const char* kRoyalCity = "蜻蜓王城.bmp";
constexpr const char* kSouthSuburb = "蜻蜓南郊.bmp";
constexpr const char* kBorder = "蜻蜓边境.bmp";
constexpr const char* kPhoenixCity = "新区功能\\\\起号任务\\\\蜻蜓\\\\蜻蜓凤凰城.bmp";

constexpr int kBoxOffset = 210;
constexpr int kRestX = 796, kRestY = 409;
constexpr int kX1 = 199, kY1 = 101, kX2 = 1077, kY2 = 659;
// Every picture of the travel is searched alike, in the travel panel.
constexpr SearchSpec PanelSearch(const char* picture) {
  return {"dragonfly travel: travel panel", kX1, kY1, kX2, kY2, picture, "000000", 0.9};
}

using enum Reseeding;
using enum Stopping;

// Indexed by DragonflyMember.
constexpr Member kMembers[] = {
    // dest, row, coordinates, reseed, before row click, after it, rest, after rest,
    // before box search, before box click, after it, after typing, after its poll, before confirm
    {kRoyalCity, 24, "471,469", Once, kP, kP, true, kP, kP, kP, kP, kP, kP, kP, Polls, "飞密室"},
    {kRoyalCity, 24, "747,764", EveryType, kNo, kP, true, kP, kNo, kNo, kP, kP, kNo, Ms(200), PassHead,
     nullptr},
    {kRoyalCity, 24, "918,892", EveryType, kNo, kP, true, kP, kNo, kP, kP, kP, kNo, kNo, PassHead, nullptr},
    {kSouthSuburb, 75, "110,109", Never, kNo, Ms(30), true, Ms(200), kNo, kNo, Ms(200), Ms(200), kNo, kNo,
     PassHead, nullptr},
    {kBorder, 108, "135,187", Never, kNo, Ms(30), true, Ms(200), kNo, kNo, Ms(200), Ms(200), kNo, kNo,
     PassHead, nullptr},
    {kBorder, 108, "253,107", Never, kNo, Ms(30), true, Ms(200), kNo, kNo, Ms(30), Ms(200), kNo, kNo,
     PassHead, nullptr},
    {kRoyalCity, 24, "882,474", EveryType, kNo, kP, false, kP, kNo, kNo, kP, kP, kNo, Ms(200), Exchange,
     nullptr},
    {kRoyalCity, 24, "792,486", EveryType, kNo, kP, true, kP, kNo, kNo, kP, kP, kNo, Ms(200), PassHead,
     nullptr},
    {kPhoenixCity, 37, "395,397", EveryType, kNo, kP, true, kP, kNo, kNo, kP, Ms(1000), kP, Ms(200),
     PassHead, nullptr},
};
static_assert(std::size(kMembers) == static_cast<size_t>(DragonflyMember::PhoenixCity) + 1);

FindResult Find(const Slot& s, const char* picture) {
  return s.Search(PanelSearch(picture));
}

}  // namespace

void DragonflyCoordinateTravel(const Slot& s, DragonflyMember member) {
  const Member& m = kMembers[static_cast<size_t>(member)];
  const bool polls = m.stop == Polls;
  const bool exchange = m.stop == Exchange;
  // The reseed point; true when the exchange travel is to go straight to its confirm step.
  auto reseed_point = [&] {
    s.Reseed();
    return exchange && s.StopRequested();
  };

  OpenDragonflyTravel(s);
  bool confirm = m.reseed != Never && reseed_point();
  while (!confirm) {
    if (m.stop == PassHead && s.StopRequested()) return;
    const bool selected = (exchange && s.StopRequested()) || Find(s, m.destination);
    if (!selected) {
      const FindResult anchor = Find(s, kAnchor);
      if (!anchor) {
        // Nothing to click: wait, then look at the list again.
        if (polls && s.StopRequested()) return;
        s.PollPause();
        continue;
      }
      Wait(s, m.before_row_click);
      s.Click(anchor.x, anchor.y + m.row_offset);
      Wait(s, m.after_row_click);
      if (m.rest_after_row_click) s.MoveTo(kRestX, kRestY);
      if (polls && s.StopRequested()) return;
      Wait(s, m.after_rest);
      continue;
    }
    Wait(s, m.before_box_search);
    if (Find(s, kTypedComma)) break;
    const FindResult anchor = Find(s, kAnchor);
    if (!anchor) {
      if (polls && s.StopRequested()) return;
      s.PollPause();
      // The exchange travel would have met its reseed point after typing.
      confirm = exchange && s.StopRequested();
      continue;
    }
    Wait(s, m.before_box_click);
    s.Click(anchor.x, anchor.y + kBoxOffset);
    Wait(s, m.after_box_click);
    s.SendString(m.coordinates);
    if (m.reseed == EveryType && reseed_point()) break;
    Wait(s, m.after_typing);
    if (polls && s.StopRequested()) return;
    Wait(s, m.after_typing_poll);
  }
  Wait(s, m.before_confirm);
  ConfirmDragonflyTravel(s);
  if (m.status_after_confirm != nullptr) s.StatusUnlessStopped(m.status_after_confirm);
}

std::span<const CatalogList> TravelLists() {
  static const CatalogList lists[] = {
      {"travel", "kAnchor", kAnchor, false},
      {"travel", "kTypedComma", kTypedComma, false},
      {"travel", "kRoyalCity", kRoyalCity, false},
      {"travel", "kSouthSuburb", kSouthSuburb, false},
      {"travel", "kBorder", kBorder, false},
      {"travel", "kPhoenixCity", kPhoenixCity, false},
  };
  return lists;
}

std::span<const SearchSpec> TravelSearches() {
  static constexpr SearchSpec searches[] = {
      PanelSearch(kAnchor),      PanelSearch(kTypedComma), PanelSearch(kRoyalCity),
      PanelSearch(kSouthSuburb), PanelSearch(kBorder),     PanelSearch(kPhoenixCity),
  };
  return searches;
}

}  // namespace orvane
