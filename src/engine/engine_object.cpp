#include "engine/engine_object.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <vector>

#include "engine/vision/dictionary.h"
#include "engine/vision/vision.h"
#include "platform/utf8_path.h"

namespace orvane::engine {

EngineObject::EngineObject() = default;
EngineObject::EngineObject(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}
EngineObject::~EngineObject() = default;

Backend& EngineObject::backend() {
  if (!backend_) {
    backend_ = ScreenBackend();
    if (!backend_) backend_ = std::make_unique<NullBackend>();
  }
  return *backend_;
}

std::string EngineObject::Ver() { return kComponentVersion; }

int EngineObject::SetPath(const std::string& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(platform::Utf8Path(folder), error)) {
    spdlog::error("component: template folder \"{}\" does not exist", folder);
    return 0;
  }
  folder_ = folder;
  return 1;
}

int EngineObject::SetDict(int index, const std::string& file) {
  if (index != 0) {
    spdlog::error("component: dictionary {} refused, only dictionary 0 is kept", index);
    return 0;
  }
  dictionary_ = vision::LoadDictionary(folder_, file);
  return dictionary_ ? 1 : 0;
}

int EngineObject::BindWindowEx(int64_t window, const std::string&, const std::string&,
                               const std::string&, const std::string&, int) {
  std::unique_ptr<Backend> bound = BindWindowBackend(static_cast<uint64_t>(window));
  if (bound) {
    backend_ = std::move(bound);
    return 1;
  }
  spdlog::error("component: cannot bind window {:#x}", window);
  return 0;
}

namespace {

// Capture buffers are lent for one search from a process-wide pool rather than kept by each object:
// an object kept the largest region it had ever captured (a whole 1280x800 window is 4 MB), so 200
// slots held 800 MB between their searches. The pool keeps a few for the next searches.
class CapturePool {
 public:
  Image Take() {
    std::lock_guard lock(mutex_);
    if (free_.empty()) return {};
    Image image = std::move(free_.back());
    free_.pop_back();
    return image;
  }
  void Give(Image image) {
    std::lock_guard lock(mutex_);
    if (free_.size() < kKept) free_.push_back(std::move(image));
  }

 private:
  static constexpr size_t kKept = 4;  // searches run at once on the machine's cores, not per slot
  std::mutex mutex_;
  std::vector<Image> free_;
};

CapturePool& Pool() {
  static auto* pool = new CapturePool;  // never destroyed: searches may run on threads at exit
  return *pool;
}

struct CaptureLease {
  Image image = Pool().Take();
  ~CaptureLease() { Pool().Give(std::move(image)); }
};

}  // namespace

bool EngineObject::CaptureRegion(int x1, int y1, int x2, int y2, int& origin_x, int& origin_y, Image& out) {
  int width = 0, height = 0;
  if (!backend().Size(width, height)) return false;
  const int left = std::max(x1, 0), top = std::max(y1, 0);
  const int right = std::min(x2, width - 1), bottom = std::min(y2, height - 1);
  if (left > right || top > bottom) return false;
  origin_x = left;
  origin_y = top;
  return backend().Capture(left, top, right - left + 1, bottom - top + 1, out);
}

std::string EngineObject::FindPicE(int x1, int y1, int x2, int y2, const std::string& names,
                                   const std::string& delta, double similarity, int direction) {
  int ox = 0, oy = 0;
  CaptureLease capture;
  if (!CaptureRegion(x1, y1, x2, y2, ox, oy, capture.image)) return kNotFound;
  return vision::FindPic(capture.image.View(), ox, oy, folder_, names, delta, similarity, direction);
}

std::string EngineObject::FindStrE(int x1, int y1, int x2, int y2, const std::string& words,
                                   const std::string& colours, double similarity) {
  int ox = 0, oy = 0;
  if (!dictionary_) return kNotFound;
  CaptureLease capture;
  if (!CaptureRegion(x1, y1, x2, y2, ox, oy, capture.image)) return kNotFound;
  return vision::FindStr(capture.image.View(), ox, oy, *dictionary_, words, colours, similarity);
}

std::string EngineObject::FindPicBest(int x1, int y1, int x2, int y2, const std::string& names,
                                      const std::string& delta) {
  int ox = 0, oy = 0;
  CaptureLease capture;
  if (!CaptureRegion(x1, y1, x2, y2, ox, oy, capture.image)) return {};
  return vision::FindPicBest(capture.image.View(), ox, oy, folder_, names, delta);
}

std::string EngineObject::FindStrBest(int x1, int y1, int x2, int y2, const std::string& words,
                                      const std::string& colours) {
  int ox = 0, oy = 0;
  CaptureLease capture;
  if (!CaptureRegion(x1, y1, x2, y2, ox, oy, capture.image)) return {};
  // Without a dictionary every word is one it lacks.
  static const vision::Dictionary kNoDictionary;
  return vision::FindStrBest(capture.image.View(), ox, oy, dictionary_ ? *dictionary_ : kNoDictionary,
                             words, colours);
}

int EngineObject::MoveTo(int x, int y) { return backend().MoveTo(x, y), 1; }
int EngineObject::LeftClick() { return backend().LeftClick(), 1; }
int EngineObject::RightClick() { return backend().RightClick(), 1; }
int EngineObject::LeftDoubleClick() { return backend().LeftDoubleClick(), 1; }
int EngineObject::WheelDown() { return backend().WheelDown(), 1; }
int EngineObject::KeyPress(int code) { return backend().KeyPress(code), 1; }
int EngineObject::KeyDown(int code) { return backend().KeyDown(code), 1; }
int EngineObject::KeyUp(int code) { return backend().KeyUp(code), 1; }
int EngineObject::SendString(int64_t window, const std::string& text) {
  return backend().SendString(static_cast<uint64_t>(window), text) ? 1 : 0;
}

}  // namespace orvane::engine
