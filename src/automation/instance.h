// AutomationInstance: one live object of the automation component.
//
// Calls on one instance are serialised (a slot's worker and its companion threads share it), and a
// worker whose thread has been ended unwinds before its next call, never inside one, so the instance
// stays usable. An instance whose object could not be created answers "" and 0 everywhere.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "automation/component_object.h"

namespace orvane {

class AutomationInstance {
 public:
  explicit AutomationInstance(std::unique_ptr<ComponentObject> object = nullptr);
  ~AutomationInstance();

  bool Empty() const { return object_ == nullptr; }
  // Replaces the object (a re-creation); the old one is released.
  void Reset(std::unique_ptr<ComponentObject> object);

  std::string Ver();
  int SetPath(const std::string& folder);
  int SetDict(int index, const std::string& file);
  int BindWindowEx(int64_t window, const std::string& display, const std::string& mouse,
                   const std::string& keypad, const std::string& public_modes, int mode);
  std::string FindPicE(int x1, int y1, int x2, int y2, const std::string& names,
                       const std::string& delta, double similarity, int direction);
  std::string FindStrE(int x1, int y1, int x2, int y2, const std::string& words,
                       const std::string& colours, double similarity);
  int MoveTo(int x, int y);
  int LeftClick();
  int RightClick();
  int LeftDoubleClick();
  int WheelDown();
  int KeyPress(int code);
  int KeyDown(int code);
  int KeyUp(int code);
  int SendString(int64_t window, const std::string& text);

  // Held by a mouse primitive for its whole move-pause-click sequence, so another thread's input on
  // the same slot cannot fall between its steps. Recursive: a primitive may call another.
  std::recursive_mutex& input_lock() { return input_lock_; }

 private:
  template <typename Result, typename Call>
  Result Invoke(Result empty, Call call);

  std::mutex call_mutex_;
  std::recursive_mutex input_lock_;
  std::unique_ptr<ComponentObject> object_;
};

}  // namespace orvane
