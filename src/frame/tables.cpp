#include "frame/tables.h"

#include <spdlog/spdlog.h>

namespace orvane {

void LogRefusedIndex(const char* table, int64_t index, int64_t size) {
  spdlog::error("{}: element {} refused, valid are 1..{}", table, index, size);
}

void Tables::Release() {
  AuxThreads.Clear();
  SlotWindows.Clear();
  SlotStatus.Fill({});
  SlotAutomation.Fill({});
  TaskThreads.Clear();
  SlotProcessIds.Clear();
  AccountLines.Clear();
  SetupAutomation.Set({});
  NamePrefixText.Set({});
  SettingsDirectory.Set({});
  ProbeAutomation.Set({});
}

}  // namespace orvane
