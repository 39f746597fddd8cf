#include "frame/start_loop.h"

#include "frame/timing.h"

namespace orvane {

GrowingList<ThreadHandle>& HandleList(Runtime& rt, ThreadList list) {
  return list == ThreadList::Aux ? rt.tables.AuxThreads : rt.tables.TaskThreads;
}

void MarkSlotStarted(Runtime& rt, int slot) {
  const int rows = rt.list().RowCount();
  for (int r = 1; r <= rows; ++r) {
    if (rt.list().IsChecked(r)) rt.MarkStatus(slot, "开始运行");
    PreciseDelay(rt.clock, 10);
  }
}

void MarkCheckedRows(Runtime& rt, const std::string& text) {
  const int rows = rt.list().RowCount();
  for (int r = 1; r <= rows; ++r) {
    if (rt.list().IsChecked(r)) rt.MarkStatus(r, text);
    PreciseDelay(rt.clock, 50);
  }
}

void RunMarking(Runtime& rt, const Marking& marking, int slot) {
  if (marking.kind == Marking::SlotStarted) {
    MarkSlotStarted(rt, slot);
  } else {
    MarkCheckedRows(rt, marking.text);
  }
  if (marking.pause_after > 0) PreciseDelay(rt.clock, marking.pause_after);
}

void StartCheckedWorkers(Runtime& rt, ThreadList list, const WorkerEntry& entry,
                         const Marking& marking, int64_t spacing) {
  GrowingList<ThreadHandle>& handles = HandleList(rt, list);
  handles.Clear();
  const int windows = rt.tables.SlotWindows.Count();
  for (int i = 1; i <= windows; ++i) {
    // The list may hold fewer rows than there are windows; such a slot has no row to be checked.
    if (i <= rt.list().RowCount() && rt.list().IsChecked(i)) {
      RunMarking(rt, marking, i);
      handles.Append(rt.StartThread(entry, i));
    }
    PreciseDelay(rt.clock, spacing);
  }
}

}  // namespace orvane
