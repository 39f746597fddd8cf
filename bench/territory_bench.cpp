// The territory occupation's cost: 50 slots in "占领" without the check box 选择框4 and with the
// skill never ready (a worker pass is one search, then a pause; beside it the revive and skill
// threads), as CPU seconds per wall second, against the same 50 slots waiting. Searches go through
// our engine over a busy 1280x800 screen that shows none of the pictures.
//   territory_bench [seconds per phase, default 5]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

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

constexpr int kSlots = 50;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A game window that always shows the same busy screen and takes input nowhere.
class StillScreen final : public engine::Backend {
 public:
  explicit StillScreen(const engine::Image& screen) : screen_(screen) {}
  bool Size(int& w, int& h) override {
    w = screen_.width;
    h = screen_.height;
    return true;
  }
  bool Capture(int x, int y, int w, int h, engine::Image& out) override {
    out = engine::Image(w, h);
    for (int row = 0; row < h; ++row) {
      for (int col = 0; col < w; ++col) {
        out.pixels[size_t(row) * w + col] = screen_.pixels[size_t(y + row) * screen_.width + x + col];
      }
    }
    return true;
  }
  void MoveTo(int, int) override {}
  void LeftClick() override {}
  void RightClick() override {}
  void LeftDoubleClick() override {}
  void WheelDown() override {}
  void KeyDown(int) override {}
  void KeyUp(int) override {}
  bool SendString(uint64_t, const std::string&) override { return true; }

 private:
  const engine::Image& screen_;
};

// The pictures the occupation's three threads search, drawn as the close list's buttons are.
std::vector<bench::NamedPicture> Pictures() {
  std::vector<bench::NamedPicture> buttons = bench::CloseList();
  std::erase_if(buttons, [](const bench::NamedPicture& p) { return p.name.empty(); });
  std::vector<bench::NamedPicture> pictures;
  for (const char* list : {kSecondSkillList, kFirstSkillList, kReviveList, kInPlaceReviveList}) {
    std::string names = list;
    for (size_t start = 0;;) {
      const size_t bar = names.find('|', start);
      pictures.push_back({names.substr(start, bar - start), buttons[pictures.size() % buttons.size()].image});
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  }
  return pictures;
}

double Measure(int seconds) {
  using Clock = std::chrono::steady_clock;
  const double cpu = CpuSeconds();
  const auto wall = Clock::now();
  RealClock clock;
  PreciseDelay(clock, seconds * 1000);
  return (CpuSeconds() - cpu) / std::chrono::duration<double>(Clock::now() - wall).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orvane-territory-bench-" + std::to_string(getpid()));
  bench::WritePictures(folder.string(), Pictures());
  const engine::Image screen = bench::BusyScreen();

  FormModel form;
  RealClock clock;
  Runtime rt(form, clock);
  for (int slot = 1; slot <= kSlots; ++slot) {
    form.超级列表框1.AppendRow();
    form.超级列表框1.SetChecked(slot, true);  // the stop pass ends the threads of checked rows
    rt.tables.SlotWindows.Append(0x5000 + slot);
    auto object = std::make_unique<engine::EngineObject>(std::make_unique<StillScreen>(screen));
    object->SetPath(folder.string());
    rt.tables.SlotAutomation.Set(slot, std::make_shared<AutomationInstance>(std::move(object)));
  }

  // The same slots, their workers waiting.
  for (int slot = 1; slot <= kSlots; ++slot) {
    rt.StartListedThread(rt.tables.AuxThreads, [&](int) { PreciseDelay(rt.clock, seconds * 3000); }, slot);
  }
  const double idle = Measure(seconds);
  StopAll(rt);
  rt.WaitForBackground();

  // Occupation, mode B, the skill never ready; with the default poll floor and a longer one.
  form.组合框3.SelectText("占领");
  form.选择框4.SetChecked(false);
  auto occupy = [&](int64_t poll_ms) {
    rt.poll_interval_ms = poll_ms;
    rt.tables.AuxThreads.Clear();
    rt.tables.TaskThreads.Clear();
    for (int slot = 1; slot <= kSlots; ++slot) {
      rt.MarkStatus(slot, "开始运行");
      rt.StartListedThread(rt.tables.AuxThreads, [&rt](int s) { TerritoryDispatcher(rt, s); }, slot);
    }
    PreciseDelay(clock, 500);  // every worker has started its companions
    const double cpu = Measure(seconds);
    const size_t threads = rt.tables.AuxThreads.Count() + rt.tables.TaskThreads.Count();
    StopAll(rt);
    rt.WaitForBackground();
    std::printf("%d slots occupying, skill never ready, poll floor %3lld ms: %.3f CPU s per wall s (%zu threads)\n",
                kSlots, static_cast<long long>(poll_ms), cpu, threads);
  };
  std::printf("%d slots waiting: %.3f CPU s per wall s\n", kSlots, idle);
  occupy(50);
  occupy(200);
  std::filesystem::remove_all(folder);

  return 0;
}
