// The ten task buttons: which list keeps their handles, how they mark rows, what their workers run
// and how far apart the workers start.
#pragma once

#include <span>
#include <string_view>

#include "frame/start_loop.h"
#include "tasks/dispatch.h"

namespace orvane {

struct TaskButton {
  const char* name;     // form name
  const char* caption;
  ThreadList list;
  Marking marking;
  SlotRoutine worker;
  int64_t spacing;      // ms after every row
};

std::span<const TaskButton> TaskButtons();
const TaskButton* FindTaskButton(std::string_view name);

// The start loop of the button, on the calling (window) thread.
void PressTaskButton(Runtime& rt, const TaskButton& button);

// The worker of 测试: reseeds, draws a number from 1 to 10 and ends. Returns the number.
int TestWorker(Runtime& rt, int slot);
// TestWorker as the button's thread entry.
void RunTestWorker(Runtime& rt, int slot);

}  // namespace orvane
