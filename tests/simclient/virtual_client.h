// The simulated client without a display: its session painted on demand for our engine to search,
// and input handed straight to the session. The login's routines play against it on the virtual
// clock, through the real engine's searches.
#pragma once

#include <memory>
#include <string>

#include "engine/backend.h"
#include "engine/engine_object.h"
#include "simclient/render.h"
#include "simclient/session.h"

namespace orvane::testing {

class VirtualClient final : public engine::Backend {
 public:
  VirtualClient(sim::Session& session, const sim::Artwork& art) : session_(session), art_(art) {}

  bool Size(int& width, int& height) override {
    width = 1280;
    height = 800;
    return true;
  }
  bool Capture(int x, int y, int w, int h, engine::Image& out) override {
    out = engine::Image(w, h);
    art_.Paint(session_.Visible(), {x, y, x + w - 1, y + h - 1}, out.pixels.data(), w);
    return true;
  }
  void MoveTo(int x, int y) override {
    x_ = x;
    y_ = y;
  }
  void LeftClick() override {
    if (Inside()) session_.Click(x_, y_);
  }
  void RightClick() override {
    if (Inside()) session_.RightClick(x_, y_);
  }
  void LeftDoubleClick() override {
    if (Inside()) session_.DoubleClick(x_, y_);
  }
  void WheelDown() override {
    if (Inside()) session_.WheelDown(x_, y_);
  }
  void KeyDown(int vk) override {
    switch (vk) {
      case 8: session_.Key("BackSpace"); break;
      case 13: session_.Key("Return"); break;
      case 27: session_.Key("Escape"); break;
      case 46: session_.Key("Delete"); break;
      default:
        if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
          session_.Type(std::string(1, char(vk >= 'A' ? vk - 'A' + 'a' : vk)));
        } else {
          session_.Key("vk" + std::to_string(vk));
        }
    }
  }
  void KeyUp(int) override {}
  bool SendString(uint64_t, const std::string& text) override {
    size_t start = 0;
    for (;;) {
      const size_t end = text.find('\n', start);
      if (end != start) session_.Type(text.substr(start, end - start));
      if (end == std::string::npos) return true;
      session_.Key("Return");
      start = end + 1;
    }
  }

 private:
  bool Inside() const { return x_ >= 0 && y_ >= 0 && x_ < 1280 && y_ < 800; }
  sim::Session& session_;
  const sim::Artwork& art_;
  int x_ = 0, y_ = 0;
};

}  // namespace orvane::testing
