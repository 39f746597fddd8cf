// Process services: the running processes with their image names, starting a program, waiting for
// it to come up, ending it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform {

struct ProcessEntry {
  int64_t pid = 0;
  // The executable's file name without its folder, as the process was started ("zhengtu.dat").
  std::string image_name;
};

// Every live process (zombies are left out), by ascending id; nullopt when the process table cannot
// be read.
std::optional<std::vector<ProcessEntry>> ListProcesses();

// False when the process shows its windows on another desktop of this machine than ours (on X11:
// its DISPLAY names another display than our DISPLAY), so we can neither see nor drive them; true
// otherwise, also when either side names no display or its environment cannot be read.
bool OnOurDesktop(int64_t pid);

// True while `pid` names a live process (not a zombie).
bool ProcessAlive(int64_t pid);

// Starts `program` (argv[0] is `program`, then `args`) in `working_folder` ("" keeps ours), without a
// shell, inheriting no descriptor of ours (its standard streams are
// /dev/null). The new process is not our child: it outlives us and is reaped by the system. Returns
// its id, or nullopt with the reason in `error`. `environment` ("NAME=value" entries) is set in the
// program's environment over ours.
std::optional<int64_t> StartProgram(const std::string& program, const std::vector<std::string>& args,
                                    const std::string& working_folder,
                                    const std::vector<std::string>& environment, std::string* error);

// The same with our environment as it is.
inline std::optional<int64_t> StartProgram(const std::string& program, const std::vector<std::string>& args,
                                           const std::string& working_folder, std::string* error = nullptr) {
  return StartProgram(program, args, working_folder, {}, error);
}

// Runs `program` (argv[0] is `program`, then `args`) without a shell, with our environment, and
// waits for it to end (on Windows with its window hidden, inheriting no handle of ours). Its exit
// code; nothing, with the reason in `error`, when it could not be started.
std::optional<int> RunProgramAndWait(const std::string& program, const std::vector<std::string>& args,
                                     std::string* error = nullptr);

// The program `name` as a shell finds it in the folders of PATH (on Windows also `name`.exe); ""
// when no folder has it.
std::string FindProgramInPath(const std::string& name);

enum class IdleWait { Idle, TimedOut, Failed };

// Best effort: waits, at most `timeout_ms`, until the process shows a top-level window and its main
// thread sleeps. Failed when the process is gone or there is no display to look at.
IdleWait WaitForInputIdle(int64_t pid, int timeout_ms);

// Ends the process at once (SIGKILL). False when there is no such process, it may not be ended, or
// `pid` is not a single process (0, 1 and negative ids are refused).
bool EndProcess(int64_t pid);

}  // namespace orvane::platform
