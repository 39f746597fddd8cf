// The program: start-up over the real component, clock and window. Its command line is in
// ParseCommandLine (and its --help); everything there is parsed and checked before the window
// toolkit starts, and without a display it ends with one line instead of the toolkit's abort.
// The same on Linux (the Qt window, the component through our registry) and on Windows (the Win32
// window, the component as a COM server, a program without a console of its own).
#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "app/command_line.h"
#include "app/install.h"
#include "app/logging.h"
#include "app/plan.h"
#include "app/startup.h"
#include "clients/one_click_login.h"
#include "clients/processes_windows.h"
#include "frame/clock.h"
#include "frame/runtime.h"
#include "form/form_model.h"
#include "platform/utf8_path.h"
#include "platform/windows.h"
#ifdef _WIN32
#include "automation/component_com.h"
#include "platform/win32/utf16.h"
#define ORVANE_HAVE_WINDOW
#else
#include "automation/component_library.h"
#endif
#ifdef ORVANE_HAVE_QT
#define ORVANE_HAVE_WINDOW
#endif
#ifdef ORVANE_HAVE_WINDOW
#include "panel/panel_app.h"
#endif

extern "C" const unsigned char orvane_carried_component[];
extern "C" const unsigned char orvane_carried_component_end[];

namespace fs = std::filesystem;

namespace {

using orvane::CommandLine;
using orvane::PathName;

#ifdef _WIN32
fs::path ProgramFolder() {
  std::wstring self(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, self.data(), DWORD(self.size()));
  if (n == 0 || n >= self.size()) return fs::current_path();
  self.resize(n);
  return fs::path(self).parent_path();
}

// The arguments as UTF-8, whatever code page the C runtime gave argv in.
std::vector<std::string> Utf8Arguments() {
  std::vector<std::string> args;
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) args.push_back(orvane::platform::win32::Utf8(wide[i]));
    LocalFree(wide);
  }
  return args;
}

// A program without a console of its own writes where its standard streams were sent (a file, a
// pipe); started from a console with nothing sent anywhere, it writes into that console.
void ReachTheConsole() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  SetConsoleOutputCP(CP_UTF8);
  std::freopen("CONOUT$", "w", stdout);
  std::freopen("CONOUT$", "w", stderr);
}
#else
fs::path ProgramFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path() : self.parent_path();
}
#endif

struct Options {
  std::string folder;
  bool autologin = false;
  int64_t autologin_seconds = 300;
  std::string screenshot;
  std::string run;
  double time_scale = 1.0;
  int stuck_search_misses = orvane::SearchStreaks::kDefaultLimit;
  double search_budget = orvane::SearchBudget::kDefaultCores;
};

constexpr const char* kSynopsis =
    "orvane [--folder DIR] [--run PLAN | --autologin[=SECONDS] [--screenshot FILE.png]] [--time-scale F]"
    " [--stuck-search N] [--search-budget CORES]";

// Empty when the program goes on; otherwise its exit code (after --help, --version or a mistake).
std::optional<int> ParseCommandLine(int argc, const char* const* argv, Options& options) {
  CommandLine cli("orvane", kSynopsis,
                  "The control panel: plays many game clients at once, one account each. Load an account "
                  "file, tick rows, press buttons. The settings files (账密.ini, 游戏.ini, 角色取名.ini) "
                  "are read from and written to the working folder; the log of each run goes to "
#ifdef _WIN32
                  "%LOCALAPPDATA%\\Orvane\\logs\\. At its first start the program installs and registers "
                  "its component (dm.dll) for the user and asks to be started again.");
#else
                  "~/.local/state/orvane/logs/. The window needs an X display (DISPLAY); scripts/demo "
                  "runs without one.");
