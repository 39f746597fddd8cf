// Processes from a Toolhelp snapshot; programs started with CreateProcessW, inheriting no handle.
#include "platform/processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cwctype>

#include "platform/win32/command_line.h"
#include "platform/win32/utf16.h"

namespace orvane::platform {
namespace {

using win32::ErrorText;
using win32::Utf8;
using win32::Wide;

// Quotes one argument so that the usual C runtime parsing yields it again unchanged. An empty
// argument is written as "", or it would vanish from the line.
void AppendArgument(std::wstring& line, const std::wstring& arg) {
  if (!line.empty()) line += L' ';
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only in front of a quote, so a run is held back until the next
    // character is known. Before a quote, n of them become 2n+1: one backslash and a quote are
    // written as three backslashes and a quote. Before anything else they stay as they are.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// The variable name in upper case, because Windows ignores case in these names: "Path=..." and
// "PATH=..." must count as the same variable. An entry with no '=' after its first character is
// returned whole.
std::wstring NameOf(std::wstring_view entry) {
  // Entries such as "=C:=C:\folder" start with '=': their name runs to the second one.
  const size_t eq = entry.find(L'=', 1);
  std::wstring name(entry.substr(0, eq));
  for (wchar_t& c : name) c = wchar_t(std::towupper(c));
  return name;
}

// Our environment less the names `environment` sets, then those: a block for CreateProcessW.
std::wstring EnvironmentBlock(const std::vector<std::string>& environment) {
  std::vector<std::wstring> set;
  std::vector<std::wstring> set_names;
  for (const std::string& entry : environment) {
    // An entry without '=' sets nothing and is left out of the block.
    if (entry.find('=') == std::string::npos) continue;
    set.push_back(Wide(entry));
    set_names.push_back(NameOf(set.back()));
  }
  std::wstring block;
  // If our environment cannot be read, the block holds only the entries from `environment`.
  if (wchar_t* ours = GetEnvironmentStringsW()) {
    for (const wchar_t* e = ours; *e; e += wcslen(e) + 1) {
      const std::wstring_view entry(e);
      if (std::find(set_names.begin(), set_names.end(), NameOf(entry)) != set_names.end()) continue;
      block.append(entry);
      block += L'\0';
    }
    FreeEnvironmentStringsW(ours);
  }
  for (const std::wstring& entry : set) {
    block += entry;
    block += L'\0';
  }
  // Each entry ends in a null, and this further null marks the end of the block.
  block += L'\0';
  return block;
}

// Closes its handle on leaving scope and cannot be copied, so the handle has a single owner. The
// bool test looks only for null, which is how OpenProcess fails; a snapshot fails with
// INVALID_HANDLE_VALUE, so ListProcesses compares for that itself.
struct Handle {
  HANDLE h = nullptr;
  explicit Handle(HANDLE handle) : h(handle) {}
  ~Handle() {
    if (h) CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  explicit operator bool() const { return h != nullptr; }
};

HANDLE OpenProcessId(int64_t pid, DWORD access) {
  // The range check comes before the narrowing: 4294967300 cast to DWORD would become 4 and name
  // another process.
  if (pid <= 0 || pid > int64_t(MAXDWORD)) return nullptr;
  return OpenProcess(access, FALSE, DWORD(pid));
}

}  // namespace

// The program goes first because the started process expects its own name as argument zero.
std::wstring win32::CommandLineOf(const std::wstring& program, const std::vector<std::string>& args) {
  std::wstring line;
  AppendArgument(line, program);
  for (const std::string& arg : args) AppendArgument(line, Wide(arg));
  return line;
}

// Nothing is returned when the snapshot fails, so a caller can tell that from an empty list.
// Entries come sorted by process id.
std::optional<std::vector<ProcessEntry>> ListProcesses() {
  const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (snapshot.h == INVALID_HANDLE_VALUE) {
    spdlog::error("processes: cannot take a process snapshot: {}", ErrorText(GetLastError()));
    return std::nullopt;
  }
  std::vector<ProcessEntry> entries;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the structure's size is set beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.h, &entry); more; more = Process32NextW(snapshot.h, &entry)) {
    if (entry.th32ProcessID == 0) continue;  // the idle process is no program
    entries.push_back({int64_t(entry.th32ProcessID), Utf8(entry.szExeFile)});
  }
  std::sort(entries.begin(), entries.end(),
            [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
  return entries;
}

// False only when both sessions are known and differ; an id out of range or a failed lookup
// answers true.
bool OnOurDesktop(int64_t pid) {
  // A process of another session (another user logged on, a service) shows its windows elsewhere.
  DWORD ours = 0, theirs = 0;
  if (pid <= 0 || pid > int64_t(MAXDWORD)) return true;
  if (!ProcessIdToSessionId(GetCurrentProcessId(), &ours) || !ProcessIdToSessionId(DWORD(pid), &theirs)) {
    return true;
  }
  return ours == theirs;
}

// An ended process can still be opened while someone holds a handle to it, so the exit code is
// examined too. A process that cannot be opened counts as not alive.
bool ProcessAlive(int64_t pid) {
  const Handle process(OpenProcessId(pid, PROCESS_QUERY_LIMITED_INFORMATION));
  DWORD code = 0;
  return process && GetExitCodeProcess(process.h, &code) && code == STILL_ACTIVE;
}

// Returns the process id as soon as the process is created, without waiting for it. A failure is
// logged, and its reason is put in `error` when that is given.
std::optional<int64_t> StartProgram(const std::string& program, const std::vector<std::string>& args,
                                    const std::string& working_folder,
                                    const std::vector<std::string>& environment, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<int64_t> {
    spdlog::warn("processes: cannot start '{}': {}", program, why);
    if (error) *error = why;
    return std::nullopt;
  };
  if (program.empty()) return fail("no program given");
  const std::wstring application = Wide(program);
  // Not const, because CreateProcessW may write into the command line buffer.
  std::wstring line = win32::CommandLineOf(application, args);
  const std::wstring folder = Wide(working_folder);
  std::wstring block = EnvironmentBlock(environment);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // No handle of ours is inherited, and the program gets no console of ours: its standard streams
  // lead nowhere, as /dev/null on Linux.
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP;
  if (!CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, /*bInheritHandles=*/FALSE, flags,
                      block.data(), folder.empty() ? nullptr : folder.c_str(), &startup, &started)) {
    const DWORD code = GetLastError();
    // This code concerns the working folder, so the message names the folder; otherwise the
    // program would seem to be at fault.
    if (code == ERROR_DIRECTORY) return fail("working folder '" + working_folder + "': " + ErrorText(code));
    return fail(ErrorText(code));
  }
  // Closing these handles does not end the program; it only gives up our references to it.
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  spdlog::info("processes: started '{}' as {} in '{}'", program, started.dwProcessId, working_folder);
  return int64_t(started.dwProcessId);
}

// Blocks without a time limit until the program ends. Any exit code is returned as a value;
// nothing is returned only when the program could not be started. The child gets our environment
// and current folder, since both are passed as null.
std::optional<int> RunProgramAndWait(const std::string& program, const std::vector<std::string>& args,
                                     std::string* error) {
  const std::wstring application = Wide(program);
  std::wstring line = win32::CommandLineOf(application, args);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // SW_HIDE asks a windowed program to start hidden; CREATE_NO_WINDOW below does the same for a
  // console.
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, /*bInheritHandles=*/FALSE,
                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started)) {
    if (error) *error = ErrorText(GetLastError());
    return std::nullopt;
  }
  CloseHandle(started.hThread);
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(started.hProcess, &code);
  CloseHandle(started.hProcess);
  return int(code);
}

std::string FindProgramInPath(const std::string& name) {
  // The first call returns the size with the closing null, the second the length without it, hence
  // the resize. An unset PATH gives 0 and ends in an empty result.
  const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  std::wstring path(size, L'\0');
  path.resize(GetEnvironmentVariableW(L"PATH", path.data(), size));
  const std::wstring wide = Wide(name);
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(L';', start);
    if (end == std::wstring::npos) end = path.size();
    std::wstring folder = path.substr(start, end - start);
    start = end + 1;
    // A PATH entry may be wrapped in quotes, which are not part of the folder name.
    if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') folder = folder.substr(1, folder.size() - 2);
    if (folder.empty()) continue;
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    // The name as given is tried before the one with ".exe", folder by folder, so an earlier
    // folder wins whichever form it holds.
    for (const std::wstring& candidate : {folder + wide, folder + wide + L".exe"}) {
      const DWORD attributes = GetFileAttributesW(candidate.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return Utf8(candidate);
    }
  }
  return {};
}

IdleWait WaitForInputIdle(int64_t pid, int timeout_ms) {
  const Handle process(OpenProcessId(pid, SYNCHRONIZE | PROCESS_QUERY_INFORMATION));
  if (!process) return IdleWait::Failed;
  DWORD code = 0;
  if (!GetExitCodeProcess(process.h, &code) || code != STILL_ACTIVE) return IdleWait::Failed;
  // The leading :: reaches the Win32 function; without it this function's own name would hide it.
  // Negative timeouts become 0, because -1 as a DWORD would mean INFINITE.
  switch (::WaitForInputIdle(process.h, DWORD(std::max(timeout_ms, 0)))) {
    case 0: return IdleWait::Idle;
    case WAIT_TIMEOUT: return IdleWait::TimedOut;
    default: return IdleWait::Failed;  // a program without a message queue, or gone meanwhile
  }
}

bool EndProcess(int64_t pid) {
  // 0 is the idle process and 4 the system: never ours to end.
  if (pid <= 4 || pid > int64_t(MAXDWORD)) {
    spdlog::warn("processes: refusing to end process id {}", pid);
    return false;
  }
  const Handle process(OpenProcessId(pid, PROCESS_TERMINATE));
  // TerminateProcess only starts the ending, with exit code 1, so the process may still be seen
  // for a moment after this returns true.
  if (!process || !TerminateProcess(process.h, 1)) {
    spdlog::warn("processes: cannot end {}: {}", pid, ErrorText(GetLastError()));
    return false;
  }
  spdlog::info("processes: ended {}", pid);
  return true;
}

}  // namespace orvane::platform
