// orvane-findpic: makes one template search (or word search) as a routine makes it, through the
// registered component (like the panel), and prints what the component answered, how long it took
// and, for a miss, where each template (word) came closest and what fraction of its pixels matched
// there.
//
//   orvane-findpic (--title TITLE | --id WINDOW | --image FILE.bmp) --region X1,Y1,X2,Y2
//                  (--list "a.bmp|b.bmp" [--delta 505050] [--dir 0] | --words "w1|w2" --colours C)
//                  [--sim 0.9] [--folder DIR] [--out FILE.png]
//
// The region is inclusive, as the routines write it. Names resolve under --folder (default: the
// current folder) as the engine resolves them; words are read with its dictionary "zk.txt".
// --image searches a saved picture with the engine inside this program instead of a window. --out
// saves the region with the hit (green) or each template's best place (red, with its fraction)
// boxed. Exit code 0 found, 1 not found, 2 usage, 3 no component or window.
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/command_line.h"
#include "automation/registered_component.h"
#include "common/named_window.h"
#include "common/picture.h"
#include "engine/engine_object.h"
#include "engine/vision/bmp.h"
#include "findpic/findpic.h"
#include "platform/utf8_path.h"
#include "platform/windows.h"

namespace {

int Fail(const std::string& line) {
  std::fprintf(stderr, "orvane-findpic: %s\n", line.c_str());
  return 3;
}

std::optional<orvane::engine::Image> ReadBmp(const std::string& file, std::string& reason) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in) {
    reason = "cannot read " + file;
    return std::nullopt;
  }
  const std::string data = bytes.str();
  auto image = orvane::vision::DecodeBmp(reinterpret_cast<const uint8_t*>(data.data()), data.size(), reason);
  if (!image) reason = file + ": " + reason;
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvane;
  std::string title, id, image_file, region, folder = ".", out;
  tools::FindPicRequest request;
  CommandLine cli("orvane-findpic",
                  "orvane-findpic (--title TITLE | --id WINDOW | --image FILE.bmp) --region X1,Y1,X2,Y2 (--list "
                  "\"a.bmp|b.bmp\" [--delta 505050] [--dir 0] | --words \"w1|w2\" --colours C) [--sim 0.9] "
                  "[--folder DIR] [--out FILE.png]",
                  "Makes one template search (or, with --words, one dictionary-word search) as a routine makes "
                  "it, through the registered component, and prints what the component answered and how long "
                  "it took; for a miss, where each template or word came closest and the fraction of its "
                  "pixels that matched there. Exit code 0 found, 1 not found, 2 on a bad argument, 3 when "
                  "there is no component, window or picture.");
  CLI::Option* by_title =
      cli->add_option("--title", title, "search the window with this title, compared whole")->option_text("TITLE");
  CLI::Option* by_id = cli->add_option("--id", id,
                                       std::string("search the window with this ") + tools::kWindowIdKind +
                                           " (0x… or decimal)")
                           ->option_text("WINDOW")
                           ->excludes(by_title);
  cli->add_option("--image", image_file, "search a saved picture instead, with the engine inside this program")
      ->option_text("FILE.bmp")
      ->check(PathName)
      ->excludes(by_title)
      ->excludes(by_id);
  cli->add_option("--region", region, "the region searched, inclusive, as the routines write it")
      ->option_text("X1,Y1,X2,Y2")
      ->required();
  std::string words;
  CLI::Option* list =
      cli->add_option("--list", request.list, "the templates, \"|\"-separated, first match wins")->option_text("LIST");
  CLI::Option* delta =
      cli->add_option("--delta", request.delta, "per-channel colour tolerance, RRGGBB hex (default 505050)")
          ->option_text("RRGGBB");
  CLI::Option* direction =
      cli->add_option("--dir", request.direction, "scan direction: 3 from the bottom right, else from the top left")
          ->option_text("D");
  CLI::Option* by_words =
      cli->add_option("--words", words, "search these dictionary words instead, \"|\"-separated, first found wins")
          ->option_text("WORDS")
          ->excludes(list)
          ->excludes(delta)
          ->excludes(direction);
  CLI::Option* colours =
      cli->add_option("--colours", request.colours, "the words' colours: RRGGBB-DDDDDD, \"|\"-separated")
          ->option_text("C")
          ->needs(by_words);
  by_words->needs(colours);
  cli->add_option("--sim", request.similarity, "fraction of a template's pixels that must match (default 0.9)")
      ->option_text("S");
  cli->add_option("--folder", folder, "the template folder (default: the current folder)")
      ->option_text("DIR")
      ->check(PathName);
  cli->add_option("--out", out, "save the region with the hit, or each template's best place, boxed")
      ->option_text("FILE.png")
      ->check(PathName);
  if (const auto code = cli.Parse(argc, argv)) return *code;
  // Standard output is the result alone; what the engine logs goes to standard error.
  spdlog::set_default_logger(spdlog::stderr_logger_st("orvane-findpic"));
  if (title.empty() && id.empty() && image_file.empty())
    return cli.Mistake("name the window with --title TITLE or --id WINDOW, or give --image FILE.bmp");
  if (list->count() == 0 && by_words->count() == 0)
    return cli.Mistake("give the templates with --list or the words with --words");
  if (by_words->count() > 0 && request.colours.empty()) return cli.Mistake("--colours needs at least one colour");
  if (by_words->count() > 0) request.list = words;
  if (std::sscanf(region.c_str(), "%d,%d,%d,%d", &request.x1, &request.y1, &request.x2, &request.y2) != 4)
    return cli.Mistake("--region takes X1,Y1,X2,Y2, not \"" + region + "\"");

  std::unique_ptr<ComponentObject> component;
  std::unique_ptr<engine::Backend> viewer;  // what --out draws on
  if (!image_file.empty()) {
    std::string reason;
    auto picture = ReadBmp(image_file, reason);
    if (!picture) return Fail(reason);
    viewer = std::make_unique<tools::PictureBackend>(*picture);
    component = std::make_unique<engine::EngineObject>(std::make_unique<tools::PictureBackend>(*picture));
  } else {
    if (!platform::DisplayAvailable()) return Fail("cannot open the X display");
    std::string reason;
    const uint64_t window = tools::NamedWindow(id, title, reason);
    if (!window) return Fail(reason);
    component = CreateRegisteredComponentObject(kComponentProgId, &reason);
    if (!component) return Fail("no component: " + reason);
    if (component->BindWindowEx(static_cast<int64_t>(window), "gdi2", "windows", "windows", "", 0) != 1)
      return Fail("the component cannot bind window " + std::to_string(window));
    if (!out.empty()) viewer = engine::BindWindowBackend(window);
  }
  component->SetPath(std::filesystem::absolute(platform::Utf8Path(folder)).string());
  if (request.words()) component->SetDict(0, "zk.txt");

  const tools::FindPicOutcome outcome = tools::TryFindPic(*component, request);
  std::fputs(tools::FormatOutcome(request, outcome).c_str(), stdout);

  if (!out.empty()) {
    int width = 0, height = 0;
    engine::Image shot;
    const int x1 = std::max(request.x1, 0), y1 = std::max(request.y1, 0);
    if (!viewer || !viewer->Size(width, height)) return Fail("cannot see the window for " + out);
    const int x2 = std::min(request.x2, width - 1), y2 = std::min(request.y2, height - 1);
    if (x1 > x2 || y1 > y2 || !viewer->Capture(x1, y1, x2 - x1 + 1, y2 - y1 + 1, shot))
      return Fail("cannot capture the region for " + out);
    tools::FindPicRequest shown = request;
    shown.x1 = x1;
    shown.y1 = y1;
    tools::MarkOutcome(shot, shown, outcome, std::filesystem::absolute(platform::Utf8Path(folder)).string());
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << tools::EncodePng(shot.View());
    if (!file) return Fail("cannot write " + out);
    std::printf("saved %s\n", out.c_str());
  }
  return ParseFindResult(outcome.result).found ? 0 : 1;
}
