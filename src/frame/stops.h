// The three stop operations: stop all, the stop pass it starts, and stop login.
#pragma once

#include <set>
#include <vector>

#include "frame/runtime.h"

namespace orvane {

// Handler of 全部停止. Before any login (no game windows) every row is marked "停止" under
// StatusLock; in every case the stop pass then runs on a thread of its own.
void StopAll(Runtime& rt);

// What one stop pass is to end, taken when 全部停止 is pressed: the checked rows, and the threads of
// their slots living at that moment. Taking it also asks those slots' routines to stop (their
// SlotStatus reads "停止"), so routines that test it see the request at once.
struct StopPassScope {
  std::set<int> checked;
  std::vector<ThreadHandle> threads;
  uint64_t start_markings = 0;  // Runtime::StartMarkings() when it was taken
};
StopPassScope BeginStopPass(Runtime& rt);

// Ends the scope's threads and the companions they start while ending, then shows "停止" in the
// status column and SlotStatus entry of every checked row. A row that a task button started again
// after the press keeps its new marking, and its new workers run on.
void FinishStopPass(Runtime& rt, const StopPassScope& scope);

// Both at once, on the calling thread.
void StopWorkersPass(Runtime& rt);

// Handler of 停止登录: rows not already stopped show "停止打开"; SlotStatus is left as it is.
void StopLogin(Runtime& rt);

inline constexpr const char* kStopLoginText = "停止打开";

}  // namespace orvane
