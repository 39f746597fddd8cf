// The territory occupation's cost: N slots in "占领" without the check box 选择框4 and with the
// skill never ready (a worker pass is one skill check, then a pause; beside it the skill thread's two
// checks per poll and the revive thread's watch), as CPU seconds per wall second, against the same
// slots waiting. Searches go through our engine over a busy 1280x800 screen that shows none of the
// pictures; every capture shows a square of noise at a new place in the captured region, so the
// frames change from one capture to the next. Printed per slot count: the CPU, the searches and
// captures per second, the longest time between two skill checks of one slot (by any of its
// threads) and between two passes of one skill thread (its poll interval).
//   territory_bench [seconds per phase, default 5] [slot counts, default 50,200]
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <spdlog/spdlog.h>

#include "automation/game_steps.h"
#include "automation/instance.h"
#include "engine/engine_object.h"
#include "frame/stops.h"
#include "frame/timing.h"
#include "form/form_model.h"
#include "scene.h"
#include "tasks/dispatch.h"
#include "tasks/territory/territory.h"

namespace {

using namespace orvane;
using Steady = std::chrono::steady_clock;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Steady::now().time_since_epoch()).count();
}

std::atomic<uint64_t> g_captures{0};

// A game window that shows the busy screen with a square of noise that moves at every capture, and
// takes input nowhere. A capture copies the region's rows as the X11 and Windows captures do.
class ChangingScreen final : public engine::InputlessBackend {
 public:
  explicit ChangingScreen(const engine::Image& screen) : screen_(screen) {}
  bool Size(int& w, int& h) override {
    w = screen_.width;
    h = screen_.height;
    return true;
  }
  bool Capture(int x, int y, int w, int h, engine::Image& out) override {
    out.width = w;
    out.height = h;
    if (out.pixels.size() < size_t(w) * h) out.pixels.resize(size_t(w) * h);
    for (int row = 0; row < h; ++row)
      engine::CopyCapturedRow(&screen_.pixels[size_t(y + row) * screen_.width + x], &out.pixels[size_t(row) * w], w);
    bench::DrawMovingNoise(out.pixels.data(), w, h, w, ++frame_ * 1000003 + uint64_t(x) * 131 + uint64_t(y));
    ++g_captures;
    return true;
  }

 private:
  const engine::Image& screen_;
  uint64_t frame_ = 0;
};

// When each slot last checked its skills, and the longest gaps.
struct SlotTimes {
  std::atomic<int64_t> last_check{0}, last_poll{0}, longest_check{0}, longest_poll{0};
  void Note(std::atomic<int64_t>& last, std::atomic<int64_t>& longest) {
    const int64_t now = NowUs(), before = last.exchange(now);
    if (before == 0) return;
    int64_t gap = now - before, seen = longest.load();
    while (gap > seen && !longest.compare_exchange_weak(seen, gap)) {
    }
  }
};

std::atomic<uint64_t> g_searches{0};

// The engine's object, counting its searches and timing the skill checks of its slot.
class CountingObject final : public ComponentObject {
 public:
  CountingObject(std::unique_ptr<engine::EngineObject> inner, SlotTimes& times)
      : inner_(std::move(inner)), times_(times) {}
  std::string Ver() override { return inner_->Ver(); }
  int SetPath(const std::string& folder) override { return inner_->SetPath(folder); }
  int SetDict(int index, const std::string& file) override { return inner_->SetDict(index, file); }
  int BindWindowEx(int64_t, const std::string&, const std::string&, const std::string&, const std::string&,
                   int) override {
    return 1;
  }
  std::string FindPicE(int x1, int y1, int x2, int y2, const std::string& names, const std::string& delta,
                       double similarity, int direction) override {
    ++g_searches;
    // Only the skill thread searches the first skill's list: the gaps between those are its polls.
    if (names == kFirstSkillList) times_.Note(times_.last_poll, times_.longest_poll);
    if (names == kFirstSkillList || names == kSecondSkillList) times_.Note(times_.last_check, times_.longest_check);
    return inner_->FindPicE(x1, y1, x2, y2, names, delta, similarity, direction);
  }
  std::string FindStrE(int x1, int y1, int x2, int y2, const std::string& words, const std::string& colours,
                       double similarity) override {
    ++g_searches;
    return inner_->FindStrE(x1, y1, x2, y2, words, colours, similarity);
  }
  int MoveTo(int x, int y) override { return inner_->MoveTo(x, y); }
  int LeftClick() override { return inner_->LeftClick(); }
  int RightClick() override { return inner_->RightClick(); }
  int LeftDoubleClick() override { return inner_->LeftDoubleClick(); }
  int WheelDown() override { return inner_->WheelDown(); }
  int KeyPress(int code) override { return inner_->KeyPress(code); }
  int KeyDown(int code) override { return inner_->KeyDown(code); }
  int KeyUp(int code) override { return inner_->KeyUp(code); }
  int SendString(int64_t window, const std::string& text) override { return inner_->SendString(window, text); }

 private:
  std::unique_ptr<engine::EngineObject> inner_;
  SlotTimes& times_;
};

// The pictures the occupation's three threads search, drawn as the close list's buttons are.
std::vector<bench::NamedPicture> Pictures() {
  std::vector<bench::NamedPicture> pictures;
  uint64_t seed = 1;
  for (const char* list : {kSecondSkillList, kFirstSkillList, kReviveList, kInPlaceReviveList})
    for (auto& p : bench::ButtonList(list, seed++)) pictures.push_back(std::move(p));
  return pictures;
}

