// The process-wide tables through which the panel, the login and every worker share their state.
//
// Every element is read and replaced whole under its table's lock, so a reader sees the old or the
// new value, never a torn one. A slot outside 1..200 or an index past a list's end is refused with a
// logged error: a read gives the element type's empty value, a write does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvane {

class AutomationInstance;
class WorkerThread;

inline constexpr int kSlotCount = 200;

using WindowHandle = uint64_t;  // 0: no window
using ProcessId = int64_t;
using ThreadHandle = std::shared_ptr<WorkerThread>;  // null: a thread that could not be created
using AutomationRef = std::shared_ptr<AutomationInstance>;

void LogRefusedIndex(const char* table, int64_t index, int64_t size);

// A table of exactly 200 entries, indexed by slot 1..200.
template <typename T>
class SlotTable {
 public:
  explicit SlotTable(const char* name) : name_(name) {}

  T Get(int slot) const {
    std::lock_guard lock(mutex_);
    if (!Valid(slot)) return T{};
    return entries_[slot - 1];
  }
  bool Set(int slot, T value) {
    std::lock_guard lock(mutex_);
    if (!Valid(slot)) return false;
    entries_[slot - 1] = std::move(value);
    return true;
  }
  void Fill(const T& value) {
    std::lock_guard lock(mutex_);
    entries_.fill(value);
  }
  static constexpr int Size() { return kSlotCount; }

 private:
  bool Valid(int slot) const {
    if (slot >= 1 && slot <= kSlotCount) return true;
    LogRefusedIndex(name_, slot, kSlotCount);
    return false;
  }
  const char* name_;
  mutable std::mutex mutex_;
  std::array<T, kSlotCount> entries_{};
};

// A list that starts empty and is emptied and refilled by the operations that own it.
// Elements are numbered from 1, like the slots they usually stand for.
template <typename T>
class GrowingList {
 public:
  explicit GrowingList(const char* name) : name_(name) {}

  int Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(items_.size());
  }
  bool Empty() const { return Count() == 0; }
  T At(int index) const {
    std::lock_guard lock(mutex_);
    if (!Valid(index)) return T{};
    return items_[index - 1];
  }
  bool Set(int index, T value) {
    std::lock_guard lock(mutex_);
    if (!Valid(index)) return false;
    items_[index - 1] = std::move(value);
    return true;
  }
  // Returns the new element's number.
  int Append(T value) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(value));
    return static_cast<int>(items_.size());
  }
  // Emptying a thread list neither ends nor closes the threads it held.
  void Clear() { Replace({}); }
  void Replace(std::vector<T> items) {
    std::lock_guard lock(mutex_);
    items_.swap(items);
  }
  std::vector<T> Snapshot() const {
    std::lock_guard lock(mutex_);
    return items_;
  }

 private:
  bool Valid(int index) const {
    if (index >= 1 && index <= static_cast<int>(items_.size())) return true;
    LogRefusedIndex(name_, index, static_cast<int64_t>(items_.size()));
    return false;
  }
  const char* name_;
  mutable std::mutex mutex_;
  std::vector<T> items_;
};

template <typename T>
class SingleValue {
 public:
  T Get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void Set(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

struct Tables {
  SlotTable<AutomationRef> SlotAutomation{"SlotAutomation"};
  SlotTable<std::string> SlotStatus{"SlotStatus"};
  GrowingList<WindowHandle> SlotWindows{"SlotWindows"};
  GrowingList<ProcessId> SlotProcessIds{"SlotProcessIds"};
  GrowingList<std::string> AccountLines{"AccountLines"};
  GrowingList<ThreadHandle> TaskThreads{"TaskThreads"};
  GrowingList<ThreadHandle> AuxThreads{"AuxThreads"};
  SingleValue<AutomationRef> SetupAutomation;
  SingleValue<AutomationRef> ProbeAutomation;
  SingleValue<std::string> SettingsDirectory;
  SingleValue<std::string> NamePrefixText;
  // Held by the stop-all button around each row's status update.
  std::mutex StatusLock;

  // Releases every table, in the order the program has always released them at exit.
  void Release();
};

}  // namespace orvane
