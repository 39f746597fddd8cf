// Every program's command line, the programs run as built: --help and --version need no display
// and touch nothing, a mistake is one line saying what is wrong and the usage line with exit code 2,
// the panel without a display says so and exits 1, and the usage the docs show is what --help prints.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace orvane::testing {
namespace {

namespace fs = std::filesystem;

struct Program {
  std::string name, path;
};

// The programs this build has (generated: the simulated client's programs need X11).
const std::vector<Program>& Programs() {
  static const std::vector<Program> programs = {
#include "built_programs.inc"
  };
  return programs;
}

const Program* Find(const std::string& name) {
  for (const Program& p : Programs())
    if (p.name == name) return &p;
  return nullptr;
}

// A home and a working folder of their own, and an environment with no display and nothing that
// points elsewhere: whatever a program writes lands in here.
class Sandbox {
 public:
  Sandbox() {
    std::string root = (fs::temp_directory_path() / "orvane-cli-XXXXXX").string();
    if (!mkdtemp(root.data())) throw std::runtime_error("mkdtemp");
    root_ = root;
    fs::create_directories(work());
  }
  ~Sandbox() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path work() const { return root_ / "work"; }

  std::map<std::string, std::string> Env() const {
    std::map<std::string, std::string> env{{"HOME", root_.string()}};
    for (const char* unset :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
          "XDG_DATA_HOME", "ORVANE_REGISTRY", "ORVANE_SIM_SCENARIO", "ORVANE_SIM_TEMPLATES",
          "ORVANE_SIM_ACCOUNTS", "ORVANE_SIM_RECORD", "ORVANE_DESKTOP_PLACES"}) {
      env[unset] = "";
    }
    return env;
  }

  RunResult Run(const Program& program, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& extra = {}) const {
    auto env = Env();
    for (const auto& [name, value] : extra) env[name] = value;
    return RunProgram(program.path, args, env, work().string());
  }

