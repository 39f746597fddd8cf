#include "frame/stops.h"

#include <spdlog/spdlog.h>

#include <mutex>
#include <set>

namespace orvane {

void StopAll(Runtime& rt) {
  rt.NoteStopPress();  // a start loop running beneath this handler starts no more workers
  if (rt.tables.SlotWindows.Empty()) {
    const int rows = rt.list().RowCount();
    for (int r = 1; r <= rows; ++r) {
      std::lock_guard lock(rt.tables.StatusLock);
      rt.MarkStatus(r, kStopText);
    }
  }
  rt.RunBackground([&rt] { StopWorkersPass(rt); });
}

void StopWorkersPass(Runtime& rt) {
  std::set<int> checked;
  const int rows = rt.list().RowCount();
  for (int r = 1; r <= rows; ++r) {
    if (rt.list().IsChecked(r)) checked.insert(r);
  }
  // Cooperative first: routines that test their slot's status see the request at once.
  for (int slot : checked) {
    if (slot <= kSlotCount) rt.tables.SlotStatus.Set(slot, kStopText);
  }
  const int ended = rt.workers.EndWhere([&](int slot) { return checked.count(slot) > 0; });
  // Written after the threads have gone, so no routine overwrites it.
  for (int slot : checked) rt.MarkStatus(slot, kStopText);
  spdlog::info("stop pass: {} threads ended, {} rows stopped", ended, checked.size());
}

void StopLogin(Runtime& rt) {
  const int rows = rt.list().RowCount();
  for (int r = 1; r <= rows; ++r) {
    if (rt.tables.SlotStatus.Get(r) != kStopText) rt.list().SetStatus(r, kStopLoginText);
  }
}

}  // namespace orvane
