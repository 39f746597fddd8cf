#include "engine/engine_object.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <vector>

#include "engine/vision/dictionary.h"
#include "engine/vision/match.h"
#include "engine/vision/vision.h"
#include "platform/utf8_path.h"

namespace orvane::engine {

namespace {
std::atomic<uint64_t> g_sequence{0};  // object ids, captures and inputs, in the order they happened
}  // namespace

EngineObject::EngineObject() : share_us_(kFrameShareUs), share_id_(++g_sequence) {}
EngineObject::EngineObject(std::unique_ptr<Backend> backend)
    : backend_(std::move(backend)), share_id_(++g_sequence) {}
EngineObject::~EngineObject() = default;

void EngineObject::ShareFrames(int64_t max_age_us, std::function<int64_t()> now_us) {
  share_us_ = std::max<int64_t>(0, max_age_us);
  now_us_ = std::move(now_us);
}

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
    share_id_ = ++g_sequence;  // no frame of the window bound before serves this one
    return 1;
  }
  spdlog::error("component: cannot bind window {:#x}", window);
  return 0;
}

namespace {

// Capture buffers come from a process-wide pool rather than being kept by each object: an object
// kept the largest region it had ever captured (a whole 1280x800 window is 4 MB), so 200 slots held
// 800 MB between their searches. Captures in flight are as many as search turns, plus the frames
// kept for sharing (below); the pool keeps that many buffers for the next captures.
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
  static constexpr size_t kKept = 24;
  std::mutex mutex_;
  std::vector<Image> free_;
};

CapturePool& Pool() {
  static auto* pool = new CapturePool;  // never destroyed: searches may run on threads at exit
  return *pool;
}

}  // namespace

struct EngineObject::Frame {
  uint64_t owner = 0;     // the share id of the object it was captured for
  uint64_t taken = 0;     // on the capture sequence, just before it was captured
  int64_t taken_us = 0;   // on the owner's clock
  int x = 0, y = 0;       // where its first pixel lies in the window
  Image image;
  ~Frame() { Pool().Give(std::move(image)); }
};

namespace {

// Frames that may still serve a search: at most one per object, none older than its object's
// sharing age (each look drops those), and a few in all.
class FrameShelf {
 public:
  using FramePtr = std::shared_ptr<const EngineObject::Frame>;

  // The frame of `owner` holding [x, x+w) x [y, y+h), taken after `after` and at or after
  // `oldest_us`; null when there is none. Frames past their age go (their buffers back to the pool).
  FramePtr Find(uint64_t owner, int x, int y, int w, int h, uint64_t after, int64_t oldest_us) {
    std::lock_guard lock(mutex_);
    FramePtr found;
    for (auto it = frames_.begin(); it != frames_.end();) {
      const EngineObject::Frame& f = *it->frame;
      const bool stale = f.owner == owner ? f.taken_us < oldest_us : it->expires_us < oldest_us;
      if (stale) {
        it = frames_.erase(it);
        continue;
      }
      if (f.owner == owner && f.taken > after && x >= f.x && y >= f.y && x + w <= f.x + f.image.width &&
          y + h <= f.y + f.image.height)
        found = it->frame;
      ++it;
    }
    return found;
  }

  // Keeps `frame` as its owner's until `expires_us` (the one it had goes).
  void Put(FramePtr frame, int64_t expires_us) {
    std::lock_guard lock(mutex_);
    for (auto& e : frames_)
      if (e.frame->owner == frame->owner) {
        e = {std::move(frame), expires_us};
        return;
      }
    if (frames_.size() >= kMaxFrames) frames_.erase(frames_.begin());
    frames_.push_back({std::move(frame), expires_us});
  }

