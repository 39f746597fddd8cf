#include "engine/win32/capture.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#ifndef PW_RENDERFULLCONTENT
#define PW_RENDERFULLCONTENT 0x00000002
#endif

namespace orvane::engine::win32 {
namespace {

// A 32-bit top-down DIB section selected into a memory DC.
struct Surface {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  uint32_t* pixels = nullptr;
  int width = 0, height = 0;

  Surface(int w, int h) : width(w), height(h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels = static_cast<uint32_t*>(bits);
    if (dc && bitmap) previous = SelectObject(dc, bitmap);
  }
  ~Surface() {
    if (dc && previous) SelectObject(dc, previous);
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  bool Ok() const { return dc && bitmap && pixels; }
};

// Surfaces are lent for one capture from a small process-wide pool rather than kept per window: a
// whole 1280x800 client area is 4 MB, and 200 bound windows must not each keep one.
class SurfacePool {
 public:
  std::unique_ptr<Surface> Take(int w, int h) {
    {
      std::lock_guard lock(mutex_);
      for (auto it = free_.begin(); it != free_.end(); ++it) {
        if ((*it)->width == w && (*it)->height == h) {
          auto surface = std::move(*it);
          free_.erase(it);
          return surface;
        }
      }
    }
    auto surface = std::make_unique<Surface>(w, h);
    return surface->Ok() ? std::move(surface) : nullptr;
  }
  void Give(std::unique_ptr<Surface> surface) {
    if (!surface) return;
    std::lock_guard lock(mutex_);
    if (free_.size() >= kKept) free_.erase(free_.begin());
    free_.push_back(std::move(surface));
  }

 private:
  static constexpr size_t kKept = 4;  // captures run at once on the machine's cores, not per window
  std::mutex mutex_;
  std::vector<std::unique_ptr<Surface>> free_;
};

SurfacePool& Pool() {
  static auto* pool = new SurfacePool;  // never destroyed: captures may run on threads at exit
  return *pool;
}

struct Lease {
  std::unique_ptr<Surface> surface;
  Lease(int w, int h) : surface(Pool().Take(w, h)) {}
  ~Lease() { Pool().Give(std::move(surface)); }
};

void CopyOut(const Surface& s, int x, int y, int w, int h, Image& out) {
  out.width = w;
  out.height = h;
  out.pixels.resize(size_t(w) * h);
  for (int row = 0; row < h; ++row) {
    CopyCapturedRow(s.pixels + size_t(y + row) * s.width + x, out.pixels.data() + size_t(row) * w, w);
  }
}

}  // namespace

CaptureWay ChooseCaptureWay(HWND window, int client_width, int client_height) {
  Lease lease(client_width, client_height);
  if (!lease.surface) return CaptureWay::Copy;
  // A value no drawing leaves behind: drawing writes 0 or 0xFF into the fourth byte of a pixel.
  constexpr uint32_t kUntouched = 0x7f7f7f7f;
  const size_t count = size_t(client_width) * client_height;
  std::fill(lease.surface->pixels, lease.surface->pixels + count, kUntouched);
  if (!PrintWindow(window, lease.surface->dc, PW_CLIENTONLY | PW_RENDERFULLCONTENT)) return CaptureWay::Copy;
  GdiFlush();
  const bool drawn = std::any_of(lease.surface->pixels, lease.surface->pixels + count,
                                 [](uint32_t p) { return p != kUntouched; });
  return drawn ? CaptureWay::Print : CaptureWay::Copy;
}

bool CaptureWindow(HWND window, CaptureWay way, int client_width, int client_height, int x, int y, int w, int h,
                   Image& out) {
  if (way == CaptureWay::Print) {
    // The window paints its whole client area into our surface; the region is copied out of it.
    Lease lease(client_width, client_height);
    if (!lease.surface) return false;
    if (!PrintWindow(window, lease.surface->dc, PW_CLIENTONLY | PW_RENDERFULLCONTENT)) return false;
    GdiFlush();
    CopyOut(*lease.surface, x, y, w, h, out);
    return true;
  }
  Lease lease(w, h);
  if (!lease.surface) return false;
  HDC source = GetDC(window);
  if (!source) return false;
  const bool copied = BitBlt(lease.surface->dc, 0, 0, w, h, source, x, y, SRCCOPY) != FALSE;
  ReleaseDC(window, source);
  if (!copied) return false;
  GdiFlush();
  CopyOut(*lease.surface, 0, 0, w, h, out);
  return true;
}

bool CaptureScreen(int x, int y, int w, int h, Image& out) {
  Lease lease(w, h);
  if (!lease.surface) return false;
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  const bool copied = BitBlt(lease.surface->dc, 0, 0, w, h, screen, x, y, SRCCOPY | CAPTUREBLT) != FALSE;
  ReleaseDC(nullptr, screen);
  if (!copied) return false;
  GdiFlush();
  CopyOut(*lease.surface, 0, 0, w, h, out);
  return true;
}

}  // namespace orvane::engine::win32
