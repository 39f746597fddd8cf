// One object of an automation component, however it is reached: the shared library loaded by
// name, or the scripted component of the tests.
#pragma once

#include <cstdint>
#include <string>

namespace orvane {

inline constexpr const char* kComponentProgId = "dm.dmsoft";
inline constexpr const char* kComponentVersion = "7.2450";

class ComponentObject {
 public:
  virtual ~ComponentObject() = default;
  virtual std::string Ver() = 0;
  virtual int SetPath(const std::string& folder) = 0;
  virtual int SetDict(int index, const std::string& file) = 0;
  virtual int BindWindowEx(int64_t window, const std::string& display, const std::string& mouse,
                           const std::string& keypad, const std::string& public_modes, int mode) = 0;
  virtual std::string FindPicE(int x1, int y1, int x2, int y2, const std::string& names,
                               const std::string& delta, double similarity, int direction) = 0;
  virtual std::string FindStrE(int x1, int y1, int x2, int y2, const std::string& words,
                               const std::string& colours, double similarity) = 0;
  // Optional (a component may lack it; then ""): for each template of `names`, its closest place
  // in the region and the fraction of its pixels that match there, "x,y,fraction|…" in list order.
  virtual std::string FindPicBest(int x1, int y1, int x2, int y2, const std::string& names,
                                  const std::string& delta) {
    (void)x1, (void)y1, (void)x2, (void)y2, (void)names, (void)delta;
    return {};
  }
  // Optional likewise: for each word of `words`, its closest place in the region over the forms the
  // dictionary has for it and the fraction of the form's pixels that agree there, "x,y,fraction|…".
  virtual std::string FindStrBest(int x1, int y1, int x2, int y2, const std::string& words,
                                  const std::string& colours) {
    (void)x1, (void)y1, (void)x2, (void)y2, (void)words, (void)colours;
    return {};
  }
  virtual int MoveTo(int x, int y) = 0;
  virtual int LeftClick() = 0;
  virtual int RightClick() = 0;
  virtual int LeftDoubleClick() = 0;
  virtual int WheelDown() = 0;
  virtual int KeyPress(int code) = 0;
  virtual int KeyDown(int code) = 0;
  virtual int KeyUp(int code) = 0;
  virtual int SendString(int64_t window, const std::string& text) = 0;
};

}  // namespace orvane
