#include "panel/run_log.h"

#include <spdlog/spdlog.h>

namespace orvane {

StatusLog::StatusLog(FormModel& form) : form_(form) {
  subscription_ = form_.notifier.Subscribe([](const FormChange& change) {
    if (change.kind != FormChangeKind::Cell || change.column < AccountList::kStatusColumn) return;
    if (!change.changed) return;
    if (change.column == AccountList::kStatusColumn) {
      spdlog::info("slot {} status: {}", change.row, change.text);
    } else {
      spdlog::info("slot {} column {}: {}", change.row, change.column, change.text);
    }
  });
}

StatusLog::~StatusLog() { form_.notifier.Unsubscribe(subscription_); }

}  // namespace orvane
