// orvane-capture: saves a region of a window's client area as a 24-bit BMP, for operators making
// their own template pictures. The window is read from the server's off-screen copy (on Windows, as
// it paints itself), so it may be covered.
//
//   orvane-capture (--title TITLE | --id WINDOW) [-r X,Y,W,H] OUT.bmp
//   orvane-capture (--title TITLE | --id WINDOW) [-r X,Y,W,H] --name NAME [--folder DIR] [--any]
//
// TITLE is compared whole (the topmost window with that title is taken); WINDOW is an X window id
// (on Windows a window handle; 0x… or decimal). Without -r the whole client area is saved. With --name the picture goes where
// the engine looks for the template NAME under DIR (default: the current folder): its folders are
// created, and existing ones are matched in any letter case, as the engine resolves names. A name
// the routines do not use is refused unless --any is given; an absolute name, a ".." part or a way
// out of DIR always is.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "app/command_line.h"
#include "catalog/catalog.h"
#include "common/named_window.h"
#include "engine/vision/bmp.h"
#include "engine/vision/names.h"
#include "engine/backend.h"
#include "platform/windows.h"

namespace {

int Fail(const std::string& line) {
  std::fprintf(stderr, "orvane-capture: %s\n", line.c_str());
  return 1;
}

// Whether the routines use the template `name` (compared as paths, letter case ignored).
bool CatalogKnows(const std::string& name) {
  auto fold = [](std::string text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
  };
  const std::string path = fold(orvane::TemplatePath(name));
  for (const auto& known : orvane::CatalogNames())
    if (!known.word && fold(known.path) == path) return true;
  return false;
}

bool AllBlack(const orvane::engine::Image& image) {
  for (uint32_t p : image.pixels)
    if (p & 0xffffff) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvane;
  std::string title, id, rect, out, name, folder = ".";
  bool any = false;
  CommandLine cli("orvane-capture",
                  "orvane-capture (--title TITLE | --id WINDOW) [-r X,Y,W,H] (OUT.bmp | --name NAME [--folder DIR] "
                  "[--any])",
                  std::string("Saves a region of a window's client area as a 24-bit BMP, for operators making "
                              "their own template pictures. ") +
                      tools::kWindowCopy);
  CLI::Option* by_title = cli->add_option("--title", title,
                                          "the window with this title, compared whole (the topmost one "
                                          "with it)")
                              ->option_text("TITLE");
  cli->add_option("--id", id, std::string("the window with this ") + tools::kWindowIdKind + " (0x… or decimal)")
      ->option_text("WINDOW")
      ->excludes(by_title);
  cli->add_option("-r", rect, "only this region of the client area (default: all of it)")
      ->option_text("X,Y,W,H");
  CLI::Option* to_file = cli->add_option("OUT.bmp", out, "the picture to write")->check(PathName);
  cli->add_option("--name", name,
                  "write it where the engine looks for this template name under --folder: its folders "
                  "are created, existing ones matched in any letter case; refused for a name no routine "
                  "uses (unless --any), an absolute name, a \"..\" part or a way out of the folder")
      ->option_text("NAME")
      ->excludes(to_file);
  cli->add_option("--folder", folder, "the template folder for --name (default: the current folder)")
      ->option_text("DIR")
      ->check(PathName);
  cli->add_flag("--any", any, "with --name: save a name no routine uses, too");
  if (const auto code = cli.Parse(argc, argv)) return *code;
  if (title.empty() && id.empty()) return cli.Mistake("name the window with --title TITLE or --id WINDOW");
  if (out.empty() && name.empty()) return cli.Mistake("give OUT.bmp or --name NAME");
  if (!name.empty() && !any && !CatalogKnows(name))
    return Fail("no routine uses the template \"" + name + "\" (give --any to save it all the same)");
  if (!platform::DisplayAvailable()) return Fail("cannot open the X display");

  std::string why;
  const uint64_t window = orvane::tools::NamedWindow(id, title, why);
  if (!window) return Fail(why);
  auto backend = engine::BindWindowBackend(window);
  if (!backend) return Fail("cannot read window " + std::to_string(window));
  int width = 0, height = 0;
  if (!backend->Size(width, height)) return Fail("window " + std::to_string(window) + " shows nothing");
  int x = 0, y = 0, w = width, h = height;
  if (!rect.empty() && (std::sscanf(rect.c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) != 4 || x < 0 || y < 0 ||
                        w < 1 || h < 1 || x + w > width || y + h > height)) {
    return Fail("region " + rect + " is not X,Y,W,H inside the " + std::to_string(width) + "x" +
                std::to_string(height) + " window");
  }
  engine::Image image;
  if (!backend->Capture(x, y, w, h, image)) return Fail("capture failed");
  // A window that was covered when it was first redirected is right only after it repaints.
  for (int attempt = 0; attempt < 10 && AllBlack(image); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!backend->Capture(x, y, w, h, image)) return Fail("capture failed");
  }
  if (!name.empty()) {
    std::string reason;
    out = vision::PlaceForName(folder, name, reason);
    if (out.empty()) return Fail("cannot save \"" + name + "\": " + reason);
  }
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file << vision::EncodeBmp(image.View());
  if (!file) return Fail("cannot write " + out);
  std::printf("%s: %dx%d from window 0x%llx at %d,%d\n", out.c_str(), w, h,
              static_cast<unsigned long long>(window), x, y);
  return 0;
}
