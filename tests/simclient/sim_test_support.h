// What the simulated client's tests share: the shipped login scenario, a folder of generated
// pictures, and running a program to its end (support/run_program.h).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "simclient/art.h"
#include "simclient/scenario.h"
#include "support/run_program.h"

namespace orvane::testing {

inline std::string LoginScenarioPath() { return ORVANE_SIM_SCENARIO_DIR "/login.scn"; }

inline const sim::Scenario& LoginScenario() {
  static const sim::Scenario scenario = [] {
    std::string error;
    auto s = sim::Scenario::Load(LoginScenarioPath(), error);
    if (!s) throw std::runtime_error(error);
    return *s;
  }();
  return scenario;
}

inline std::vector<sim::ArtName> CatalogArtNames() {
  std::vector<sim::ArtName> names;
  for (const CatalogName& n : CatalogNames()) names.push_back({n.path, n.word});
  return names;
}

// A temporary folder, removed at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::string& stem = "orvane-sim")
      : path_(std::filesystem::temp_directory_path() /
              (stem + "-" + std::to_string(getpid()) + "-" + std::to_string(counter()++))) {
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& name) const {
    return path_ / std::filesystem::u8path(name);
  }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path path_;
};

// A folder with every catalog picture and zk.txt, generated once per test program.
inline const std::string& ArtFolder() {
  static const TempFolder folder("orvane-sim-art");
  static const std::string path = [] {
    if (!sim::WriteArt(folder.path(), CatalogArtNames()).empty())
      throw std::runtime_error("cannot write the art");
    return folder.str();
  }();
  return path;
}

}  // namespace orvane::testing
