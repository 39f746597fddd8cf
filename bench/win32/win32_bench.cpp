// The Win32 backends under Wine: capture of a covered 1280x800 simulated client by PrintWindow (the
// bound backend's way) and by BitBlt from its device context, with how many pixels each got wrong;
// and posted keys to three clients at once through the component as the panel reaches it (every key
// sent against what each client recorded, in order). Runs in a Wine session of its own making
// (bench/win32/run); prints its figures.
//
//   win32_bench [KEYS]     (200 keys to each client by default)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "automation/component_com.h"
#include "engine/win32/capture.h"
#include "engine/win32/win32_backend.h"
#include "platform/win32/utf16.h"
#include "win32_test_support.h"

namespace {

using namespace orvane;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Timing {
  double median = 0, low = 0, high = 0;
};

Timing Summary(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.front(), ms.back()};
}

int Wrong(const engine::Image& image, const testing::Picture& painted) {
  int wrong = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      wrong += (image.At(x, y) & 0xffffff) != (painted.pixels[size_t(y) * painted.width + x] & 0xffffff);
  return wrong;
}

void Capture(const testing::fs::path& work) {
  const testing::Picture painted = testing::LoginScreen();
  testing::SimClient covered(work, "covered", 0, 0);
  testing::SimClient cover(work, "cover", 100, 100);
  HWND window = covered.Window();
  if (!window || !cover.Window()) {
    std::printf("capture: the clients did not show their windows\n");
    return;
  }
  for (auto way : {engine::win32::CaptureWay::Print, engine::win32::CaptureWay::Copy}) {
    std::vector<double> ms;
    engine::Image image;
    int wrong = -1;
    for (int i = 0; i < 60; ++i) {
      const auto start = Clock::now();
      const bool ok = engine::win32::CaptureWindow(window, way, 1280, 800, 0, 0, 1280, 800, image);
      ms.push_back(Ms(Clock::now() - start));
      if (!ok) break;
      if (i == 0) wrong = Wrong(image, painted);
    }
    const Timing t = Summary(ms);
    std::printf("capture of a covered 1280x800 client, %s: median %.2f ms (%.2f-%.2f), %d of 1024000 pixels wrong\n",
                way == engine::win32::CaptureWay::Print ? "PrintWindow" : "BitBlt from its device context", t.median,
                t.low, t.high, wrong);
  }
}

// Each client's keys as it recorded them, in order.
std::vector<std::string> RecordedKeys(const testing::SimClient& client) {
  std::vector<std::string> keys;
  std::istringstream lines(client.Record());
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("key F", 0) == 0) keys.push_back(line.substr(4));
  }
  return keys;
}

void Keys(const testing::fs::path& work, int count) {
  testing::SimClient one(work, "keys-1", 0, 0, "game"), two(work, "keys-2", 0, 0, "game"),
      three(work, "keys-3", 0, 0, "game");
  testing::SimClient* clients[] = {&one, &two, &three};
  std::vector<std::unique_ptr<ComponentObject>> objects;
  for (testing::SimClient* c : clients) {
    if (!c->Window()) {
      std::printf("keys: a client did not show its window\n");
      return;
    }
    objects.push_back(CreateComObject(kComponentProgId));
    if (!objects.back() ||
        objects.back()->BindWindowEx(int64_t(reinterpret_cast<uintptr_t>(c->Window())), "gdi2", "windows", "windows", "", 0) != 1) {
      std::printf("keys: no component object could be bound\n");
      return;
    }
  }
  // Client k gets F(4k+1) … F(4k+4) in turn: a key in the wrong client shows.
  std::vector<std::vector<std::string>> sent(3);
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < 3; ++k) {
      const int f = 4 * k + i % 4;
      objects[size_t(k)]->KeyPress(VK_F1 + f);
      sent[size_t(k)].push_back("F" + std::to_string(f + 1));
    }
  }
  const double sending = Ms(Clock::now() - start);
  testing::PollUntil([&] { return RecordedKeys(three).size() >= size_t(count) && RecordedKeys(one).size() >= size_t(count); },
                     30000);
  const double all = Ms(Clock::now() - start);
  std::printf("keys: %d to each of 3 clients, interleaved, sent in %.0f ms, recorded within %.0f ms\n", count, sending, all);
  for (int k = 0; k < 3; ++k) {
    const auto got = RecordedKeys(*clients[k]);
    std::printf("  client %d: recorded %zu, %s\n", k + 1, got.size(),
                got == sent[size_t(k)] ? "every one in order, none of another client's" : "NOT as sent");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int keys = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  if (testing::Regsvr32(testing::BinFolder() / L"dm.dll") != 0) {
    std::printf("cannot register %s\n", platform::win32::Utf8((testing::BinFolder() / L"dm.dll").wstring()).c_str());
    return 1;
  }
  testing::TempFolder work(L"win32-bench");
  Capture(work.path());
  Keys(work.path(), keys);
  return 0;
}
