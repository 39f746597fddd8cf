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
  // Taken now, on the pressing thread: a button pressed after this one starts workers the pass
  // leaves alone, however late the pass's own thread gets going.
  rt.RunBackground([&rt, scope = BeginStopPass(rt)] { FinishStopPass(rt, scope); });
}

StopPassScope BeginStopPass(Runtime& rt) {
  StopPassScope scope;
  scope.start_markings = rt.StartMarkings();
  const int rows = rt.list().RowCount();
  for (int r = 1; r <= rows; ++r) {
    if (rt.list().IsChecked(r)) scope.checked.insert(r);
  }
  // Cooperative first: routines that test their slot's status see the request at once.
  for (int slot : scope.checked) {
    if (slot <= kSlotCount) rt.tables.SlotStatus.Set(slot, kStopText);
  }
  for (const ThreadHandle& thread : rt.workers.Live()) {
    if (scope.checked.count(thread->slot()) > 0) scope.threads.push_back(thread);
  }
  return scope;
}

void FinishStopPass(Runtime& rt, const StopPassScope& scope) {
  const int ended = rt.workers.EndThreads(scope.threads);
  // Written after the threads have gone, so no routine overwrites it.
  int stopped = 0;
  for (int slot : scope.checked) {
    if (rt.StartMarkedSince(slot, scope.start_markings)) {
      spdlog::info("stop pass: row {} was started again meanwhile and runs on", slot);
      continue;
    }
    rt.MarkStatus(slot, kStopText);
    ++stopped;
  }
  spdlog::info("stop pass: {} threads ended, {} rows stopped", ended, stopped);
}

void StopWorkersPass(Runtime& rt) { FinishStopPass(rt, BeginStopPass(rt)); }

void StopLogin(Runtime& rt) {
  const int rows = rt.list().RowCount();
  for (int r = 1; r <= rows; ++r) {
    if (rt.tables.SlotStatus.Get(r) != kStopText) rt.list().SetStatus(r, kStopLoginText);
  }
}

}  // namespace orvane
