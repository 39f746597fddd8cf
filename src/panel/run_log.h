// Every status written into a row goes into the run's log, with its slot.
#pragma once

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

}  // namespace orvane
