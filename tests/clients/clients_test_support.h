// Game client stand-ins for the tests: the test window program started under chosen image names.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "x11_harness.h"

namespace orvane::testing {

// A folder of links to the test window program, one per image name wanted.
class ProgramLinks {
 public:
  ProgramLinks()
      : folder_(std::filesystem::temp_directory_path() / ("orvane-clients-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder_);
  }
  ~ProgramLinks() { std::filesystem::remove_all(folder_); }

  // A program with image name `name`; each call with the same name gives the same file.
  std::string Named(const std::string& name) {
    const auto link = folder_ / name;
    if (!std::filesystem::is_symlink(link)) std::filesystem::create_symlink(TestProgram::TestWindowPath(), link);
    return link.string();
  }
  // A name no other program on the machine has.
  static std::string Unique(const std::string& stem) { return stem + "-" + std::to_string(getpid()) + ".dat"; }

 private:
  std::filesystem::path folder_;
};

}  // namespace orvane::testing
