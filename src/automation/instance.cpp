#include "automation/instance.h"

#include "frame/stop.h"

namespace orvane {

AutomationInstance::AutomationInstance(std::unique_ptr<ComponentObject> object)
    : object_(std::move(object)) {}

AutomationInstance::~AutomationInstance() = default;

void AutomationInstance::Reset(std::unique_ptr<ComponentObject> object) {
  std::lock_guard lock(call_mutex_);
  object_ = std::move(object);
}

template <typename Result, typename Call>
Result AutomationInstance::Invoke(Result empty, Call call) {
  CheckStop();
  std::lock_guard lock(call_mutex_);
  if (!object_) return empty;
  return call(*object_);
}

std::string AutomationInstance::Ver() {
  return Invoke(std::string(), [](ComponentObject& o) { return o.Ver(); });
}
int AutomationInstance::SetPath(const std::string& folder) {
  return Invoke(0, [&](ComponentObject& o) { return o.SetPath(folder); });
}
int AutomationInstance::SetDict(int index, const std::string& file) {
  return Invoke(0, [&](ComponentObject& o) { return o.SetDict(index, file); });
}
int AutomationInstance::BindWindowEx(int64_t window, const std::string& display,
                                     const std::string& mouse, const std::string& keypad,
                                     const std::string& public_modes, int mode) {
  return Invoke(0, [&](ComponentObject& o) {
    return o.BindWindowEx(window, display, mouse, keypad, public_modes, mode);
  });
}
std::string AutomationInstance::FindPicE(int x1, int y1, int x2, int y2, const std::string& names,
                                         const std::string& delta, double similarity,
                                         int direction) {
  return Invoke(std::string(), [&](ComponentObject& o) {
    return o.FindPicE(x1, y1, x2, y2, names, delta, similarity, direction);
  });
}
std::string AutomationInstance::FindStrE(int x1, int y1, int x2, int y2, const std::string& words,
                                         const std::string& colours, double similarity) {
  return Invoke(std::string(), [&](ComponentObject& o) {
    return o.FindStrE(x1, y1, x2, y2, words, colours, similarity);
  });
}
int AutomationInstance::MoveTo(int x, int y) {
  return Invoke(0, [&](ComponentObject& o) { return o.MoveTo(x, y); });
}
int AutomationInstance::LeftClick() {
  return Invoke(0, [](ComponentObject& o) { return o.LeftClick(); });
}
int AutomationInstance::RightClick() {
  return Invoke(0, [](ComponentObject& o) { return o.RightClick(); });
}
int AutomationInstance::LeftDoubleClick() {
  return Invoke(0, [](ComponentObject& o) { return o.LeftDoubleClick(); });
}
int AutomationInstance::WheelDown() {
  return Invoke(0, [](ComponentObject& o) { return o.WheelDown(); });
}
int AutomationInstance::KeyPress(int code) {
  return Invoke(0, [&](ComponentObject& o) { return o.KeyPress(code); });
}
int AutomationInstance::KeyDown(int code) {
  return Invoke(0, [&](ComponentObject& o) { return o.KeyDown(code); });
}
int AutomationInstance::KeyUp(int code) {
  return Invoke(0, [&](ComponentObject& o) { return o.KeyUp(code); });
}
int AutomationInstance::SendString(int64_t window, const std::string& text) {
  return Invoke(0, [&](ComponentObject& o) { return o.SendString(window, text); });
}

}  // namespace orvane
