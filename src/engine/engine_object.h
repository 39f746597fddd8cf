// One object of our automation component: what it is bound to, its template folder, its dictionary.
#pragma once

#include <memory>
#include <string>

#include "automation/component_object.h"
#include "engine/backend.h"

namespace orvane::vision {
class Dictionary;
}

namespace orvane::engine {

class EngineObject final : public ComponentObject {
 public:
  // An unbound object: it works on the whole screen, once there is a display.
  EngineObject();
  // An object that looks and acts through `backend` (tests give it an image of their own).
  explicit EngineObject(std::unique_ptr<Backend> backend);
  ~EngineObject() override;

  std::string Ver() override;
  int SetPath(const std::string& folder) override;
  int SetDict(int index, const std::string& file) override;
  int BindWindowEx(int64_t window, const std::string& display, const std::string& mouse,
                   const std::string& keypad, const std::string& public_modes, int mode) override;
  std::string FindPicE(int x1, int y1, int x2, int y2, const std::string& names,
                       const std::string& delta, double similarity, int direction) override;
  std::string FindStrE(int x1, int y1, int x2, int y2, const std::string& words,
                       const std::string& colours, double similarity) override;
  std::string FindPicBest(int x1, int y1, int x2, int y2, const std::string& names,
                          const std::string& delta) override;
  std::string FindStrBest(int x1, int y1, int x2, int y2, const std::string& words,
                          const std::string& colours) override;
  int MoveTo(int x, int y) override;
  int LeftClick() override;
  int RightClick() override;
  int LeftDoubleClick() override;
  int WheelDown() override;
  int KeyPress(int code) override;
  int KeyDown(int code) override;
  int KeyUp(int code) override;
  int SendString(int64_t window, const std::string& text) override;

 private:
  Backend& backend();
  // Captures the inclusive region x1..x2, y1..y2 clipped to what can be seen; false when nothing
  // of it can be seen. `origin_*` is where the captured image's first pixel lies.
  bool CaptureRegion(int x1, int y1, int x2, int y2, int& origin_x, int& origin_y, Image& out);

  std::unique_ptr<Backend> backend_;
  std::string folder_;
  std::shared_ptr<const vision::Dictionary> dictionary_;
};

inline constexpr const char* kNotFound = "-1|-1|-1";

}  // namespace orvane::engine
