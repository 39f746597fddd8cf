// The start loop behind every task button, and the row marking it does.
#pragma once

#include <cstdint>
#include <string>

#include "frame/runtime.h"

namespace orvane {

enum class ThreadList { Task, Aux };

// How a task button marks the rows it starts.
struct Marking {
  enum Kind { SlotStarted, CheckedRows } kind;
  std::string text;          // for CheckedRows
  int64_t pause_after = 0;   // a PreciseDelay after marking, 0 for none
};

GrowingList<ThreadHandle>& HandleList(Runtime& rt, ThreadList list);

// Row `slot` shows "开始运行", written once per checked row; lasts 10 ms per row of the list.
void MarkSlotStarted(Runtime& rt, int slot);
// Every checked row shows `text`, mirrored into its SlotStatus entry; lasts 50 ms per row.
void MarkCheckedRows(Runtime& rt, const std::string& text);
void RunMarking(Runtime& rt, const Marking& marking, int slot);

// One worker per checked row, up to the number of known game windows, `spacing` ms apart.
void StartCheckedWorkers(Runtime& rt, ThreadList list, const WorkerEntry& entry,
                         const Marking& marking, int64_t spacing);

}  // namespace orvane
