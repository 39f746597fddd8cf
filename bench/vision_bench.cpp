// Template and text search on a busy 1280x800 screen, ours against OpenCV's matchTemplate.
//
// Names are "<who>/<case>"; bench/findpic-vs-opencv runs them with repetitions and prints the medians
// side by side. OpenCV runs on one thread with TM_CCORR_NORMED on BGR; its score has to reach 0.99 to
// count as a hit, so on a miss it computes every template's map as ours examines every template.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/vision/dictionary.h"
#include "engine/vision/match.h"
#include "engine/vision/names.h"
#include "engine/vision/vision.h"
#include "automation/game_steps.h"
#include "scene.h"
#include "tasks/questline/quest_searches.h"
#include "tasks/territory/territory.h"

#ifdef ORVANE_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace orvane::bench {
namespace {

namespace fs = std::filesystem;
using vision::kNotFound;

struct World {
  std::string folder;
  engine::Image screen;       // nothing planted
  engine::Image close_hit;    // the close list's last picture near the bottom right
  engine::Image cart_hit;     // the last cart picture near the bottom right
  engine::Image text_screen;  // the word drawn near the bottom right of the text region
  std::vector<NamedPicture> close, cart, quest;
  std::shared_ptr<const vision::Dictionary> dict;
  vision::Glyph word;
};

World& TheWorld() {
  static World* w = [] {
    auto* w = new World;
    w->folder = (fs::temp_directory_path() / ("orvane-bench-" + std::to_string(getpid()))).string();
    fs::create_directories(w->folder);
    w->screen = BusyScreen();
    w->close = CloseList();
    w->cart = CartList();
    w->quest = QuestLine();
    WritePictures(w->folder, w->close);
    WritePictures(w->folder, w->cart);
    WritePictures(w->folder, w->quest);
    w->close_hit = w->screen;
    const auto& last = w->close.back().image;
    Plant(w->close_hit, last, 1272 - last.width - 6, 795 - last.height - 5);
    w->cart_hit = w->screen;
    const auto& cart = w->cart.back().image;
    Plant(w->cart_hit, cart, 1279 - cart.width - 9, 799 - cart.height - 7);

    // Four 12x12 characters of a stroke font, and a few more entries as a real dictionary has.
    std::string text = std::string(vision::kDictionaryHeader) + "\n";
    uint32_t seed = 5;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    for (const char* label : {"角", "色", "选", "择", "确", "定", "取", "消", "边", "境", "南", "郊"}) {
      vision::Glyph g(label, 12, 12);
      for (int s = 0; s < 6; ++s) {  // six strokes, horizontal or vertical
        int x = int(next() % 10) + 1, y = int(next() % 10) + 1, len = 4 + int(next() % 7);
        bool across = next() % 2;
        for (int i = 0; i < len; ++i) {
          int px = across ? std::min(11, x + i) : x, py = across ? y : std::min(11, y + i);
          g.SetInk(px, py);
        }
      }
      text += vision::Dictionary::FormatEntry(g) + "\n";
    }
    std::ofstream(fs::path(w->folder) / "zk.txt") << text;
    w->dict = vision::LoadDictionary(w->folder, "zk.txt");
    w->word = w->dict->Forms("角色选择").back();
    w->text_screen = w->screen;
    for (int y = 0; y < w->word.height; ++y)
      for (int x = 0; x < w->word.width; ++x)
        if (w->word.Ink(x, y)) w->text_screen.At(547 + 178 - 60 + x, 260 + 156 - 20 + y) = 0xFFC800;
    return w;
  }();
  return *w;
}

struct Region {
  int x, y, w, h;
};
// The search regions of the routines, clipped to the screen as the component clips them.
constexpr Region kCloseRegion{3, 0, 1270, 796};   // 3,-10,1272,795
constexpr Region kCartRegion{183, 125, 1097, 675};  // 183,125,1280,800
constexpr Region kTextRegion{547, 260, 178, 156};
constexpr Region kQuestRegion{100, 100, 1095, 579};  // 100,100,1195,679
constexpr Region kWordRegion{300, 420, 180, 160};

struct PicCase {
  const char* name;
  engine::Image World::*screen;
  std::vector<NamedPicture> World::*list;
  Region region;
  const char* delta;
  double sim;
  const char* expected;
};

const PicCase kPicCases[] = {
    {"close_miss_000000", &World::screen, &World::close, kCloseRegion, "000000", 0.9, kNotFound},
    {"close_hit_000000", &World::close_hit, &World::close, kCloseRegion, "000000", 0.9, "35|1226|760"},
    {"close_miss_505050", &World::screen, &World::close, kCloseRegion, "505050", 0.9, kNotFound},
    // At this tolerance a smaller cross of the list already matches inside the planted one.
    {"close_hit_505050", &World::close_hit, &World::close, kCloseRegion, "505050", 0.9, "26|1231|760"},
    {"cart_miss_000000_0.3", &World::screen, &World::cart, kCartRegion, "000000", 0.3, kNotFound},
    {"cart_hit_000000_0.3", &World::cart_hit, &World::cart, kCartRegion, "000000", 0.3, "8|1230|766"},
    {"quest_line_505050", &World::screen, &World::quest, kQuestRegion, "505050", 0.9, kNotFound},
};

void Ours(benchmark::State& state, const PicCase& c) {
  World& w = TheWorld();
  const Region r = c.region;
  const engine::ImageView view = (w.*c.screen).Crop(r.x, r.y, r.w, r.h);
  const std::string names = JoinNames(w.*c.list);
  std::string result;
  for (auto _ : state) {
    result = vision::FindPic(view, r.x, r.y, w.folder, names, c.delta, c.sim, 0);
    benchmark::DoNotOptimize(result);
  }
  if (result != c.expected) state.SkipWithError(("found " + result + ", expected " + c.expected).c_str());
}

// The same search through one instruction set, to show what each contributes.
void OursWith(benchmark::State& state, const PicCase& c, vision::Isa isa) {
  World& w = TheWorld();
  if (!vision::IsaAvailable(isa)) return state.SkipWithError("not on this processor");
  const Region r = c.region;
  const engine::ImageView view = (w.*c.screen).Crop(r.x, r.y, r.w, r.h);
  std::vector<std::shared_ptr<const vision::Template>> held;
  std::vector<const vision::Template*> list;
  for (const auto& p : w.*c.list) {
    held.push_back(vision::GetTemplate(w.folder, p.name));
    list.push_back(held.back().get());
  }
  uint32_t tol = 0;
  vision::ParseHexColour(c.delta, tol);
  for (auto _ : state) benchmark::DoNotOptimize(vision::SearchTemplates(view, list, tol, c.sim, 0, isa));
}

// The searches the polling loops make, as the routines make them, over the busy screen with their
// lists drawn as buttons (none of them shows): the cost of one search of each shape, and the page
// faults it causes (fresh working memory shows there), alone and with many threads searching.
struct ShapeCase {
  const char* name;
  const SearchSpec& search;
};

const ShapeCase kShapeCases[] = {
    {"skill_bar_505050", kSecondSkillReady},         {"revive_000000", kSearchRevive},
    {"totem_505050", kFindTotemPrompt},              {"quest_accept_505050", quest::kSearchAcceptQuestButton},
    {"quest_region_505050", quest::kSearchMonkeyBox}, {"close_list_000000", kSearchCloseListWithMap},
};

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The search's region of the busy screen, clipped to the window as the component clips it, with
// its first pixel's place; the shapes' pictures are written on the first call.
engine::ImageView ShapeRegion(const ShapeCase& c, int& x1, int& y1) {
  World& w = TheWorld();
  static const bool written = [] {
    uint64_t seed = 100;
    for (const ShapeCase& c : kShapeCases) WritePictures(TheWorld().folder, ButtonList(c.search.list, seed++));
    return true;
  }();
  (void)written;
  const SearchSpec& s = c.search;
  x1 = std::max(0, s.x1);
  y1 = std::max(0, s.y1);
  const int x2 = std::min(w.screen.width - 1, s.x2), y2 = std::min(w.screen.height - 1, s.y2);
  return w.screen.Crop(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
}

void Shape(benchmark::State& state, const ShapeCase& c) {
  World& w = TheWorld();
  const SearchSpec& s = c.search;
  int x1 = 0, y1 = 0;
  const engine::ImageView view = ShapeRegion(c, x1, y1);
  std::string result;
  const long faults = MinorFaults();
  for (auto _ : state) {
    result = vision::FindPic(view, x1, y1, w.folder, s.list, s.delta, s.similarity, s.direction);
    benchmark::DoNotOptimize(result);
  }
  if (state.thread_index() == 0) {
    state.counters["faults"] = benchmark::Counter(double(MinorFaults() - faults) / double(state.iterations()));
    state.SetLabel(std::to_string(view.width) + "x" + std::to_string(view.height));
  }
  if (result != kNotFound) state.SkipWithError(("found " + result).c_str());
}

// The best-place diagnostic a stuck search asks for (once per slot and search), on the same shapes.
void ShapeBest(benchmark::State& state, const ShapeCase& c) {
  int x1 = 0, y1 = 0;
  const engine::ImageView view = ShapeRegion(c, x1, y1);
  for (auto _ : state)
    benchmark::DoNotOptimize(vision::FindPicBest(view, x1, y1, TheWorld().folder, c.search.list, c.search.delta));
}

struct TextCase {
  const char* name;
  engine::Image World::*screen;
  Region region;
  const char* word;
  const char* expected;
};

const TextCase kTextCases[] = {
    {"findstr_4chars", &World::text_screen, kTextRegion, "角色选择", "0|665|396"},
    {"findstr_word_180x160", &World::screen, kWordRegion, "确定", kNotFound},
};

void OursText(benchmark::State& state, const TextCase& c) {
  World& w = TheWorld();
  const Region r = c.region;
  const engine::ImageView view = (w.*c.screen).Crop(r.x, r.y, r.w, r.h);
  std::string result;
  for (auto _ : state) {
    result = vision::FindStr(view, r.x, r.y, *w.dict, c.word, "ffc800-303030", 0.9);
    benchmark::DoNotOptimize(result);
  }
  if (result != c.expected) state.SkipWithError(("found " + result).c_str());
}

#ifdef ORVANE_BENCH_OPENCV

cv::Mat ToBgr(const engine::ImageView& v) {
  cv::Mat bgra(v.height, v.width, CV_8UC4, const_cast<uint32_t*>(v.pixels), size_t(v.stride) * 4);
  cv::Mat bgr;
  cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
  return bgr;
}

// First place in scan order whose score reaches `threshold` (or, with `below`, stays under it).
bool FirstPlace(const cv::Mat& scores, float threshold, bool below, int& x, int& y) {
  for (int j = 0; j < scores.rows; ++j) {
    const float* row = scores.ptr<float>(j);
    for (int i = 0; i < scores.cols; ++i)
      if (below ? row[i] <= threshold : row[i] >= threshold) {
        x = i;
        y = j;
        return true;
      }
  }
  return false;
}

void Peer(benchmark::State& state, const PicCase& c) {
  cv::setNumThreads(1);
  World& w = TheWorld();
  const Region r = c.region;
  const engine::ImageView view = (w.*c.screen).Crop(r.x, r.y, r.w, r.h);
  std::vector<cv::Mat> templates;
  for (const auto& p : w.*c.list)
    templates.push_back(p.name.empty() ? cv::Mat() : ToBgr(p.image.View()));
  std::string result;
  cv::Mat scores;
  for (auto _ : state) {
    result = kNotFound;
    cv::Mat region = ToBgr(view);
    for (std::size_t i = 0; i < templates.size(); ++i) {
      if (templates[i].empty()) continue;
      cv::matchTemplate(region, templates[i], scores, cv::TM_CCORR_NORMED);
      int x, y;
      if (FirstPlace(scores, 0.99f, false, x, y)) {
        result = std::to_string(i) + "|" + std::to_string(x + r.x) + "|" + std::to_string(y + r.y);
        break;
      }
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetLabel(result == c.expected ? "same result" : "found " + result);
}

void PeerText(benchmark::State& state, const TextCase& c) {
  cv::setNumThreads(1);
  World& w = TheWorld();
  const Region r = c.region;
  const engine::ImageView view = (w.*c.screen).Crop(r.x, r.y, r.w, r.h);
  const vision::Glyph glyph = w.dict->Forms(c.word).back();
  cv::Mat word(glyph.height, glyph.width, CV_8UC1);
  for (int y = 0; y < word.rows; ++y)
    for (int x = 0; x < word.cols; ++x) word.at<uint8_t>(y, x) = glyph.Ink(x, y) ? 255 : 0;
  const int m = vision::AllowedMismatches(word.rows * word.cols, 0.9);
  std::string result;
  cv::Mat ink, scores;
  for (auto _ : state) {
    cv::Mat region = ToBgr(view);
    // ffc800-303030 in BGR order.
    cv::inRange(region, cv::Scalar(0x00, 0xC8 - 0x30, 0xFF - 0x30), cv::Scalar(0x30, 0xC8 + 0x30, 0xFF), ink);
    cv::matchTemplate(ink, word, scores, cv::TM_SQDIFF);
    int x, y;
    result = FirstPlace(scores, float(255.0 * 255.0 * (m + 0.5)), true, x, y)
                 ? "0|" + std::to_string(x + r.x) + "|" + std::to_string(y + r.y)
                 : kNotFound;
    benchmark::DoNotOptimize(result);
  }
  state.SetLabel(result == c.expected ? "same result" : "found " + result);
}

#endif

int Register() {
  for (const PicCase& c : kPicCases) {
    // Ours runs many times per repetition so that a shared machine's noise averages out.
    benchmark::RegisterBenchmark((std::string("ours/") + c.name).c_str(), [&c](benchmark::State& s) { Ours(s, c); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
  }
  for (const TextCase& c : kTextCases)
    benchmark::RegisterBenchmark((std::string("ours/") + c.name).c_str(), [&c](benchmark::State& s) { OursText(s, c); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
  for (const ShapeCase& c : kShapeCases) {
    benchmark::RegisterBenchmark((std::string("shape/") + c.name).c_str(), [&c](benchmark::State& s) { Shape(s, c); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    // Many threads searching at once, as the polling slots do: the CPU time per search shows what
    // working memory that is not reused costs.
    benchmark::RegisterBenchmark((std::string("shape-threads/") + c.name).c_str(),
                                 [&c](benchmark::State& s) { Shape(s, c); })
        ->Unit(benchmark::kMillisecond)
        ->Threads(16)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark((std::string("shape-best/") + c.name).c_str(),
                                 [&c](benchmark::State& s) { ShapeBest(s, c); })
        ->Unit(benchmark::kMillisecond);
  }
#ifdef ORVANE_BENCH_OPENCV
  for (const PicCase& c : kPicCases)
    benchmark::RegisterBenchmark((std::string("opencv/") + c.name).c_str(), [&c](benchmark::State& s) { Peer(s, c); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
  for (const TextCase& c : kTextCases)
    benchmark::RegisterBenchmark((std::string("opencv/") + c.name).c_str(), [&c](benchmark::State& s) { PeerText(s, c); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
#endif
  for (const PicCase& c : kPicCases) {
    if (std::string(c.name).find("hit") != std::string::npos) continue;
    for (auto isa : {vision::Isa::kPortable, vision::Isa::kAvx2, vision::Isa::kAvx512})
      benchmark::RegisterBenchmark((std::string("isa-") + vision::IsaName(isa) + "/" + c.name).c_str(),
                                   [&c, isa](benchmark::State& s) { OursWith(s, c, isa); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
  }
  return 0;
}

const int registered = Register();

}  // namespace
}  // namespace orvane::bench

BENCHMARK_MAIN();