 private:
  static constexpr size_t kMaxFrames = 16;
  struct Entry {
    FramePtr frame;
    int64_t expires_us;  // its taking time plus its owner's sharing age
  };
  std::mutex mutex_;
  std::vector<Entry> frames_;
};

FrameShelf& Shelf() {
  static auto* shelf = new FrameShelf;  // never destroyed, like the pool
  return *shelf;
}

int64_t SteadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void EngineObject::NoteInput() { last_input_ = ++g_sequence; }

bool EngineObject::See(int x1, int y1, int x2, int y2, Seen& seen) {
  int width = 0, height = 0;
  if (!backend().Size(width, height)) return false;
  const int left = std::max(x1, 0), top = std::max(y1, 0);
  const int right = std::min(x2, width - 1), bottom = std::min(y2, height - 1);
  if (left > right || top > bottom) return false;
  const int w = right - left + 1, h = bottom - top + 1;
  seen.x = left;
  seen.y = top;
  const int64_t now = share_us_ > 0 ? (now_us_ ? now_us_() : SteadyMicros()) : 0;
  if (share_us_ > 0) seen.frame = Shelf().Find(share_id_, left, top, w, h, last_input_, now - share_us_);
  if (!seen.frame) {
    auto frame = std::make_shared<Frame>();
    frame->owner = share_id_;
    frame->taken = ++g_sequence;
    frame->taken_us = now;
    frame->x = left;
    frame->y = top;
    frame->image = Pool().Take();
    if (!backend().Capture(left, top, w, h, frame->image)) return false;
    if (share_us_ > 0) Shelf().Put(frame, now + share_us_);
    seen.frame = std::move(frame);
  }
  const Frame& f = *seen.frame;
  seen.view = f.image.Crop(left - f.x, top - f.y, w, h);
  return true;
}

std::string EngineObject::FindPicE(int x1, int y1, int x2, int y2, const std::string& names,
                                   const std::string& delta, double similarity, int direction) {
  vision::SearchTurn turn;  // before the capture: captures in flight are no more than searches
  Seen seen;
  if (!See(x1, y1, x2, y2, seen)) return kNotFound;
  return vision::FindPic(seen.view, seen.x, seen.y, folder_, names, delta, similarity, direction);
}

std::string EngineObject::FindStrE(int x1, int y1, int x2, int y2, const std::string& words,
                                   const std::string& colours, double similarity) {
  if (!dictionary_) return kNotFound;
  vision::SearchTurn turn;
  Seen seen;
  if (!See(x1, y1, x2, y2, seen)) return kNotFound;
  return vision::FindStr(seen.view, seen.x, seen.y, *dictionary_, words, colours, similarity);
}

std::string EngineObject::FindPicBest(int x1, int y1, int x2, int y2, const std::string& names,
                                      const std::string& delta) {
  vision::SearchTurn turn;
  Seen seen;
  if (!See(x1, y1, x2, y2, seen)) return {};
  return vision::FindPicBest(seen.view, seen.x, seen.y, folder_, names, delta);
}

std::string EngineObject::FindStrBest(int x1, int y1, int x2, int y2, const std::string& words,
                                      const std::string& colours) {
  Seen seen;
  if (!See(x1, y1, x2, y2, seen)) return {};
  // Without a dictionary every word is one it lacks.
  static const vision::Dictionary kNoDictionary;
  return vision::FindStrBest(seen.view, seen.x, seen.y, dictionary_ ? *dictionary_ : kNoDictionary,
                             words, colours);
}

int EngineObject::MoveTo(int x, int y) { return NoteInput(), backend().MoveTo(x, y), 1; }
int EngineObject::LeftClick() { return NoteInput(), backend().LeftClick(), 1; }
int EngineObject::RightClick() { return NoteInput(), backend().RightClick(), 1; }
int EngineObject::LeftDoubleClick() { return NoteInput(), backend().LeftDoubleClick(), 1; }
int EngineObject::WheelDown() { return NoteInput(), backend().WheelDown(), 1; }
int EngineObject::KeyPress(int code) { return NoteInput(), backend().KeyPress(code), 1; }
int EngineObject::KeyDown(int code) { return NoteInput(), backend().KeyDown(code), 1; }
int EngineObject::KeyUp(int code) { return NoteInput(), backend().KeyUp(code), 1; }
int EngineObject::SendString(int64_t window, const std::string& text) {
  NoteInput();
  return backend().SendString(static_cast<uint64_t>(window), text) ? 1 : 0;
}

}  // namespace orvane::engine
