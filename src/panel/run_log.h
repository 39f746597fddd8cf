// Every status written into a row goes into the run's log, with its slot.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "panel/form_model.h"

namespace orvane {

// While it lives, every write into the status column (and the unseen column after it) is logged
// with the row's slot. Other columns are never logged: the password column is among them. A write
// that does not change the row's text is not logged again (a polling routine rewrites its status
// many times a second, on every slot).
class StatusLog {
 public:
  explicit StatusLog(FormModel& form);
  ~StatusLog();
  StatusLog(const StatusLog&) = delete;
  StatusLog& operator=(const StatusLog&) = delete;

 private:
  FormModel& form_;
  int subscription_;
  std::mutex mutex_;
  std::map<std::pair<int, int>, std::string> last_;  // (row, column) → last text logged
};

}  // namespace orvane