struct Figures {
  double cpu = 0, searches = 0, captures = 0;
  double longest_check_s = 0, longest_poll_s = 0;
  size_t threads = 0;
};

// CPU seconds per wall second (and the counts) over `seconds` of what runs now.
Figures Measure(int seconds, std::vector<SlotTimes>& times) {
  for (auto& t : times) t.longest_check = t.longest_poll = 0;
  const uint64_t searches = g_searches, captures = g_captures;
  const double cpu = CpuSeconds();
  const auto wall = Steady::now();
  RealClock clock;
  PreciseDelay(clock, seconds * 1000);
  const double elapsed = std::chrono::duration<double>(Steady::now() - wall).count();
  Figures f;
  f.cpu = (CpuSeconds() - cpu) / elapsed;
  f.searches = double(g_searches - searches) / elapsed;
  f.captures = double(g_captures - captures) / elapsed;
  for (auto& t : times) {
    f.longest_check_s = std::max(f.longest_check_s, double(t.longest_check) / 1e6);
    f.longest_poll_s = std::max(f.longest_poll_s, double(t.longest_poll) / 1e6);
  }
  return f;
}

void Run(int slots, int seconds, const std::string& folder, const engine::Image& screen) {
  FormModel form;
  RealClock clock;
  Runtime rt(form, clock);
  rt.stuck_search_misses = 0;  // the pictures never show: every search misses
  rt.search_budget.CountProcessCpu(1.0);  // as the program does
  std::vector<SlotTimes> times(static_cast<size_t>(slots));
  for (int slot = 1; slot <= slots; ++slot) {
    form.超级列表框1.AppendRow();
    form.超级列表框1.SetChecked(slot, true);  // the stop pass ends the threads of checked rows
    rt.tables.SlotWindows.Append(0x5000 + slot);
    auto engine = std::make_unique<engine::EngineObject>(std::make_unique<ChangingScreen>(screen));
    engine->SetPath(folder);
    engine->ShareFrames(engine::EngineObject::kFrameShareUs);  // as the component's own objects do
    rt.tables.SlotAutomation.Set(
        slot, std::make_shared<AutomationInstance>(std::make_unique<CountingObject>(std::move(engine),
                                                                                    times[size_t(slot - 1)])));
  }

  // The same slots, their workers waiting.
  for (int slot = 1; slot <= slots; ++slot)
    rt.StartListedThread(rt.tables.AuxThreads, [&](int) { PreciseDelay(rt.clock, seconds * 3000); }, slot);
  const Figures idle = Measure(seconds, times);
  StopAll(rt);
  rt.WaitForBackground();

  std::printf("%5d  %-16s %8.3f %10s %10s %10s %10s\n", slots, "waiting", idle.cpu, "-", "-", "-", "-");

  // Occupation, mode B, the skill never ready: with the search budget at its default, then with
  // no budget to speak of (what the searches alone would take).
  form.组合框3.SelectText("占领");
  form.选择框4.SetChecked(false);
  for (const double budget : {SearchBudget::kDefaultCores, 256.0}) {
    rt.search_budget.SetCores(budget);
    for (int slot = 1; slot <= slots; ++slot) rt.MarkStatus(slot, "开始运行");
    rt.tables.AuxThreads.Clear();
    rt.tables.TaskThreads.Clear();
    for (int slot = 1; slot <= slots; ++slot)
      rt.StartListedThread(rt.tables.AuxThreads, [&rt](int s) { TerritoryDispatcher(rt, s); }, slot);
    // Every worker has started its companions and the budget has settled: its shares follow the
    // slots' search work smoothed over kSmoothMs, so the first seconds are still over it.
    PreciseDelay(clock, 2 * SearchBudget::kSmoothMs);
    Figures busy = Measure(seconds, times);
    busy.threads = rt.tables.AuxThreads.Count() + rt.tables.TaskThreads.Count();
    const SearchBudget::Figures b = rt.search_budget.Last();
    StopAll(rt);
    rt.WaitForBackground();
    const std::string phase = budget < 100 ? "occupying, 0.5" : "occupying, none";
    std::printf("%5d  %-16s %8.3f %10.0f %10.0f %10.3f %10.3f   (%zu threads; budget: searches %.3f + rest "
                "%.3f cores, longest wait %lld ms, share %.4f cores)\n",
                slots, phase.c_str(), busy.cpu, busy.searches, busy.captures, busy.longest_check_s,
                busy.longest_poll_s, busy.threads, b.cores_used, b.other_cores,
                static_cast<long long>(b.longest_wait_ms), b.share_cores);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<int> counts;
  for (const char* p = argc > 2 ? argv[2] : "50,200"; *p;) {
    counts.push_back(std::clamp(std::atoi(p), 1, 200));
    p = std::strchr(p, ',');
    if (!p) break;
    ++p;
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orvane-territory-bench-" + std::to_string(getpid()));
  bench::WritePictures(folder.string(), Pictures());
  const engine::Image screen = bench::BusyScreen();
  spdlog::set_level(spdlog::level::warn);  // the stop passes' lines would cut through the table

  std::printf("slots  phase             CPU s/s  searches/s captures/s  longest     longest\n");
  std::printf("                                                        check (s)   poll (s)\n");
  for (int slots : counts) Run(slots, seconds, folder.string(), screen);
  std::filesystem::remove_all(folder);
  return 0;
}
