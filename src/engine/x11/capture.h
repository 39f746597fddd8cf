// Reading pixels of a drawable into an Image, through one shared-memory buffer for the process.
#pragma once

#include <X11/Xlib.h>

#include "engine/image.h"
#include "platform/linux/x11_connection.h"

namespace orvane::engine::x11 {

// Reads [x, x+w) x [y, y+h) of `drawable` (of `depth`, pixels laid out as `visual` says), which must
// lie inside it. With MIT-SHM the server writes straight into one buffer shared by every capture of
// the process (the session's lock keeps them apart); without it, a plain GetImage.
bool ReadDrawable(platform::x11::XSession& session, Drawable drawable, Visual* visual, int depth, int x,
                  int y, int w, int h, Image& out);

}  // namespace orvane::engine::x11
