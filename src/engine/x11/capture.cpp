/*
 * Copies a rectangle of an X drawable into an Image, preferring a shared-memory segment that the
 * server fills directly. ReadDrawable asks Ensure for a large enough segment, lets the server
 * write into it, and has Convert turn the server's pixel layout into ours. When the segment cannot
 * be had, the same conversion runs on the reply of a plain XGetImage. The segment is process-wide
 * state tied to one connection generation, so callers must hold the session's lock from the
 * request until the conversion is done.
 */
#include "engine/x11/capture.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <spdlog/spdlog.h>

#include <cstring>

namespace orvane::engine::x11 {
namespace {

using platform::x11::ErrorTrap;
using platform::x11::XSession;

// The one shared-memory segment of the process, attached to the current connection.
struct SharedBuffer {
  // The connection the segment was attached on; a different value in the session means the server
  // no longer knows our attachment.
  uint64_t generation = 0;
  bool usable = false;  // MIT-SHM works on this connection
  XShmSegmentInfo info{};
  size_t size = 0;
};

// Allocated once and not deleted, so no destructor touches it while the process exits.
SharedBuffer& buffer() {
  static SharedBuffer* b = new SharedBuffer;
  return *b;
}

// With `attached_here` false the server is not asked to detach, since the current connection never
// attached this segment; our own mapping is removed either way. An empty buffer passes through
// unharmed.
void Release(XSession& s, SharedBuffer& b, bool attached_here) {
  if (b.info.shmaddr) {
    if (attached_here) {
      ErrorTrap trap(s.display());
      XShmDetach(s.display(), &b.info);
      trap.Sync();
    }
    shmdt(b.info.shmaddr);
  }
  b.info = {};
  b.size = 0;
}

// Makes the buffer hold at least `bytes`; false when shared memory cannot be used.
bool Ensure(XSession& s, size_t bytes) {
  SharedBuffer& b = buffer();
  if (b.generation != s.generation()) {
    Release(s, b, false);  // the old connection took its attachment with it
    b.generation = s.generation();
    b.usable = XShmQueryExtension(s.display());
    if (!b.usable) spdlog::warn("x11 capture: no MIT-SHM; captures use plain GetImage");
  }
  // Once a step below fails, usable stays false until the connection changes, so the failure is
  // neither retried nor logged on every capture.
  if (!b.usable) return false;
  if (b.size >= bytes) return true;
  Release(s, b, true);
  // Rounds up to whole MiB so that slightly larger captures reuse the segment: 1920x1080 needs
  // 8294400 bytes and gets 8388608.
  const size_t size = (bytes + (1 << 20) - 1) & ~size_t((1 << 20) - 1);
  const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
  if (id < 0) {
    spdlog::warn("x11 capture: shmget of {} bytes failed ({}); using plain GetImage", size,
                 std::strerror(errno));
    b.usable = false;
    return false;
  }
  void* address = shmat(id, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    // Nobody is attached here, so removal frees the segment at once; without it the segment would
    // outlive the process.
    shmctl(id, IPC_RMID, nullptr);
    spdlog::warn("x11 capture: shmat failed ({}); using plain GetImage", std::strerror(errno));
    b.usable = false;
    return false;
  }
  b.info.shmid = id;
  b.info.shmaddr = static_cast<char*>(address);
  b.info.readOnly = False;
  ErrorTrap trap(s.display());
  XShmAttach(s.display(), &b.info);
  // The outcome must be known before the id is removed below, because the server finds the segment
  // by that id.
  const bool attached = trap.Sync() == 0;
  shmctl(id, IPC_RMID, nullptr);  // freed once both sides have let go
  if (!attached) {
    shmdt(address);
    b.info = {};
    b.usable = false;
    spdlog::warn("x11 capture: the server cannot attach our shared memory; using plain GetImage");
    return false;
  }
  b.size = size;
  return true;
}

int Shift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Scales a channel of any width to 0..255. For mask 0xF800 the shift is 11 and the maximum 31, so
// a raw 16 becomes 16 * 255 / 31 = 131. A zero mask returns early, as it would divide by zero.
uint32_t Channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  const int shift = Shift(mask);
  const unsigned long max = mask >> shift;
  return uint32_t(((pixel & mask) >> shift) * 255 / max);
}

void Convert(XImage* image, const Visual* visual, int w, int h, Image& out) {
  out.width = w;
  out.height = h;
  // A buffer is never shrunk: growing it again would clear the part it grows by, every time a
  // small region is followed by a larger one.
  if (out.pixels.size() < size_t(w) * h) out.pixels.resize(size_t(w) * h);
  unsigned long red = image->red_mask, green = image->green_mask, blue = image->blue_mask;
  if (!red && visual) {  // images of pixmaps carry no masks
    red = visual->red_mask;
    green = visual->green_mask;
    blue = visual->blue_mask;
  }
  // In this layout the pixel words can be copied row by row; others go through XGetPixel, which
  // handles byte order and depth but is called per pixel. Source rows advance by bytes_per_line,
  // which may include padding, and target rows by w.
  if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst && red == 0xFF0000 &&
      green == 0xFF00 && blue == 0xFF) {
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(image->data + size_t(y) * image->bytes_per_line);
      CopyCapturedRow(row, out.pixels.data() + size_t(y) * w, w);
    }
    return;
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      out.At(x, y) = Rgb(uint8_t(Channel(p, red)), uint8_t(Channel(p, green)), uint8_t(Channel(p, blue)));
    }
  }
}

}  // namespace

bool ReadDrawable(XSession& s, Drawable drawable, Visual* visual, int depth, int x, int y, int w, int h,
                  Image& out) {
  if (!s || w <= 0 || h <= 0) return false;
  const size_t bytes = size_t(w) * h * 4;
  // The byte count assumes four bytes per pixel, so shallower drawables take the plain path.
  if (depth >= 24 && Ensure(s, bytes)) {
    SharedBuffer& b = buffer();
    XImage* image = XShmCreateImage(s.display(), visual, unsigned(depth), ZPixmap, b.info.shmaddr,
                                    &b.info, unsigned(w), unsigned(h));
    // The server writes bytes_per_line * h bytes, so the real row length is checked against the
    // segment before it is asked to.
    if (image && size_t(image->bytes_per_line) * h <= b.size) {
      ErrorTrap trap(s.display());
      const bool ok = XShmGetImage(s.display(), drawable, image, x, y, AllPlanes) && trap.Sync() == 0;
      if (ok) Convert(image, visual, w, h, out);
      XDestroyImage(image);  // frees the header only; the data is the shared segment
      // A refused shared read is reported as a failure and does not fall through to XGetImage.
      return ok;
    }
    if (image) XDestroyImage(image);
  }
  ErrorTrap trap(s.display());
  XImage* image = XGetImage(s.display(), drawable, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  trap.Sync();
  if (!image) return false;
  Convert(image, visual, w, h, out);
  XDestroyImage(image);
  return true;
}

}  // namespace orvane::engine::x11
