// Client Wine prefixes, with a stand-in for wine (a script that makes a small prefix as wineboot
// would) and for wineserver (a sleeping program of that name working in the prefix's server folder).
#include "platform/wine_prefixes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/processes.h"
#include "x11_harness.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;
using orvane::testing::PollUntil;

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ino_t Inode(const fs::path& file) {
  struct stat st {};
  ::lstat(file.c_str(), &st);
  return st.st_ino;
}

class WinePrefixes : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("orvane-wine-" + std::to_string(::getpid()));
  fs::path wine = dir / "bin" / "wine";
  fs::path folder = dir / "prefixes";

  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    // As `wine wineboot --init` leaves a prefix: registry files at the top, drive_c, drive letters.
    std::ofstream(wine) << "#!/bin/sh\n"
                           "[ \"$1\" = wineboot ] || exit 1\n"
                           "echo run >> \"" << (dir / "boots").string() << "\"\n"
                           "mkdir -p \"$WINEPREFIX/drive_c/windows\" \"$WINEPREFIX/dosdevices\"\n"
                           "echo registry > \"$WINEPREFIX/system.reg\"\n"
                           "echo dll > \"$WINEPREFIX/drive_c/windows/kernel32.dll\"\n"
                           "ln -s ../drive_c \"$WINEPREFIX/dosdevices/c:\"\n";
    fs::permissions(wine, fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(dir); }

  int Boots() const {
    const std::string runs = Read(dir / "boots");
    return int(std::count(runs.begin(), runs.end(), '\n'));
  }
};

TEST_F(WinePrefixes, ClientPrefixesAreLinkedFromOnePreparedOneWithTheirOwnRegistry) {
  std::string error;
  const auto first = ClientWinePrefix(wine.string(), folder, &error);
  ASSERT_TRUE(first) << error;
  const auto second = ClientWinePrefix(wine.string(), folder, &error);
  ASSERT_TRUE(second) << error;
  // Prepared once; a prefix just handed out is not handed out again.
  EXPECT_EQ(Boots(), 1);
  EXPECT_EQ(first->filename(), "client-1");
  EXPECT_EQ(second->filename(), "client-2");
  const fs::path prepared = folder / "prepared";
  for (const fs::path& client : {*first, *second}) {
    EXPECT_EQ(Inode(client / "drive_c/windows/kernel32.dll"), Inode(prepared / "drive_c/windows/kernel32.dll"));
    // wineserver rewrites the registry in place: a linked one would change every prefix at once.
    EXPECT_NE(Inode(client / "system.reg"), Inode(prepared / "system.reg"));
    EXPECT_EQ(Read(client / "system.reg"), "registry\n");
    EXPECT_TRUE(fs::is_symlink(client / "dosdevices/c:"));
    EXPECT_EQ(fs::read_symlink(client / "dosdevices/c:"), "../drive_c");
  }
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(WinePrefixes, AnotherWineBuildPreparesAgain) {
  ASSERT_TRUE(ClientWinePrefix(wine.string(), folder));
  // As a Wine upgrade changes the program.
  std::ofstream(wine, std::ios::app) << "# upgraded\n";
  ASSERT_TRUE(ClientWinePrefix(wine.string(), folder));
  EXPECT_EQ(Boots(), 2);
}

TEST_F(WinePrefixes, APrefixServedByAWineserverIsInUse) {
  const fs::path prefix = dir / "some-prefix";
  fs::create_directories(prefix);
  EXPECT_FALSE(WinePrefixInUse(prefix));
  struct stat st {};
  ASSERT_EQ(::stat(prefix.c_str(), &st), 0);
  char name[64];
  std::snprintf(name, sizeof name, "server-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  const fs::path server_folder = dir / name;
  fs::create_directories(server_folder);
  fs::copy_file("/bin/sleep", dir / "bin" / "wineserver");
  const auto pid = StartProgram((dir / "bin" / "wineserver").string(), {"60"}, server_folder.string());
  ASSERT_TRUE(pid);
  EXPECT_TRUE(PollUntil([&] { return WinePrefixInUse(prefix); }));
  ::kill(pid_t(*pid), SIGKILL);
  EXPECT_TRUE(PollUntil([&] { return !WinePrefixInUse(prefix); }));
}

TEST_F(WinePrefixes, NoPrefixWhenWineCannotPrepareOne) {
  std::ofstream(wine, std::ios::trunc) << "#!/bin/sh\nexit 3\n";
  std::string error;
  EXPECT_FALSE(ClientWinePrefix(wine.string(), folder, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(folder / "client-1"));
}

}  // namespace
}  // namespace orvane::platform
