#include "frame/start_loop.h"

#include <spdlog/spdlog.h>

#include "frame/timing.h"

namespace orvane {

GrowingList<ThreadHandle>& HandleList(Runtime& rt, ThreadList list) {
  return list == ThreadList::Aux ? rt.tables.AuxThreads : rt.tables.TaskThreads;
}

void MarkSlotStarted(Runtime& rt, int slot) {
  rt.NoteStartMarking(slot);
  rt.MarkStatus(slot, kSlotStartedText);
}

void RunMarking(Runtime& rt, const Marking& marking, int row) {
  rt.NoteStartMarking(row);
  rt.MarkStatus(row, marking.kind == Marking::SlotStarted ? std::string(kSlotStartedText) : marking.text);
  if (marking.pause_after > 0) PreciseDelay(rt.clock, marking.pause_after);
}

void StartCheckedWorkers(Runtime& rt, ThreadList list, const WorkerEntry& entry,
                         const Marking& marking, int64_t spacing) {
  GrowingList<ThreadHandle>& handles = HandleList(rt, list);
  handles.Clear();
  rt.ClearLastStarted();
  const uint64_t stops = rt.StopPresses();
  const int windows = rt.tables.SlotWindows.Count();
  for (int i = 1; i <= windows; ++i) {
    // The list may hold fewer rows than there are windows; such a slot has no row to be checked.
    if (i <= rt.list().RowCount() && rt.list().IsChecked(i)) {
      if (rt.StopPresses() != stops) {
        spdlog::info("start loop ended by 全部停止 before row {}", i);
        return;
      }
      RunMarking(rt, marking, i);
      if (rt.StopPresses() != stops) {  // pressed during the marking's pause
        spdlog::info("start loop ended by 全部停止 before row {}", i);
        return;
      }
      rt.NoteStarted(rt.StartListedThread(handles, entry, i));
    }
    PreciseDelay(rt.clock, spacing);
  }
}

}  // namespace orvane
