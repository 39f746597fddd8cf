#include "app/logging.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace fs = std::filesystem;

namespace orvane {

fs::path StartRunLog() {
  auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  console->set_level(spdlog::level::warn);
  std::vector<spdlog::sink_ptr> sinks = {console};

  fs::path folder;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) {
    folder = fs::path(state) / "orvane" / "logs";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = fs::path(home) / ".local" / "state" / "orvane" / "logs";
  }
  fs::path file;
  if (!folder.empty()) {
    std::error_code error;
    fs::create_directories(folder, error);
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    file = folder / (std::string("run-") + stamp + "-" + std::to_string(::getpid()) + ".log");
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
