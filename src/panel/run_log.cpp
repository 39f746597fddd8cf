#include "panel/run_log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>

namespace orvane {

StatusLog::StatusLog(FormModel& form) : form_(form) {
  subscription_ = form_.notifier.Subscribe([](const FormChange& change) {
    if (change.kind != FormChangeKind::Cell || change.column < AccountList::kStatusColumn) return;
    if (change.column == AccountList::kStatusColumn) {
      spdlog::info("slot {} status: {}", change.row, change.text);
    } else {
      spdlog::info("slot {} column {}: {}", change.row, change.column, change.text);
    }
  });
}

StatusLog::~StatusLog() { form_.notifier.Unsubscribe(subscription_); }

std::string OpenRunLog(const std::string& folder) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
  const std::filesystem::path path =
      std::filesystem::path(folder) / (std::string("orvane-") + stamp + "-" +
                                       std::to_string(::getpid()) + ".log");

  std::vector<spdlog::sink_ptr> sinks{std::make_shared<spdlog::sinks::stderr_color_sink_mt>()};
  std::string opened;
  std::string failure;
  try {
    std::filesystem::create_directories(folder);
    sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(path.string(), true));
    opened = path.string();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  auto logger = std::make_shared<spdlog::logger>("orvane", sinks.begin(), sinks.end());
  logger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] [t%t] %v");
  logger->flush_on(spdlog::level::warn);
  spdlog::set_default_logger(logger);
  spdlog::flush_every(std::chrono::seconds(1));
  if (opened.empty()) {
    spdlog::error("the run's log file {} cannot be opened: {}", path.string(), failure);
  } else {
    spdlog::info("run log {}", opened);
  }
  return opened;
}

}  // namespace orvane
