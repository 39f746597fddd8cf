// The programs on bad input: one clear line, a non-zero exit, and no window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "sim_test_support.h"

namespace orvane::testing {
namespace {

TEST(ClientProgram, BadInputIsOneLineAndExitTwo) {
  TempFolder folder;
  const std::string bad_scenario = (folder / "bad.scn").string();
  std::ofstream(bad_scenario) << "start a\nscreen a\nsprite 登录确定.bmp 1\n";
  const std::string missing_picture = (folder / "missing.scn").string();
  std::ofstream(missing_picture) << "start a\nscreen a\n\nsprite 不存在.bmp 1 1\n";
  const std::string accounts = (folder / "accounts.txt").string();
  std::ofstream(accounts) << "alice=secret\n";
  const std::string ok = LoginScenarioPath();
  const struct {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string line;
    bool usage = false;
  } cases[] = {
      {{"--scenario", bad_scenario}, {}, bad_scenario + ":3: sprite takes PATH X Y [shift N]"},
      {{"--scenario", missing_picture},
       {},
       missing_picture + ":4: picture \"不存在.bmp\" not found in " + ArtFolder()},
      {{"--scenario", ok, "--accounts", "/nonexistent/sim_accounts.txt"},
       {},
       "/nonexistent/sim_accounts.txt: cannot read the account file"},
      // No account file named anywhere and none in the working folder.
      {{"--scenario", ok}, {{"ORVANE_SIM_ACCOUNTS", ""}}, "sim_accounts.txt: cannot read the account file"},
      {{"--scenario", ok, "--accounts", accounts}, {{"DISPLAY", ":4242"}}, "cannot open display \":4242\""},
      {{"--scenario", ok, "--accounts", accounts, "--screen", "nowhere"},
       {},
       "no screen \"nowhere\" in " + ok},
      // A mistake on the command line also shows the usage line.
      {{"--frobnicate", "1"}, {}, "unknown option --frobnicate", true},
      {{"--pos", "10;10"}, {}, "--pos takes X,Y", true},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> env = c.env;
    env.emplace("ORVANE_SIM_TEMPLATES", ArtFolder());
    env.emplace("DISPLAY", ":4242");  // scenario problems come before the display is opened
    const RunResult r = RunProgram(ORVANE_SIM_CLIENT, c.args, env, folder.str());
    EXPECT_EQ(r.exit_code, 2) << c.line;
    const std::string first = "zhengtu.dat: " + c.line + "\n";
    if (c.usage) {
      EXPECT_EQ(r.err.substr(0, first.size()), first);
      EXPECT_EQ(r.err.substr(first.size()).rfind("usage: zhengtu.dat [--scenario FILE]", 0), 0u) << r.err;
    } else {
      EXPECT_EQ(r.err, first);
    }
    EXPECT_EQ(r.out, "");
  }
}

TEST(DesktopPrograms, BadInputIsOneLineAndExitTwo) {
  TempFolder empty, alone;
  // A launcher with no client beside it.
  const std::string lonely = (alone / "zhengtu-launcher").string();
  std::filesystem::copy_file(ORVANE_SIM_LAUNCHER, lonely);
  const struct {
    std::string program;
    const char* name;
    std::string templates;
    std::string line;
  } cases[] = {
      {ORVANE_SIM_LAUNCHER, "zhengtu-launcher", empty.str(),
       "picture \"陆.bmp\" not found in " + empty.str()},
      {ORVANE_SIM_LAUNCHER, "zhengtu-launcher", ArtFolder(), "cannot open display \":4242\""},
      {lonely, "zhengtu-launcher", ArtFolder(), (alone / "zhengtu.dat").string() + " is not there to start"},
      {ORVANE_SIM_TASKBAR, "zhengtu-taskbar", empty.str(),
       "picture \"工具栏征途.bmp\" not found in " + empty.str()},
      {ORVANE_SIM_TASKBAR, "zhengtu-taskbar", ArtFolder(), "cannot open display \":4242\""},
  };
  for (const auto& c : cases) {
    const RunResult r = RunProgram(c.program, {"--templates", c.templates}, {{"DISPLAY", ":4242"}});
    EXPECT_EQ(r.exit_code, 2) << c.line;
    EXPECT_EQ(r.err, std::string(c.name) + ": " + c.line + "\n");
  }
  // The panel starts the launcher with its path alone: the template folder then comes from the
  // environment.
  const RunResult bare =
      RunProgram(ORVANE_SIM_LAUNCHER, {}, {{"DISPLAY", ":4242"}, {"ORVANE_SIM_TEMPLATES", empty.str()}});
  EXPECT_EQ(bare.exit_code, 2);
  EXPECT_EQ(bare.err, "zhengtu-launcher: picture \"陆.bmp\" not found in " + empty.str() + "\n");
}

TEST(TemplateCheckProgram, ExitCodeSaysWhetherSomethingIsMissing) {
  TempFolder partial;
  std::ofstream(partial / "zk.txt") << "orvane-dictionary 1\n";
  const RunResult full = RunProgram(ORVANE_TEMPLATECHECK, {ArtFolder()});
  EXPECT_EQ(full.exit_code, 0) << full.out;
  EXPECT_NE(full.out.find("all "), std::string::npos) << full.out;
  const RunResult lacking = RunProgram(ORVANE_TEMPLATECHECK, {partial.str()});
  EXPECT_EQ(lacking.exit_code, 1);
  EXPECT_NE(lacking.out.find("login: "), std::string::npos) << lacking.out;
  const auto names = CatalogNames();
  const auto words = std::count_if(names.begin(), names.end(), [](const CatalogName& n) { return n.word; });
  EXPECT_NE(lacking.out.find("zk.txt: " + std::to_string(words) + " word(s) missing"), std::string::npos)
      << lacking.out;
  EXPECT_EQ(RunProgram(ORVANE_TEMPLATECHECK, {"/nonexistent"}).exit_code, 2);
}

TEST(GeneratorProgram, WritesEveryCatalogName) {
  TempFolder out;
  const RunResult r = RunProgram(ORVANE_SIMGEN, {(out / "new").string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(RunProgram(ORVANE_TEMPLATECHECK, {(out / "new").string()}).exit_code, 0);
}

}  // namespace
}  // namespace orvane::testing
