// Misses in a row of each search on each slot, for the stuck-search line of the run log.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace orvane {

class SearchStreaks {
 public:
  // Misses of one search in a row after which the run log says it is stuck; 0: never.
  static constexpr int kDefaultLimit = 200;

  // Counts a miss of the search `key` on `slot`; true exactly once per streak, on the miss that
  // makes it `limit` long (so the caller writes one line, then nothing until a hit starts anew).
  bool Miss(int slot, uint64_t key, int limit);
  // A hit ends the search's streak.
  void Hit(int slot, uint64_t key);

 private:
  // Searches whose region is computed are many: a slot keeps at most this many streaks, and
  // starts counting anew when it would keep more.
  static constexpr std::size_t kMaxPerSlot = 1024;
  std::mutex mutex_;
  std::unordered_map<int, std::unordered_map<uint64_t, int>> counts_;
};

}  // namespace orvane
