// Game processes and windows: finding the game clients by image name and their windows by owning
// process, and the two panel buttons that act on running clients.
#pragma once

#include <string>
#include <vector>

#include "frame/runtime.h"
#include "platform/windows.h"

namespace orvane {

// The game client's image name, compared without regard to letter case.
inline constexpr const char* kGameImageName = "zhengtu.dat";

// Window handle, owning process and thread, title and class name of one top-level window.
using WindowRecord = platform::WindowRecord;

// Empties `list`, appends the id of every running process whose image name equals `name` (ASCII
// letters compared without case) on our desktop (platform::OnOurDesktop), in process-table order,
// and returns the count; -1 when the process table cannot be read.
int ListProcessesByName(const std::string& name, std::vector<ProcessId>& list);
// The same into a table list (SlotProcessIds), replaced in one step.
int ListProcessesByName(const std::string& name, GrowingList<ProcessId>& list);

// Appends one record per top-level window, in enumeration order (topmost first); returns the count
// appended.
int EnumerateWindows(std::vector<WindowRecord>& records);

// The root owner of the first enumerated window of process `pid`; 0 when it has none.
WindowHandle FindProcessWindow(ProcessId pid);
// FindProcessWindow of each process in `pids`, in that order, from one enumeration of the windows:
// with 200 clients, one enumeration per process makes the login's look-up quadratic (40,000
// window records read over the X connection where 200 do).
std::vector<WindowHandle> FindProcessWindows(const std::vector<ProcessId>& pids);

// Handler of 开标题序号: the i-th window of SlotWindows gets the title "i".
void NumberGameWindows(Runtime& rt);

// Handler of 按钮2 (关所有游戏): for each row i up to the count of SlotWindows that is checked, marks
// it started and ends the i-th process of SlotProcessIds. The tables keep their entries.
void CloseCheckedGames(Runtime& rt);

// Ends one process; whether that succeeded.
bool EndProcess(ProcessId pid);

}  // namespace orvane
