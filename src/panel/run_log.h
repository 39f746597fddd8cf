// Every status written into a row goes into the run's log, with its slot.
#pragma once

#include "form/form_model.h"

namespace orvane {

// While it lives, every write into the status column (and the unseen column after it) that changes
// the row's text is logged with the row's slot (a polling routine rewrites its status many times a
// second, on every slot; a repeat is not logged again). Other columns are never logged: the password
// column is among them. Its listener holds no state of its own, so a status write still in flight
// when the log is destroyed (the window closing while 200 workers write) touches nothing freed.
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
