#pragma once

#include <filesystem>

namespace orvane {

// One log file per run (on Linux in $XDG_STATE_HOME/orvane/logs, else ~/.local/state/orvane/logs;
// on Windows in %LOCALAPPDATA%\Orvane\logs), and warnings and errors on stderr. Returns the file's path (empty when only stderr could be used).
std::filesystem::path StartRunLog();

}  // namespace orvane
