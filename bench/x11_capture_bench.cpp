// Capture of a covered 1280x800 window: our bound backend (the window's Composite copy read through
// shared memory) side by side with a plain XGetImage of the same window. Starts an Xvfb of its own.
//
// The window is painted by the server from a background pixmap, so no client has to answer exposures.
#include <benchmark/benchmark.h>

#include "bench_xvfb.h"
#include "engine/x11/x11_backend.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kWidth = 1280, kHeight = 800;

uint32_t Pattern(int x, int y) { return uint32_t(((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | ((x ^ y) & 0xFF)); }

struct Scene {
  Display* display = nullptr;
  Window covered = 0, cover = 0;

  bool Build() {
    display = XOpenDisplay(nullptr);
    if (!display) return false;
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) pixels[size_t(y) * kWidth + x] = Pattern(x, y);
    XImage* image = XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), kWidth, kHeight, 32, 0);
    const Pixmap picture = XCreatePixmap(display, root, kWidth, kHeight, 24);
    GC gc = XCreateGC(display, picture, 0, nullptr);
    XPutImage(display, picture, gc, image, 0, 0, 0, 0, kWidth, kHeight);
    image->data = nullptr;
    XDestroyImage(image);
    covered = XCreateSimpleWindow(display, root, 0, 0, kWidth, kHeight, 0, 0, 0);
    XSetWindowBackgroundPixmap(display, covered, picture);
    cover = XCreateSimpleWindow(display, root, 100, 100, kWidth, kHeight, 0, 0, 0x336699);
    XMapWindow(display, covered);
    XMapWindow(display, cover);
    XSync(display, False);
    return true;
  }
};

Scene g_scene;

bool CorrectCapture(const orvane::engine::Image& image) {
  for (int y = 0; y < kHeight; y += 7)
    for (int x = 0; x < kWidth; x += 5)
      if (image.At(x, y) != Pattern(x, y)) return false;
  return true;
}

void BM_BoundBackendCapture(benchmark::State& state) {
  auto backend = orvane::engine::BindX11Window(g_scene.covered);
  if (!backend) {
    state.SkipWithError("cannot bind");
    return;
  }
  orvane::engine::Image image;
  // Bound after it was covered: wait for the server's repaint to reach the off-screen copy.
  for (int i = 0; i < 200 && !(backend->Capture(0, 0, kWidth, kHeight, image) && CorrectCapture(image)); ++i) {
    usleep(10000);
  }
  for (auto _ : state) {
    backend->Capture(0, 0, kWidth, kHeight, image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.counters["correct"] = CorrectCapture(image);
}

void BM_PlainXGetImage(benchmark::State& state) {
  XImage* last = nullptr;
  bool correct = false;
  for (auto _ : state) {
    if (last) XDestroyImage(last);
    last = XGetImage(g_scene.display, g_scene.covered, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    benchmark::DoNotOptimize(last);
  }
  if (last) {
    correct = true;
    for (int y = 0; y < kHeight && correct; y += 7)
      for (int x = 0; x < kWidth && correct; x += 5)
        correct = (XGetPixel(last, x, y) & 0xFFFFFF) == Pattern(x, y);
    XDestroyImage(last);
  }
  state.counters["correct"] = correct;
}

// The plain read runs first, before our backend redirects the window: that is what a program without
// it gets (the covering window's pixels).
BENCHMARK(BM_PlainXGetImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundBackendCapture)->Unit(benchmark::kMillisecond);

// Prints the ratio of the two, the figure we hold the capture to.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double ours = times_["BM_BoundBackendCapture"], plain = times_["BM_PlainXGetImage"];
    if (ours > 0) std::printf("covered %dx%d capture: %.1fx faster than plain XGetImage\n", kWidth, kHeight, plain / ours);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  const pid_t xvfb = orvane::bench::StartXvfb();
  if (xvfb <= 0 || !g_scene.Build()) {
    std::fprintf(stderr, "x11_capture_bench: cannot start Xvfb\n");
    if (xvfb > 0) kill(xvfb, SIGTERM);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  XCloseDisplay(g_scene.display);
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  return 0;
}
