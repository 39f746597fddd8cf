// Family dispatchers: the selector's item text chooses the routine a worker runs.
#pragma once

#include <span>

#include "automation/slot.h"
#include "frame/runtime.h"

namespace orvane {

// A worker's entry: a dispatcher, or the test worker.
using SlotRoutine = void (*)(Runtime& rt, int slot);
// A routine of a family, written in the step notation.
using Routine = void (*)(const Slot& s);

struct RoutineEntry {
  const char* item;            // the selector's item text
  Routine routine;
  const char* closing_status;  // written into the row when the routine returns; null for none
};

// Starts `routine` for the slot on a thread of its own beside the worker, and keeps its handle in
// TaskThreads so the stop pass ends it with the slot.
void StartCompanion(const Slot& s, Routine routine);

// Reads the selector once and runs the routine of its item. An item with no routine (or no item
// chosen) runs nothing and the worker ends.
void Dispatch(Runtime& rt, int slot, const Selector& selector, std::span<const RoutineEntry> table);

// The dispatchers of the task families, one per selector.
void TerritoryDispatcher(Runtime& rt, int slot);     // 组合框3
void GroupDispatcher(Runtime& rt, int slot);         // 组合框1
void QuestlineDispatcher(Runtime& rt, int slot);     // 组合框5
void ArenaDispatcher(Runtime& rt, int slot);         // 组合框2
void ExchangeDispatcher(Runtime& rt, int slot);      // 组合框15
void FourthTierDispatcher(Runtime& rt, int slot);    // 组合框11
void FamilyDispatcher(Runtime& rt, int slot);        // 组合框12
void BrotherhoodDispatcher(Runtime& rt, int slot);   // 组合框9
void KeysDispatcher(Runtime& rt, int slot);          // 组合框10

}  // namespace orvane
