// The run's log: one file per run, and every status written into a row, with its slot.
#pragma once

#include <string>

#include "panel/form_model.h"

namespace orvane {

// While it lives, every write into the status column (and the unseen column after it) is logged
// with the row's slot. Other columns are never logged: the password column is among them.
class StatusLog {
 public:
  explicit StatusLog(FormModel& form);
  ~StatusLog();
  StatusLog(const StatusLog&) = delete;
  StatusLog& operator=(const StatusLog&) = delete;

 private:
  FormModel& form_;
  int subscription_;
};

// Makes a new file "orvane-<date>-<time>-<pid>.log" in `folder` (created when missing) the
// default log, beside the standard error stream, with time and thread on every line. Returns the
// file's path, or "" when it could not be opened (then only standard error is used, and that is
// said there).
std::string OpenRunLog(const std::string& folder);

}  // namespace orvane
