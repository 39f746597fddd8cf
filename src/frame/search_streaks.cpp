#include "frame/search_streaks.h"

namespace orvane {

bool SearchStreaks::Miss(int slot, uint64_t key, int limit) {
  if (limit <= 0) return false;
  std::lock_guard lock(mutex_);
  auto& slot_counts = counts_[slot];
  if (slot_counts.size() >= kMaxPerSlot && !slot_counts.count(key)) slot_counts.clear();
  return ++slot_counts[key] == limit;
}

void SearchStreaks::Hit(int slot, uint64_t key) {
  std::lock_guard lock(mutex_);
  if (auto it = counts_.find(slot); it != counts_.end()) it->second.erase(key);
}

}  // namespace orvane
