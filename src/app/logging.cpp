#include "app/logging.h"

#ifdef _WIN32
#include <windows.h>
#include <shlobj.h>
#else
#include <unistd.h>
#endif

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace fs = std::filesystem;

namespace orvane {

namespace {

#ifdef _WIN32
// The user's local application data, as Windows programs keep their logs.
fs::path LogFolder() {
  PWSTR local = nullptr;
  fs::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local))) {
    folder = fs::path(local) / L"Orvane" / L"logs";
  }
  CoTaskMemFree(local);
  return folder;
}

unsigned long ProcessId() { return GetCurrentProcessId(); }
#else
fs::path LogFolder() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) return fs::path(state) / "orvane" / "logs";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "state" / "orvane" / "logs";
  return {};
}

long ProcessId() { return long(::getpid()); }
#endif

}  // namespace

fs::path StartRunLog() {
  auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  console->set_level(spdlog::level::warn);
  std::vector<spdlog::sink_ptr> sinks = {console};

  const fs::path folder = LogFolder();
  fs::path file;
  if (!folder.empty()) {
    std::error_code error;
    fs::create_directories(folder, error);
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    file = folder / (std::string("run-") + stamp + "-" + std::to_string(ProcessId()) + ".log");
    try {
      sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string()));
    } catch (const spdlog::spdlog_ex&) {
      file.clear();
    }
  }
  auto logger = std::make_shared<spdlog::logger>("orvane", sinks.begin(), sinks.end());
  logger->set_level(spdlog::level::info);
  logger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] [t%t] %v");
  logger->flush_on(spdlog::level::warn);
  spdlog::set_default_logger(logger);
  spdlog::flush_every(std::chrono::seconds(2));
  return file;
}

}  // namespace orvane
