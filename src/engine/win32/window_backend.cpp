// A component object bound to one window, and the whole-screen object, on Windows.
#include "engine/win32/win32_backend.h"

#include <windows.h>

#include <spdlog/spdlog.h>

#include <mutex>
#include <optional>
#include <set>

#include "engine/win32/capture.h"
#include "engine/win32/input.h"

namespace orvane::engine {
namespace win32 {
namespace {

// The cast through uintptr_t fits the 64-bit id to the platform's pointer width; window handles
// carry 32 significant bits, so a 32-bit build loses nothing.
HWND ToHandle(uint64_t window) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window)); }

// The object's state is one PostedInput: MoveTo stores the position where later clicks and wheel
// turns land, and KeyDown and KeyUp keep the set of held keys that supplies the modifier flags of
// mouse messages. The window can vanish between any two calls, so existence is tested anew on each
// one, and a loss ends in Gone().
class WindowBackend final : public Backend {
 public:
  explicit WindowBackend(HWND window) { input_.window = window; }

  bool Size(int& width, int& height) override {
    if (!Usable()) return false;
    RECT client{};
    if (!GetClientRect(window(), &client)) return Gone();
    width = client.right - client.left;
    height = client.bottom - client.top;
    return width > 0 && height > 0;
  }

  bool Capture(int x, int y, int w, int h, Image& out) override {
    int width = 0, height = 0;
    if (!Size(width, height)) return false;
    // A region that sticks out is refused, not clipped: in an 800x600 client, x=700 with w=100
    // passes and w=101 fails.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width || y + h > height) return false;
    // PrintWindow waits for the window's thread to paint: a hung client would hold the worker.
    if (IsHungAppWindow(window())) {
      LogOnce(hung_logged_, "does not answer; captures fail until it does");
      return false;
    }
    // Clearing the flag once the window answers lets a later hang be logged again. The flag for a
    // vanished window is not cleared.
    hung_logged_ = false;
    // The choice is made after the minimised and hung checks, so it is tried on a window that can
    // paint, and then kept for the life of the object.
    if (!way_) {
      way_ = ChooseCaptureWay(window(), width, height);
      spdlog::info("win32: window {:#x} is captured {}", Id(),
                   *way_ == CaptureWay::Print ? "as it paints itself (PrintWindow)"
                                              : "from its device context (PrintWindow draws nothing here)");
    }
    if (CaptureWindow(window(), *way_, width, height, x, y, w, h, out)) return true;
    // A failed read of a living window is a plain miss; the loss is logged just when the window no
    // longer exists.
    return IsWindow(window()) ? false : Gone();
  }

  void MoveTo(int x, int y) override { Posted(PostMove(input_, x, y)); }
  void LeftClick() override { Posted(PostClick(input_, 0, 1)); }
  void RightClick() override { Posted(PostClick(input_, 1, 1)); }
  void LeftDoubleClick() override { Posted(PostClick(input_, 0, 2)); }
  void WheelDown() override { Posted(PostWheelDown(input_)); }
  void KeyDown(int vk) override { Posted(PostKey(input_, vk, true)); }
  void KeyUp(int vk) override { Posted(PostKey(input_, vk, false)); }

  bool SendString(uint64_t window, const std::string& text) override {
    // Typing into the bound window reports a loss through this object's own flag; other windows go
    // through the shared function, which keeps its own record of what was logged. The parameter
    // hides the method window(), hence this->.
    if (ToHandle(window) == this->window()) return Posted(PostText(this->window(), text));
    return Win32SendString(window, text);
  }

 private:
  HWND window() const { return input_.window; }
  uint64_t Id() const { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(input_.window)); }

  void LogOnce(bool& logged, const char* what) {
    if (logged) return;
    logged = true;
    spdlog::warn("win32: bound window {:#x} {}", Id(), what);
  }

  bool Gone() {
    LogOnce(gone_logged_, "has gone: searches miss and input is dropped");
    return false;
  }

  // The posting functions return false just when the window is gone, so false can be passed on as
  // Gone(), which the short circuit skips on success.
  bool Posted(bool ok) { return ok || Gone(); }

  // The window exists and shows a client area.
  bool Usable() {
    // Existence comes first: IsIconic also returns false for a dead handle, which would then pass
    // as usable.
    if (!IsWindow(window())) return Gone();
    if (IsIconic(window())) {
      LogOnce(minimised_logged_, "is minimised; captures fail until it is restored");
      return false;
    }
    minimised_logged_ = false;
    return true;
  }

  PostedInput input_;
  std::optional<CaptureWay> way_;  // chosen at the first capture
  bool gone_logged_ = false, minimised_logged_ = false, hung_logged_ = false;
};

// Holds no state: clicks land wherever the real pointer is at that moment, and the size is read
// again on each call, so a change of resolution is noticed.
class ScreenBackend final : public Backend {
 public:
  bool Size(int& width, int& height) override {
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
    return width > 0 && height > 0;
  }
  bool Capture(int x, int y, int w, int h, Image& out) override {
    int width = 0, height = 0;
    if (!Size(width, height)) return false;
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width || y + h > height) return false;
    return CaptureScreen(x, y, w, h, out);
  }
  void MoveTo(int x, int y) override { ScreenMove(x, y); }
  void LeftClick() override { ScreenClick(0, 1); }
  void RightClick() override { ScreenClick(1, 1); }
  void LeftDoubleClick() override { ScreenClick(0, 2); }
  void WheelDown() override { ScreenWheelDown(); }
  void KeyDown(int vk) override { ScreenKey(vk, true); }
  void KeyUp(int vk) override { ScreenKey(vk, false); }
  // Text is still posted to the named window as WM_CHAR, not typed through SendInput.
  bool SendString(uint64_t window, const std::string& text) override { return Win32SendString(window, text); }
};

}  // namespace
}  // namespace win32

std::unique_ptr<Backend> BindWin32Window(uint64_t window) {
  HWND handle = win32::ToHandle(window);
  if (window == 0 || !IsWindow(handle)) {
    spdlog::warn("win32: cannot bind window {:#x}: no such window", window);
    return nullptr;
  }
  // The size serves the log line alone; a minimised or empty window can still be bound, and Size
  // and Capture test it later.
  RECT client{};
  GetClientRect(handle, &client);
  spdlog::info("win32: bound window {:#x} ({}x{})", window, client.right - client.left, client.bottom - client.top);
  return std::make_unique<win32::WindowBackend>(handle);
}

std::unique_ptr<Backend> Win32Screen() { return std::make_unique<win32::ScreenBackend>(); }

bool Win32SendString(uint64_t window, const std::string& text) {
  if (win32::PostText(win32::ToHandle(window), text)) return true;
  // Once per window: a routine may keep typing into a client that has closed.
  static std::mutex mutex;
  static std::set<uint64_t>* logged = new std::set<uint64_t>;
  std::lock_guard lock(mutex);
  // The insert succeeds the first time an id is seen, which gives one warning per window. At 4096
  // ids the set stops growing and further windows fail without a log line.
  if (logged->size() < 4096 && logged->insert(window).second) {
    spdlog::warn("win32: cannot type into window {:#x}: no such window", window);
  }
  return false;
}

}  // namespace orvane::engine