#endif
  cli->add_option("--folder", options.folder,
                  "the template pictures and the dictionary zk.txt (default: the program's own folder)")
      ->option_text("DIR")
      ->check(PathName);
  CLI::Option* run =
      cli->add_option("--run", options.run,
                      "play a plan of operator actions once the window shows, then end with its result "
                      "(docs/plans.md)")
          ->option_text("PLAN")
          ->check(PathName);
  CLI::Option* autologin =
      cli->add_flag("--autologin{300}", options.autologin_seconds,
                    "the plan \"login SECONDS\" (300 by default) then \"rows\": press 一键登录, wait until "
                    "every row is logged in, print the rows")
          ->option_text("[=SECONDS]")
          ->check(CLI::Validator(
              [](std::string& value) -> std::string {
                char* end = nullptr;
                const long long seconds = std::strtoll(value.c_str(), &end, 10);
                if (end != value.c_str() && *end == '\0' && seconds >= 1) return "";
                return "takes a whole number of seconds, at least 1, not \"" + value + "\"";
              },
              "", "Seconds"));
  cli->add_option("--screenshot", options.screenshot,
                  "with --autologin: save a picture of the panel at the end")
      ->option_text("FILE.png")
      ->check(PathName)
      ->needs(autologin);
  run->excludes(autologin);
  cli->add_option("--time-scale", options.time_scale,
                  "run every wait F times as long, 0 < F <= 1 (default 1; for tests and demos only)")
      ->option_text("F")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            char* end = nullptr;
            const double scale = std::strtod(value.c_str(), &end);
            if (end != value.c_str() && *end == '\0' && orvane::RealClock::ValidScale(scale)) return "";
            return "takes a number more than 0 and at most 1, not \"" + value + "\"";
          },
          "", "TimeScale"));
  cli->add_option("--stuck-search", options.stuck_search_misses,
                  "a template search that misses N times in a row on a slot gets one line in the run log "
                  "(default: $ORVANE_STUCK_SEARCH_MISSES, else 200; 0: never)")
      ->option_text("N")
      ->envname("ORVANE_STUCK_SEARCH_MISSES")
      ->check(CLI::NonNegativeNumber);
  cli->add_option("--search-budget", options.search_budget,
                  "the CPU all template and word searches may take together, in cores: while the slots "
                  "search more, the poll floor of those that search the most grows, up to 0.9 s "
                  "(default: $ORVANE_SEARCH_BUDGET, else 0.5)")
      ->option_text("CORES")
      ->envname("ORVANE_SEARCH_BUDGET")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            char* end = nullptr;
            const double cores = std::strtod(value.c_str(), &end);
            if (end != value.c_str() && *end == '\0' && cores > 0 && cores <= 256) return "";
            return "takes a number of cores more than 0 and at most 256, not \"" + value + "\"";
          },
          "", "Cores"));
  if (const auto code = cli.Parse(argc, argv)) return code;
  options.autologin = autologin->count() > 0;
  return std::nullopt;
}

#ifdef ORVANE_HAVE_QT
// Why the window cannot open, as one line; empty when it can. A platform other than X11 chosen
// through QT_QPA_PLATFORM (offscreen, for one) is the toolkit's business.
std::string NoDisplay() {
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  if (qpa && *qpa && std::strncmp(qpa, "xcb", 3) != 0) return "";
  const std::string problem = orvane::platform::DisplayProblem();
  if (problem.empty()) return "";
  return "no display for the window: " + problem +
         " (scripts/demo runs the panel without one, under an Xvfb of its own)";
}
#endif

}  // namespace

int main(int argc, char** argv) {
  using namespace orvane;
#ifdef _WIN32
  ReachTheConsole();
  const std::vector<std::string> arguments = Utf8Arguments();
  std::vector<const char*> utf8_argv;
  for (const std::string& a : arguments) utf8_argv.push_back(a.c_str());
  Options options;
  if (const auto code = ParseCommandLine(int(utf8_argv.size()), utf8_argv.data(), options)) return *code;
#else
  Options options;
  if (const auto code = ParseCommandLine(argc, argv, options)) return *code;
#endif
  std::optional<std::vector<PlanStep>> plan;
  if (!options.run.empty() || options.autologin) {
    std::string text = AutoLoginPlan(options.autologin_seconds, options.screenshot), error;
    std::string source = "--autologin";
    if (!options.run.empty()) {
      std::ifstream in(platform::Utf8Path(options.run), std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "orvane: cannot read the plan %s\n", options.run.c_str());
        return 2;
      }
      std::ostringstream bytes;
      bytes << in.rdbuf();
      text = bytes.str();
      source = options.run;
    }
    plan = ParsePlan(text, source, error);
    if (!plan) {
      std::fprintf(stderr, "orvane: %s\n", error.c_str());
      return 2;
    }
  }
