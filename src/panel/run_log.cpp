#include "panel/run_log.h"

#include <spdlog/spdlog.h>

namespace orvane {

StatusLog::StatusLog(FormModel& form) : form_(form) {
  subscription_ = form_.notifier.Subscribe([this](const FormChange& change) {
    if (change.kind == FormChangeKind::Rows) {  // a new list: every row's text starts anew
      std::lock_guard lock(mutex_);
      last_.clear();
      return;
    }
    if (change.kind != FormChangeKind::Cell || change.column < AccountList::kStatusColumn) return;
    {
      std::lock_guard lock(mutex_);
      std::string& last = last_[{change.row, change.column}];
      if (last == change.text) return;
      last = change.text;
    }
    if (change.column == AccountList::kStatusColumn) {
      spdlog::info("slot {} status: {}", change.row, change.text);
    } else {
      spdlog::info("slot {} column {}: {}", change.row, change.column, change.text);
    }
  });
}

StatusLog::~StatusLog() { form_.notifier.Unsubscribe(subscription_); }

}  // namespace orvane