  // Everything in the sandbox but the empty working folder.
  std::vector<std::string> Written() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root_))
      if (entry.path() != work()) found.push_back(fs::relative(entry.path(), root_).string());
    return found;
  }

 private:
  fs::path root_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CommandLines, HelpAndVersionNeedNoDisplayAndTouchNothing) {
  ASSERT_GE(Programs().size(), 4u);
  for (const Program& p : Programs()) {
    SCOPED_TRACE(p.name);
    const Sandbox box;
    const RunResult help = box.Run(p, {"--help"});
    EXPECT_EQ(help.exit_code, 0) << help.err;
    EXPECT_EQ(help.out.rfind("usage: " + p.name, 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
    // -h is the same, and help wins over anything else on the line (a folder to write, an option
    // that would need a display).
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-h"}, {"out", "--help"}, {"--bogus", "-h"}}) {
      const RunResult again = box.Run(p, args);
      EXPECT_EQ(again.exit_code, 0) << args[0];
      EXPECT_EQ(again.out, help.out) << args[0];
    }
    const RunResult version = box.Run(p, {"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, p.name + " " ORVANE_VERSION "\n");
    EXPECT_EQ(box.Written(), std::vector<std::string>{});
  }
}

TEST(CommandLines, AMistakeIsOneLineAndTheUsageWithExitTwo) {
  const auto taken = [](const std::string& name, const std::string& value) {
    return name + ": \"" + value + "\" is taken for an option, not a name (write ./" + value +
           " for such a name)";
  };
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::string line;  // after "PROGRAM: "
  };
  std::vector<Case> cases;
  for (const Program& p : Programs()) cases.push_back({p.name, {"--bogus"}, "unknown option --bogus"});
  const std::vector<Case> particular = {
      {"orvane", {"--folder"}, "option --folder needs a value"},
      {"orvane", {"--folder", "-x"}, taken("--folder", "-x")},
      {"orvane", {"--time-scale", "2"}, "--time-scale: takes a number more than 0 and at most 1, not \"2\""},
      {"orvane", {"--search-budget", "0"},
       "--search-budget: takes a number of cores more than 0 and at most 256, not \"0\""},
      {"orvane", {"--autologin=0"}, "--autologin: takes a whole number of seconds, at least 1, not \"0\""},
      {"orvane", {"--autologin", "60"}, "unexpected argument \"60\""},
      {"orvane", {"--screenshot", "p.png"}, "--screenshot requires --autologin"},
      {"orvane", {"--run", "plan.txt", "--autologin"}, "--run excludes --autologin"},
      {"orvane", {"-platform", "offscreen"}, "unknown option -platform"},
      {"orvane-templatecheck", {}, "FOLDER is required"},
      {"orvane-templatecheck", {"a", "b"}, "unexpected argument \"b\""},
      {"orvane-templatecheck", {"-x"}, "unknown option -x"},
      {"orvane-templatecheck", {"--", "-x"}, taken("FOLDER", "-x")},
      {"orvane-templatecheck", {"/nonexistent"}, "/nonexistent is not a folder"},
      {"orvane-simgen", {}, "FOLDER is required"},
      {"orvane-simgen", {"-5"}, taken("FOLDER", "-5")},
      {"orvane-simgen", {"-"}, taken("FOLDER", "-")},
      {"orvane-simgen", {"out", "more"}, "unexpected argument \"more\""},
      {"orvane-regsvr", {"-s"}, "FILE is required"},
      {"orvane-regsvr", {"a.dll", "b.dll"}, "unexpected argument \"b.dll\""},
      {"orvane-dictmaker", {"p.bmp", "ffc800-303030"}, "LABEL is required"},
      {"orvane-dictmaker", {"p.bmp", "ffc800-303030", "角", "色"}, "unexpected argument \"色\""},
      {"orvane-dictmaker", {"-o", "-r", "p.bmp", "ffc800-303030", "角"}, taken("-o", "-r")},
      {"orvane-capture", {"out.bmp"}, "name the window with --title TITLE or --id WINDOW"},
      {"orvane-capture", {"--title", "征途"}, "give OUT.bmp or --name NAME"},
      {"orvane-capture", {"--title", "征途", "--name", "a.bmp", "out.bmp"}, "OUT.bmp excludes --name"},
      {"orvane-findpic", {"--image", "a.bmp", "--list", "a.bmp"}, "--region is required"},
      {"orvane-findpic", {"--region", "1,2,3,4", "--list", "a.bmp"},
       "name the window with --title TITLE or --id WINDOW, or give --image FILE.bmp"},
      {"orvane-findpic", {"--image", "a.bmp", "--list", "a.bmp", "--region", "1,2"},
       "--region takes X1,Y1,X2,Y2, not \"1,2\""},
      {"orvane-capture", {"--title", "征途", "--id", "0x400001", "out.bmp"}, "--title excludes --id"},
      {"zhengtu.dat", {"--scenario"}, "option --scenario needs a value"},
      {"zhengtu.dat", {"--pos", "10"}, "--pos takes X,Y"},
      {"zhengtu.dat", {"login.scn"}, "unexpected argument \"login.scn\""},
      {"zhengtu-launcher", {"--templates", "-t"}, taken("--templates", "-t")},
      {"zhengtu-taskbar", {"--places"}, "option --places needs a value"},
  };
  cases.insert(cases.end(), particular.begin(), particular.end());
  for (const Case& c : cases) {
    const Program* p = Find(c.program);
    if (!p) continue;  // not in this build
    SCOPED_TRACE(c.program + " " + c.line);
    const Sandbox box;
    const RunResult r = box.Run(*p, c.args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    const auto lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines[0], c.program + ": " + c.line);
    EXPECT_EQ(lines[1].rfind("usage: " + c.program + " ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("(" + c.program + " --help for more)"), std::string::npos) << lines[1];
    EXPECT_EQ(box.Written(), std::vector<std::string>{});
  }
}

#ifdef ORVANE_PANEL_WINDOW
TEST(PanelProgram, WithoutADisplaySaysSoInOneLineAndExitsOne) {
  const Program* panel = Find("orvane");
  ASSERT_NE(panel, nullptr);
  const std::string hint = " (scripts/demo runs the panel without one, under an Xvfb of its own)\n";
  const struct {
    std::map<std::string, std::string> env;
    std::string err;
  } cases[] = {
      {{}, "orvane: no display for the window: DISPLAY is not set" + hint},
      {{{"DISPLAY", ":4242"}},
       "orvane: no display for the window: cannot open the display \":4242\" that DISPLAY names" + hint},
      // Asking the toolkit for X11 by name changes nothing.
      {{{"QT_QPA_PLATFORM", "xcb"}}, "orvane: no display for the window: DISPLAY is not set" + hint},
  };
  for (const auto& c : cases) {
    const Sandbox box;
    const RunResult r = box.Run(*panel, {"--folder", box.work().string(), "--time-scale", "0.5"}, c.env);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(box.Written(), std::vector<std::string>{});  // not even a log
  }
}
#endif

// docs/usage.md holds each program's --help whole; the README lists each usage line.
TEST(CommandLines, TheDocsShowWhatHelpPrints) {
  const std::string usage = Read(ORVANE_SOURCE_DIR "/docs/usage.md");
  const std::string readme = Read(ORVANE_SOURCE_DIR "/README.md");
  ASSERT_FALSE(usage.empty());
  for (const Program& p : Programs()) {
    const RunResult help = Sandbox().Run(p, {"--help"});
    ASSERT_EQ(help.exit_code, 0) << p.name;
    const std::string block = "## `" + p.name + "`\n\n```text\n" + help.out + "```\n";
    EXPECT_NE(usage.find(block), std::string::npos)
        << "docs/usage.md does not show what " << p.name
        << " --help prints (scripts/usage-doc build/bin writes it); it prints:\n"
        << help.out;
    const std::string first_line = help.out.substr(0, help.out.find('\n'));
    EXPECT_NE(readme.find("    " + first_line + "\n"), std::string::npos)
        << "README.md lacks the usage line of " << p.name << ": " << first_line;
  }
}

}  // namespace
}  // namespace orvane::testing
