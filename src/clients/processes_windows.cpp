#include "clients/processes_windows.h"

#include <spdlog/spdlog.h>

#include "frame/start_loop.h"
#include "platform/processes.h"

namespace orvane {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

int ListProcessesByName(const std::string& name, std::vector<ProcessId>& list) {
  list.clear();
  const auto processes = platform::ListProcesses();
  if (!processes) return -1;
  const std::string wanted = Lower(name);
  for (const auto& process : *processes) {
    // Clients of another desktop on this machine (another operator's, a test's) are not ours:
    // their windows are out of our reach.
    if (Lower(process.image_name) == wanted && platform::OnOurDesktop(process.pid)) {
      list.push_back(process.pid);
    }
  }
  return static_cast<int>(list.size());
}

int ListProcessesByName(const std::string& name, GrowingList<ProcessId>& list) {
  std::vector<ProcessId> found;
  const int count = ListProcessesByName(name, found);
  list.Replace(std::move(found));
  return count;
}

int EnumerateWindows(std::vector<WindowRecord>& records) {
  std::vector<WindowRecord> found = platform::ListTopLevelWindows();
  records.insert(records.end(), found.begin(), found.end());
  return static_cast<int>(found.size());
}

WindowHandle FindProcessWindow(ProcessId pid) {
  if (pid <= 0) return 0;  // 0 is also what a record of a window with no known owner carries
  std::vector<WindowRecord> records;
  EnumerateWindows(records);
  for (const WindowRecord& record : records) {
    if (record.process_id == pid) return platform::RootOwner(record.window);
  }
  return 0;
}

std::vector<WindowHandle> FindProcessWindows(const std::vector<ProcessId>& pids) {
  std::vector<WindowRecord> records;
  EnumerateWindows(records);
  std::vector<WindowHandle> windows;
  windows.reserve(pids.size());
  for (ProcessId pid : pids) {
    WindowHandle window = 0;
    if (pid > 0) {
      for (const WindowRecord& record : records) {
        if (record.process_id != pid) continue;
        window = platform::RootOwner(record.window);
        break;
      }
    }
    windows.push_back(window);
  }
  return windows;
}

void NumberGameWindows(Runtime& rt) {
  const int count = rt.tables.SlotWindows.Count();
  for (int i = 1; i <= count; ++i) {
    const WindowHandle window = rt.tables.SlotWindows.At(i);
    if (!platform::SetWindowTitle(window, std::to_string(i))) {
      spdlog::warn("NumberGameWindows: window {} ({:#x}) was not renamed", i, window);
    }
  }
}

void CloseCheckedGames(Runtime& rt) {
  const int count = rt.tables.SlotWindows.Count();
  for (int i = 1; i <= count; ++i) {
    if (i > rt.list().RowCount() || !rt.list().IsChecked(i)) continue;
    MarkSlotStarted(rt, i);
    if (i > rt.tables.SlotProcessIds.Count()) {
      spdlog::info("CloseCheckedGames: row {} has no game process to end", i);
      continue;
    }
    EndProcess(rt.tables.SlotProcessIds.At(i));
  }
}

bool EndProcess(ProcessId pid) { return platform::EndProcess(pid); }

}  // namespace orvane
