/*
 * Replaces sleeping with a jump of virtual time, logging each wait with its start time before the
 * hook sees it.
 */
#include "support/virtual_clock.h"

#include "frame/stop.h"

namespace orvane::testing {

void VirtualClock::Wait(int64_t ms, std::optional<WaitRange> range) {
  CheckStop();
  const ThreadRole& role = CurrentThreadRole();
  WaitRecord record{ms, range, role.slot, now_.load()};
  std::function<void(const WaitRecord&)> hook;
  {
    std::lock_guard lock(mutex_);
    waits_.push_back(record);
    // Copied so that the hook runs unlocked and may itself call Waits or OnWait.
    hook = hook_;
  }
  // An endless wait leaves time unmoved and skips the hook, so no timer or trace line comes from
  // it.
  if (ms < 0) {
    if (role.stop != nullptr) role.stop->WaitFor(-1);
    CheckStop();
    return;
  }
  now_ += static_cast<uint64_t>(ms);
  if (hook) hook(record);
  CheckStop();
}

std::vector<WaitRecord> VirtualClock::Waits() const {
  std::lock_guard lock(mutex_);
  return waits_;
}

int64_t VirtualClock::TotalWaited() const {
  int64_t total = 0;
  for (const WaitRecord& w : Waits()) {
    if (w.ms > 0) total += w.ms;
  }
  return total;
}

void VirtualClock::ClearWaits() {
  std::lock_guard lock(mutex_);
  waits_.clear();
}

void VirtualClock::OnWait(std::function<void(const WaitRecord&)> hook) {
  std::lock_guard lock(mutex_);
  hook_ = std::move(hook);
}

}  // namespace orvane::testing
