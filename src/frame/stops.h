// The three stop operations: stop all, the stop pass it starts, and stop login.
#pragma once

#include "frame/runtime.h"

namespace orvane {

// Handler of 全部停止. Before any login (no game windows) every row is marked "停止" under
// StatusLock; in every case the stop pass then runs on a thread of its own.
void StopAll(Runtime& rt);

// Ends every live worker and companion thread whose slot's row is checked, then shows "停止" in
// the status column and SlotStatus entry of every checked row.
void StopWorkersPass(Runtime& rt);

// Handler of 停止登录: rows not already stopped show "停止打开"; SlotStatus is left as it is.
void StopLogin(Runtime& rt);

inline constexpr const char* kStopLoginText = "停止打开";

}  // namespace orvane
