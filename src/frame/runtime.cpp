#include "frame/runtime.h"

#include <spdlog/spdlog.h>

namespace orvane {

Runtime::Runtime(FormModel& form_model, Clock& clock_port)
    : form(form_model), clock(clock_port), workers([this](int slot) {
        if (slot <= list().RowCount()) list().SetStatus(slot, kWorkerFailedText);
      }) {
  // Build the logger registry here, before any worker thread can be the first to log.
  spdlog::default_logger_raw();
}

Runtime::~Runtime() {
  WaitForBackground();
  workers.EndWhere([](int) { return true; });
}

void Runtime::MarkStatus(int slot, const std::string& text) {
  list().SetStatus(slot, text);
  tables.SlotStatus.Set(slot, list().Status(slot));
}

void Runtime::RunBackground(std::function<void()> task) {
  std::lock_guard lock(background_mutex_);
  background_.emplace_back(std::move(task));
}

void Runtime::WaitForBackground() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(background_mutex_);
    threads.swap(background_);
  }
  for (auto& t : threads) t.join();
}

}  // namespace orvane
