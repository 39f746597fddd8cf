// One object of our automation component: what it is bound to, its template folder, its dictionary.
#pragma once

#include <cstdint>
#include <functional>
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

  // The threads of one slot search the same window within milliseconds of each other. A frame
  // captured for one search serves this object's later searches of a region inside it while it is
  // at most `max_age_us` old and nothing was sent to the window since it was taken (0: every search
  // captures). An object made with EngineObject() shares for kFrameShareUs; one given a backend of
  // its own (tests, tools) only when asked. `now_us` tells the age (the steady clock by default).
  static constexpr int64_t kFrameShareUs = 10'000;
  void ShareFrames(int64_t max_age_us, std::function<int64_t()> now_us = nullptr);

  struct Frame;

 private:
  // What a search reads: the inclusive region x1..x2, y1..y2 clipped to what can be seen, in a
  // frame captured for it or shared; `x`, `y` is where the view's first pixel lies.
  struct Seen {
    std::shared_ptr<const Frame> frame;
    ImageView view;
    int x = 0, y = 0;
  };
  bool See(int x1, int y1, int x2, int y2, Seen& seen);
  Backend& backend();
  void NoteInput();

  std::unique_ptr<Backend> backend_;
  std::string folder_;
  std::shared_ptr<const vision::Dictionary> dictionary_;
  int64_t share_us_ = 0;
  std::function<int64_t()> now_us_;
  uint64_t share_id_;        // whose frames are this object's; new at every bind
  uint64_t last_input_ = 0;  // when input was last sent, on the capture sequence
};

inline constexpr const char* kNotFound = "-1|-1|-1";

}  // namespace orvane::engine
