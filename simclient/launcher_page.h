// The simulated launcher's pages, shared by its X11 and Windows builds: one launcher window with the picture in its search place and a button
// around its click point.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "simclient/art.h"
#include "simclient/read_picture.h"
#include "simclient/scenario.h"

namespace orvane::sim {

// One launcher window: a panel in screen pixels with a picture in a search place and a button around
// a click point.
struct Page {
  Rect screen;   // the window, in screen pixels
  Rect picture;  // where the picture lies, screen pixels
  Rect button;   // what takes the click, screen pixels
  const engine::Image* image;

  static Page Make(const Rect& search, int click_x, int click_y, const engine::Image& image) {
    Page p;
    p.image = &image;
    // The picture in the middle of the place searched; the button around the click point.
    const int px = search.x1 + std::max(0, (search.x2 - search.x1 + 1 - image.width) / 2);
    const int py = search.y1 + std::max(0, (search.y2 - search.y1 + 1 - image.height) / 2);
    p.picture = {px, py, px + image.width - 1, py + image.height - 1};
    p.button = {click_x - 24, click_y - 12, click_x + 24, click_y + 12};
    p.screen = {std::min(search.x1, p.button.x1) - 16, std::min(search.y1, p.button.y1) - 16,
                std::max(search.x2, p.button.x2) + 16, std::max(search.y2, p.button.y2) + 16};
    return p;
  }

  void Paint(const Rect& strip, uint32_t* out, int stride) const {
    for (int y = strip.y1; y <= strip.y2; ++y) {
      for (int x = strip.x1; x <= strip.x2; ++x) {
        const int sx = x + screen.x1, sy = y + screen.y1;
        uint32_t c = (x < 3 || y < 3 || x > screen.x2 - screen.x1 - 3 || y > screen.y2 - screen.y1 - 3)
                         ? kPanelEdge
                         : kPanelColour;
        if (button.Contains(sx, sy)) {
          c = (sx == button.x1 || sx == button.x2 || sy == button.y1 || sy == button.y2) ? kFieldFocus
                                                                                         : kFieldColour;
        }
        if (picture.Contains(sx, sy)) c = image->At(sx - picture.x1, sy - picture.y1);
        out[size_t(y - strip.y1) * size_t(stride) + size_t(x - strip.x1)] = c;
      }
    }
  }
};

}  // namespace orvane::sim
