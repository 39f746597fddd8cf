/*
 * Guards one ComponentObject so that several threads can share it, and refuses window work while a
 * required binding is absent. Public calls go through Invoke, which checks for a stop, takes the
 * mutex, applies the binding rule and only then reaches the component. BindWindowEx sets the flag
 * that opens the gate for searches and input. KeyDown and KeyUp also keep a record of held keys
 * per thread, from which keys are released when a worker ends.
 */
#include "automation/instance.h"

#include <spdlog/spdlog.h>

#include <type_traits>

#include "frame/stop.h"
#include "frame/threads.h"

namespace orvane {

namespace {
constexpr const char* kNotFoundText = "-1|-1|-1";
}  // namespace

AutomationInstance::AutomationInstance(std::unique_ptr<ComponentObject> object)
    : object_(std::move(object)) {}

AutomationInstance::~AutomationInstance() = default;

void AutomationInstance::Reset(std::unique_ptr<ComponentObject> object) {
  // Waits for a call in progress, so the old object is not destroyed while another thread is
  // inside it.
  std::lock_guard lock(call_mutex_);
  object_ = std::move(object);
}

void AutomationInstance::RequireBinding(std::string label) {
  std::lock_guard lock(call_mutex_);
  // Until this is set, Invoke lets searches and input through whether or not a window is bound.
  require_binding_ = true;
  label_ = std::move(label);
}

bool AutomationInstance::Bound() const {
  std::lock_guard lock(call_mutex_);
  return bound_;
}

// `empty` is the answer when there is no object, and `reach` tells whether the call needs a bound
// window. The mutex stays held while the component works, so a long search delays the other
// threads' calls, Bound() included.
template <typename Result, typename Call>
Result AutomationInstance::Invoke(Result empty, Reach reach, Call call) {
  // Comes before the lock, so the stop check does not run while other threads wait for the mutex.
  CheckStop();
  std::lock_guard lock(call_mutex_);
  if (!object_) return empty;
  if (reach == Reach::Window && require_binding_ && !bound_) {
    // Polling loops would otherwise repeat the warning on each round.
    if (!refusal_logged_) {
      refusal_logged_ = true;
      spdlog::warn("{}: not bound to a game window; its searches miss and its input is dropped",
                   label_);
    }
    // A search of an unbound slot misses, as a search of a window that shows nothing would.
    if constexpr (std::is_same_v<Result, std::string>) {
      return std::string(kNotFoundText);
    } else {
      return empty;
    }
  }
  return call(*object_);
}

void AutomationInstance::NoteKeyDown(int code) {
  bool first = false;
  {
    std::lock_guard lock(call_mutex_);
    auto& keys = held_keys_[std::this_thread::get_id()];
    // Only the first key of a run registers an exit hook. With 16 and then 65 pressed there is one
    // hook; if 65 is released and the thread ends, the hook releases 16.
    first = keys.empty();
    keys.insert(code);
  }
  if (!first) return;
  // Once per thread and run of held keys; an instance not owned by a table has no one to release.
  std::weak_ptr<AutomationInstance> self = weak_from_this();
  if (self.expired()) return;
  // The hook holds a weak pointer, so it does not prolong the instance's life, and it carries the
  // thread id so that it finds the right record. A hook left from an earlier run finds no entry
  // and does nothing.
  AtWorkerExit([self, thread = std::this_thread::get_id()] {
    if (auto instance = self.lock()) instance->ReleaseKeysOf(thread);
  });
}

void AutomationInstance::NoteKeyUp(int code) {
  // A key belongs to the thread that pressed it: a KeyUp from another thread leaves that record in
  // place. Erasing the empty set lets the next KeyDown count as the first again.
  std::lock_guard lock(call_mutex_);
  auto it = held_keys_.find(std::this_thread::get_id());
  if (it == held_keys_.end()) return;
  it->second.erase(code);
  if (it->second.empty()) held_keys_.erase(it);
}

void AutomationInstance::ReleaseKeysOf(std::thread::id thread) {
  std::lock_guard lock(call_mutex_);
  auto it = held_keys_.find(thread);
  if (it == held_keys_.end()) return;
  for (int code : it->second) {
    // Calls the object directly, since Invoke would put a stop check between an ending thread and
    // its key releases. The binding rule is therefore repeated here.
    if (object_ && (!require_binding_ || bound_)) object_->KeyUp(code);
    spdlog::info("{}: key {} released as its thread ended", label_.empty() ? "instance" : label_, code);
  }
  held_keys_.erase(it);
}

std::string AutomationInstance::Ver() {
  return Invoke(std::string(), Reach::Any, [](ComponentObject& o) { return o.Ver(); });
}
int AutomationInstance::SetPath(const std::string& folder) {
  return Invoke(0, Reach::Any, [&](ComponentObject& o) { return o.SetPath(folder); });
}
int AutomationInstance::SetDict(int index, const std::string& file) {
  return Invoke(0, Reach::Any, [&](ComponentObject& o) { return o.SetDict(index, file); });
}
int AutomationInstance::BindWindowEx(int64_t window, const std::string& display,
                                     const std::string& mouse, const std::string& keypad,
                                     const std::string& public_modes, int mode) {
  // Reach::Any, because this call is what establishes the binding; gated by Reach::Window it could
  // not succeed on an instance that requires one.
  return Invoke(0, Reach::Any, [&](ComponentObject& o) {
    const int result = o.BindWindowEx(window, display, mouse, keypad, public_modes, mode);
    // Only a result of 1 counts as bound, so a failed rebind closes the gate again. The assignment
    // happens under Invoke's lock, the same one its test of the flag uses.
    bound_ = result == 1;
    return result;
  });
}
std::string AutomationInstance::FindPicE(int x1, int y1, int x2, int y2, const std::string& names,
                                         const std::string& delta, double similarity,
                                         int direction) {
  return Invoke(std::string(), Reach::Window, [&](ComponentObject& o) {
    return o.FindPicE(x1, y1, x2, y2, names, delta, similarity, direction);
  });
}
std::string AutomationInstance::FindStrE(int x1, int y1, int x2, int y2, const std::string& words,
                                         const std::string& colours, double similarity) {
  return Invoke(std::string(), Reach::Window, [&](ComponentObject& o) {
    return o.FindStrE(x1, y1, x2, y2, words, colours, similarity);
  });
}
std::string AutomationInstance::FindPicBest(int x1, int y1, int x2, int y2,
                                            const std::string& names, const std::string& delta) {
  return Invoke(std::string(), Reach::Window, [&](ComponentObject& o) {
    return o.FindPicBest(x1, y1, x2, y2, names, delta);
  });
}
std::string AutomationInstance::FindStrBest(int x1, int y1, int x2, int y2,
                                            const std::string& words, const std::string& colours) {
  return Invoke(std::string(), Reach::Window, [&](ComponentObject& o) {
    return o.FindStrBest(x1, y1, x2, y2, words, colours);
  });
}
int AutomationInstance::MoveTo(int x, int y) {
  return Invoke(0, Reach::Window, [&](ComponentObject& o) { return o.MoveTo(x, y); });
}
int AutomationInstance::LeftClick() {
  return Invoke(0, Reach::Window, [](ComponentObject& o) { return o.LeftClick(); });
}
int AutomationInstance::RightClick() {
  return Invoke(0, Reach::Window, [](ComponentObject& o) { return o.RightClick(); });
}
int AutomationInstance::LeftDoubleClick() {
  return Invoke(0, Reach::Window, [](ComponentObject& o) { return o.LeftDoubleClick(); });
}
int AutomationInstance::WheelDown() {
  return Invoke(0, Reach::Window, [](ComponentObject& o) { return o.WheelDown(); });
}
int AutomationInstance::KeyPress(int code) {
  return Invoke(0, Reach::Window, [&](ComponentObject& o) { return o.KeyPress(code); });
}
int AutomationInstance::KeyDown(int code) {
  // A result of 0 cannot tell a refused call from one the component answered with 0. The flag can,
  // so only keys that reached the component are recorded.
  bool sent = false;
  const int result = Invoke(0, Reach::Window, [&](ComponentObject& o) {
    sent = true;
    return o.KeyDown(code);
  });
  // Invoke has released the mutex by now, and NoteKeyDown takes it again for itself.
  if (sent) NoteKeyDown(code);
  return result;
}
int AutomationInstance::KeyUp(int code) {
  const int result = Invoke(0, Reach::Window, [&](ComponentObject& o) { return o.KeyUp(code); });
  NoteKeyUp(code);
  return result;
}
int AutomationInstance::SendString(int64_t window, const std::string& text) {
  // Subject to the binding rule even though the target window is passed in explicitly.
  return Invoke(0, Reach::Window, [&](ComponentObject& o) { return o.SendString(window, text); });
}

}  // namespace orvane
