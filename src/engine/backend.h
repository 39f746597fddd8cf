// Where one component object looks and acts: a bound window, the whole screen, or nothing.
//
// Coordinates are client pixels of the bound window (screen pixels when unbound). A position outside
// the client area is passed on unchanged. A window that has gone makes captures fail and input do
// nothing; the backend logs that once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/image.h"

namespace orvane::engine {

class Backend {
 public:
  virtual ~Backend() = default;
  // Size of the client area (of the screen when unbound); false when there is nothing to see.
  virtual bool Size(int& width, int& height) = 0;
  // Captures [x, x+w) x [y, y+h), which lies inside Size(), into `out` (w x h; its pixels may be
  // left longer, so that a buffer reused for captures of different sizes is never cleared again).
  virtual bool Capture(int x, int y, int w, int h, Image& out) = 0;
  virtual void MoveTo(int x, int y) = 0;
  virtual void LeftClick() = 0;
  virtual void RightClick() = 0;
  virtual void LeftDoubleClick() = 0;
  virtual void WheelDown() = 0;
  // Windows virtual-key codes.
  virtual void KeyDown(int vk) = 0;
  virtual void KeyUp(int vk) = 0;
  virtual void KeyPress(int vk) { KeyDown(vk); KeyUp(vk); }
  // Types UTF-8 text into `window` (any window, not only the bound one).
  virtual bool SendString(uint64_t window, const std::string& text) = 0;
};

// Sends nowhere: the base of backends that only show pictures (tests, tools, benches).
class InputlessBackend : public Backend {
 public:
  void MoveTo(int, int) override {}
  void LeftClick() override {}
  void RightClick() override {}
  void LeftDoubleClick() override {}
  void WheelDown() override {}
  void KeyDown(int) override {}
  void KeyUp(int) override {}
  bool SendString(uint64_t, const std::string&) override { return false; }
};

// Sees nothing and sends nowhere: an object before it is bound, on a machine without a display.
class NullBackend final : public InputlessBackend {
 public:
  bool Size(int&, int&) override { return false; }
  bool Capture(int, int, int, int, Image&) override { return false; }
};

// This system's backends: X11 on Linux, Win32 on Windows. Null when there is none (a build without
// a display).
std::unique_ptr<Backend> BindWindowBackend(uint64_t window);
std::unique_ptr<Backend> ScreenBackend();

}  // namespace orvane::engine
