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

inline constexpr const char* kSlotStartedText = "开始运行";

// Row `slot` shows "开始运行", mirrored into its SlotStatus entry.
void MarkSlotStarted(Runtime& rt, int slot);
// Row `row` shows the button's marking text (SlotStarted: "开始运行"), mirrored into SlotStatus,
// then the marking's pause.
void RunMarking(Runtime& rt, const Marking& marking, int row);

// One worker per checked row, up to the number of known game windows, `spacing` ms apart. Each
// row is marked once, just before its worker starts; a worker's handle is in `list` before its
// routine runs. A 全部停止 pressed while the loop runs (it runs nested in the loop's waits) ends
// the loop: no worker starts after the press.
void StartCheckedWorkers(Runtime& rt, ThreadList list, const WorkerEntry& entry,
                         const Marking& marking, int64_t spacing);

}  // namespace orvane
