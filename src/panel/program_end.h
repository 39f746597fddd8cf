// Ending the program at once, for the errors after which the panel cannot go on (a malformed
// account file). Tests replace the hook and record the end instead.
#pragma once

#include <functional>

namespace orvane {

using ProgramEndHook = std::function<void(int exit_code)>;

// An empty hook restores the default: flush the log and end the process without unwinding, since
// workers may still be running and nothing they use must be torn down under them.
void SetProgramEndHook(ProgramEndHook hook);
// Ends the program through the hook. Returns only when a replaced hook returns.
void EndProgram(int exit_code);

}  // namespace orvane
