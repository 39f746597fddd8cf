// AutomationInstance: one live object of the automation component.
//
// Calls on one instance are serialised (a slot's worker and its companion threads share it), and a
// worker whose thread has been ended unwinds before its next call, never inside one, so the instance
// stays usable. An instance whose object could not be created answers "" and 0 everywhere.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "automation/component_object.h"

namespace orvane {

class AutomationInstance : public std::enable_shared_from_this<AutomationInstance> {
 public:
  explicit AutomationInstance(std::unique_ptr<ComponentObject> object = nullptr);
  ~AutomationInstance();

  bool Empty() const { return object_ == nullptr; }
  // Replaces the object (a re-creation); the old one is released.
  void Reset(std::unique_ptr<ComponentObject> object);

  // A slot's instance acts only on the game window it is bound to: until a BindWindowEx succeeds
  // (and after one fails) its searches miss and its input goes nowhere, never to the operator's
  // desktop. The first refused call is logged, naming `label` ("slot 7"). The login's screen
  // instance is never limited.
  void RequireBinding(std::string label);
  bool Bound() const;

  std::string Ver();
  int SetPath(const std::string& folder);
  int SetDict(int index, const std::string& file);
  int BindWindowEx(int64_t window, const std::string& display, const std::string& mouse,
                   const std::string& keypad, const std::string& public_modes, int mode);
  std::string FindPicE(int x1, int y1, int x2, int y2, const std::string& names,
                       const std::string& delta, double similarity, int direction);
  std::string FindStrE(int x1, int y1, int x2, int y2, const std::string& words,
                       const std::string& colours, double similarity);
  // "" when the component lacks the method.
  std::string FindPicBest(int x1, int y1, int x2, int y2, const std::string& names,
                          const std::string& delta);
  // "" when the component lacks the method.
  std::string FindStrBest(int x1, int y1, int x2, int y2, const std::string& words,
                          const std::string& colours);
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
  enum class Reach { Any, Window };  // Window: searches and input, refused while unbound
  template <typename Result, typename Call>
  Result Invoke(Result empty, Reach reach, Call call);
  // Keys pressed down and not yet released, by the thread that pressed them; released when that
  // thread (a worker) ends, so a forced end never leaves a key held in the game.
  void NoteKeyDown(int code);
  void NoteKeyUp(int code);
  void ReleaseKeysOf(std::thread::id thread);

  mutable std::mutex call_mutex_;
  std::recursive_mutex input_lock_;
  std::unique_ptr<ComponentObject> object_;
  bool require_binding_ = false;
  bool bound_ = false;
  bool refusal_logged_ = false;
  std::string label_;
  std::map<std::thread::id, std::set<int>> held_keys_;
};

}  // namespace orvane
