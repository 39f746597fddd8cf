/*
 * Runs the first table entry whose text equals the selector's, on the worker itself; a companion
 * routine gets its own listed thread instead.
 */
#include "tasks/dispatch.h"

#include <spdlog/spdlog.h>

namespace orvane {

void Dispatch(Runtime& rt, int slot, const Selector& selector, std::span<const RoutineEntry> table) {
  const std::string item = selector.Text();
  for (const RoutineEntry& entry : table) {
    if (item != entry.item) continue;
    entry.routine(Slot(rt, slot));
    if (entry.closing_status != nullptr) rt.list().SetStatus(slot, entry.closing_status);
    return;
  }
  spdlog::info("slot {}: {} item \"{}\" has nothing to run", slot, selector.name(), item);
}

void StartCompanion(const Slot& s, Routine routine) {
  Runtime& rt = s.rt();
  // The thread copies the routine pointer but only refers to rt, so rt must outlive it.
  rt.StartListedThread(rt.tables.TaskThreads, [&rt, routine](int slot) { routine(Slot(rt, slot)); },
                       s.number());
}

}  // namespace orvane
