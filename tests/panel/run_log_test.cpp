// The run log's status lines when writers race each other and the window closing.
#include "panel/run_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "panel_test_support.h"
#include "support/panel_fixture.h"

namespace orvane {
namespace {

using testing::CapturedLog;
using testing::PanelFixture;

int Count(const std::string& text, const std::string& line) {
  int n = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

// A listener subscribed before the log that holds the notification of one text until released, so
// a test can order what happens while that write's listeners are in flight.
class HeldNotification {
 public:
  HeldNotification(FormModel& form, std::string text) : text_(std::move(text)) {
    form.notifier.Subscribe([this](const FormChange& change) {
      if (change.kind != FormChangeKind::Cell || change.text != text_) return;
      std::unique_lock lock(mutex_);
      held_ = true;
      cv_.notify_all();
      cv_.wait(lock, [this] { return released_; });
    });
  }
  void AwaitHeld() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return held_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    cv_.notify_all();
  }

 private:
  std::string text_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool held_ = false, released_ = false;
};

TEST(StatusLogRaces, AStatusWriteInFlightWhenTheLogGoesTouchesNothingFreed) {
  PanelFixture p;
  p.AddRows(200);
  HeldNotification held(p.form, "held");
  auto log = std::make_unique<StatusLog>(p.form);
  std::thread writer([&] { p.form.超级列表框1.SetStatus(1, "held"); });
  held.AwaitHeld();  // the writer has the log's listener in hand, not yet called
  log.reset();       // the window closes
  held.Release();
  writer.join();

  // And the same without choreography: 200 slots writing while the log comes and goes.
  std::atomic<bool> done{false};
  std::vector<std::thread> slots;
  for (int slot = 1; slot <= 200; ++slot) {
    slots.emplace_back([&, slot] {
      for (int i = 0; !done.load(); ++i) p.form.超级列表框1.SetStatus(slot, std::to_string(i % 7));
    });
  }
  for (int i = 0; i < 50; ++i) {
    log = std::make_unique<StatusLog>(p.form);
    log.reset();
  }
  done.store(true);
  for (std::thread& t : slots) t.join();
}

TEST(StatusLogRaces, AChangeWhoseNotificationOvertakesAnEarlierWriteIsStillLogged) {
  PanelFixture p;
  p.AddRows(1);
  HeldNotification held(p.form, "到了");
  CapturedLog captured;
  StatusLog log(p.form);
  p.form.超级列表框1.SetStatus(1, "等待中");
  // One writer sets "到了"; before its notification is through, another sets "等待中" again: a real
  // change back, however the two notifications arrive.
  std::thread first([&] { p.form.超级列表框1.SetStatus(1, "到了"); });
  held.AwaitHeld();
  p.form.超级列表框1.SetStatus(1, "等待中");
  held.Release();
  first.join();
  const std::string text = captured.Text();
  EXPECT_EQ(Count(text, "slot 1 status: 等待中"), 2) << text;
  EXPECT_EQ(Count(text, "slot 1 status: 到了"), 1) << text;
}

}  // namespace
}  // namespace orvane