#ifdef ORVANE_HAVE_QT
  if (const std::string problem = NoDisplay(); !problem.empty()) {
    std::fprintf(stderr, "orvane: %s\n", problem.c_str());
    return 1;
  }
#endif

  const fs::path log = StartRunLog();
  spdlog::info("Orvane {} starting, log {}", kVersion, log.string());
  spdlog::info("time scale {}", options.time_scale);
  const fs::path program_folder = ProgramFolder();
  std::string template_folder = options.folder;
  if (template_folder.empty()) template_folder = program_folder.string();
  template_folder = fs::absolute(platform::Utf8Path(template_folder)).string();

#ifdef _WIN32
  // The system's regsvr32 registers the carried copy; it has worked once a new object answers the
  // contract's version.
  const InstallPlan install_plan{
      {orvane_carried_component, orvane_carried_component_end},
      DefaultComponentFolder(),
      SystemRegistrationTool(),
      [] {
        const auto object = CreateComObject(kComponentProgId);
        return object ? object->Ver() : std::string();
      },
  };
#else
  const ComponentRegistry registry(ComponentRegistry::DefaultPath());
  const InstallPlan install_plan{
      {orvane_carried_component, orvane_carried_component_end},
      DefaultComponentFolder(),
      program_folder / "orvane-regsvr",
      {},
  };
#endif

  FormModel form;
  RealClock clock(options.time_scale);
  Runtime rt(form, clock);
  rt.stuck_search_misses = options.stuck_search_misses;
  spdlog::info("a search is reported stuck after {} misses in a row", rt.stuck_search_misses);
  rt.search_budget.SetCores(options.search_budget);
  rt.search_budget.CountProcessCpu(clock.Scale());
  spdlog::info("search budget: {} cores; the poll floor is {} ms and stretches to {} ms at most",
               rt.search_budget.cores(), rt.poll_interval_ms, SearchBudget::kLongestWaitMs);
  StartUpPorts ports;
#ifdef _WIN32
  ports.create_object = [] { return CreateComObject(kComponentProgId); };
#else
  ports.create_object = [&] { return CreateComponentObject(kComponentProgId, registry); };
#endif
  ports.install = [&] { InstallComponent(install_plan); };

#ifdef ORVANE_HAVE_WINDOW
  // Everything on the command line was ours: the toolkit gets the program's name only.
  int toolkit_argc = 1;
  char* toolkit_argv[] = {argv[0], nullptr};
  PanelApp app(toolkit_argc, toolkit_argv);
  std::vector<std::string> place_problems;
  const LoginSetup login{template_folder,
                         DesktopPlaces::Load(fs::current_path() / kDesktopPlacesFile, &place_problems)};
  for (const std::string& problem : place_problems) spdlog::error("desktop places: {}; the line is skipped", problem);
  app.hooks.one_click_login = [&login](Runtime& r) { OneClickLogin(r, login); };
  app.hooks.close_games = [](Runtime& r) { CloseCheckedGames(r); };
  app.hooks.number_titles = [](Runtime& r) { NumberGameWindows(r); };
  if (plan) {
    app.autorun = [&](Runtime& r) {
      const PlanPanel panel{[&app](const std::string& name) { return app.PressButton(name); },
                            [&app](const std::string& path) { return app.SaveWindowShot(path); },
                            [&app](const std::string& name, int item) -> std::optional<PlanPlace> {
                              ControlPlace p{};
                              if (!app.PlaceOf(name, item, p)) return std::nullopt;
                              return PlanPlace{p.x, p.y, p.w, p.h};
                            }};
      return RunPlan(r, *plan, panel, std::cout);
    };
  }
  ports.run_main_window = [&] { return app.Run(rt, template_folder); };
#else
  ports.run_main_window = [] {
    spdlog::warn("this build has no window; ending");
    return 0;
  };
#endif
  return StartUp(rt, ports);
}
